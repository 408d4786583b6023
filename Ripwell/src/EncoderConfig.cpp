/*
 * Maps format codes to fixed encoder settings by a linear search. The texts are string literals,
 * so a copied configuration stays valid for the whole run.
 */
#include "src/EncoderConfig.h"

namespace {

struct Entry {
    int formatCode;
    encoderConfig_s config;
};

// The codes must be unique, since the first match wins.
constexpr Entry kConfigs[] = {
    {12, {"AIFF", "BEI16", ".aiff", -1}},   {51, {"adts", "aac ", ".aac", 64000}},
    {52, {"adts", "aac ", ".aac", 128000}}, {53, {"adts", "aac ", ".aac", 192000}},
    {75, {"mp4f", "aac ", ".mp4", 64000}},  {76, {"mp4f", "aac ", ".mp4", 128000}},
    {77, {"mp4f", "aac ", ".mp4", 192000}},
};

}  // namespace

int GetEncoderConfig(int formatCode, encoderConfig_s* config) {
    if (!config) return -1;
    for (const Entry& entry : kConfigs) {
        if (entry.formatCode == formatCode) {
            *config = entry.config;
            return 0;
        }
    }
    *config = {nullptr, nullptr, nullptr, 0};
    return -1;
}
