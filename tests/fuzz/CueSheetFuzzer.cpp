// Bytes as the CUE sheet of an attached disc image, read for its title, tracks and lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "volumes/CueSheetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    auto sheet = platform::volumes::readCueSheet(
        std::string_view(reinterpret_cast<const char*>(data), size), &problem);
    if (sheet) {
        // A sheet is never more than a disc holds, and a title is never longer than the text.
        if (sheet->tracks.empty() || sheet->tracks.size() > 99) __builtin_trap();
        if (sheet->title && sheet->title->size() > size) __builtin_trap();
        sheet->isAudioCD();
    } else if (problem.empty()) {
        __builtin_trap();  // refused without saying why
    }
    return 0;
}
