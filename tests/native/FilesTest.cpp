// File references on their own: this program links the file service and the foundation only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/Files.h"

namespace {

namespace fs = std::filesystem;

TEST(FileReferences, StatusesOfTheThreeCalls) {
    // The process id in the folder name keeps two runs of this program at the same time from
    // sharing files.
    fs::path dir = fs::temp_directory_path() / ("files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.wav") << "x";
    FSRef ref;
    bool isDirectory = true;
    EXPECT_EQ(noErr, FSPathMakeRef((dir / "a.wav").c_str(), &ref, &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(fnfErr, FSPathMakeRef((dir / "none.wav").c_str(), &ref, nullptr));
    // A path that leads through a regular file gets the same status as a missing file; there is no
    // separate one for "not a directory".
    EXPECT_EQ(fnfErr, FSPathMakeRef((dir / "a.wav" / "x").c_str(), &ref, nullptr));
    EXPECT_EQ(paramErr, FSPathMakeRef(nullptr, &ref, nullptr));

    FSRef parent;
    std::string name;
    // Only the folder has to exist: new.aac was never created, and its name comes back apart from
    // the parent.
    EXPECT_EQ(noErr, FSPathMakeParentRef((dir / "sub" / "new.aac").c_str(), &parent, &name));
    EXPECT_EQ((dir / "sub").string(), parent.path);
    EXPECT_EQ("new.aac", name);
    EXPECT_EQ(fnfErr, FSPathMakeParentRef((dir / "gone" / "new.aac").c_str(), &parent, &name));
    EXPECT_EQ(fnfErr, FSPathMakeParentRef((dir / "a.wav" / "new.aac").c_str(), &parent, &name));

    // Asserted, because the deletion below needs a reference that was really made.
    ASSERT_EQ(noErr, FSPathMakeRef((dir / "a.wav").c_str(), &ref, nullptr));
    EXPECT_EQ(noErr, FSDeleteObject(&ref));
    EXPECT_FALSE(fs::exists(dir / "a.wav"));
    // The reference outlives its file, so a second deletion reports the file as not found.
    EXPECT_EQ(fnfErr, FSDeleteObject(&ref));
    fs::remove_all(dir);
}

}  // namespace
