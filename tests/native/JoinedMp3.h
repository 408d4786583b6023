#pragma once
// An MP3 as users join them: pieces of one signal, each encoded by the ffmpeg command on
// its own (its own encoder delay, padding and padding pattern), then joined by ffmpeg's
// stream copy, which writes one Info header for the whole.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace joinedmp3 {

// `source` is a lavfi source of `seconds`; `options` the encoder's. False when a command
// failed.
inline bool make(const std::filesystem::path& out, const std::string& source, double seconds,
                 int pieces, const std::string& options) {
    std::filesystem::path list = out.string() + ".pieces";
    std::ofstream names(list);
    for (int k = 0; k < pieces; ++k) {
        std::filesystem::path piece = out.string() + ".piece" + std::to_string(k) + ".mp3";
        double length = seconds / pieces;
        std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + source + "\" -ss " +
                              std::to_string(k * length) + " -t " + std::to_string(length) + " " +
                              options + " '" + piece.string() + "'";
        if (std::system(command.c_str()) != 0) return false;
        names << "file '" << piece.string() << "'\n";
    }
    names.close();
    std::string join = "ffmpeg -nostdin -v error -y -f concat -safe 0 -i '" + list.string() +
                       "' -c copy '" + out.string() + "'";
    return std::system(join.c_str()) == 0;
}

}  // namespace joinedmp3
