#pragma once
// Stream descriptions written as text, the way a conversion is configured:
//   [-][BE|LE]{F|I|UI}{8|16|24|32|64}   linear PCM ('-' for non-interleaved; no BE/LE:
//                                        machine order), e.g. "BEI16", "LEF32", "UI8"
//   <four-char code>                     a compressed format, e.g. "aac ", "alac"
// either followed by "@<sample rate>", "/<format flags in hex>" and "#<frames per packet>",
// each optional, in that order. What the text leaves open stays 0.
#include <string>

#include "audio/AudioTypes.h"

bool ParseStreamDescription(const char* text, AudioStreamBasicDescription& outFormat);

// One line: channels, rate, format code, flags and sample layout.
std::string DescribeStream(const AudioStreamBasicDescription& format);
