#pragma once
// Files for the volume tests, in a directory of their own that goes with the fixture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class VolumeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "volumes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        write("disc.bin", "");  // the data file sheet() names
    }
    void TearDown() override {
        unsetenv("MELOTRAX_AUDIO_CD_IMAGES");
        std::filesystem::remove_all(dir_);
    }

    // Writes bytes to a file of the directory; its path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A sheet of one BINARY file, one line per track type, with lines before the file.
    static std::string sheet(const std::string& head, std::initializer_list<const char*> types) {
        std::string text = head + "FILE \"disc.bin\" BINARY\n";
        int number = 1;
        for (const char* type : types) {
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 00:%02d:00\n", number,
                          type, 2 * (number - 1));
            text += line;
            ++number;
        }
        return text;
    }

    std::filesystem::path dir_;
};
