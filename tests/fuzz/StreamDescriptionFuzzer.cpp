// Texts for the stream-description parser and the four-character-code parser, which the
// import takes from its encoder settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Utility/CAStreamBasicDescription.h"
#include "afconvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Text up to the first NUL, as a C string arrives; the rest is the second text.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string first = all.substr(0, all.find('\0'));
    std::string second = first.size() < all.size() ? all.substr(first.size() + 1) : first;
    AudioStreamBasicDescription format{};
    if (ParseStreamDescription(first.c_str(), format)) DescribeStream(format);
    AFConvertTool::Parse4CharCode(second.c_str(), "destFileType");
    return 0;
}
