/*
 * Translates between FFmpeg's codec IDs and error codes and the format IDs, flags and statuses of
 * the audio services, by searching small constant tables. Compressed codecs pair one to one with a
 * format ID and are looked up in both directions. Raw PCM codecs all share a single format ID, so
 * telling them apart takes the bit depth and flags as well. Apart from `capAllocations`, which
 * changes a process-wide FFmpeg limit, the functions only look things up.
 */
#include "FFmpegSupport.h"

#include <mutex>

namespace ffmpeg {

namespace {

struct CodecFormat {
    AVCodecID codec;
    AudioFormatID format;
};

constexpr CodecFormat kCompressed[] = {
    {AV_CODEC_ID_AAC, kAudioFormatMPEG4AAC},   {AV_CODEC_ID_MP1, kAudioFormatMPEGLayer1},
    {AV_CODEC_ID_MP2, kAudioFormatMPEGLayer2}, {AV_CODEC_ID_MP3, kAudioFormatMPEGLayer3},
    {AV_CODEC_ID_ALAC, kAudioFormatALAC},      {AV_CODEC_ID_FLAC, kAudioFormatFLAC},
    {AV_CODEC_ID_VORBIS, kAudioFormatVorbis},  {AV_CODEC_ID_OPUS, kAudioFormatOpus},
};

struct PcmLayout {
    AVCodecID codec;
    UInt32 bits;
    bool isFloat;
    bool bigEndian;
    bool isSigned;
};

// Float rows are marked signed, but the lookups ignore that column for floats, and likewise the
// byte order of the 8-bit rows when matching.
constexpr PcmLayout kPcm[] = {
    {AV_CODEC_ID_PCM_U8, 8, false, false, false},    {AV_CODEC_ID_PCM_S8, 8, false, false, true},
    {AV_CODEC_ID_PCM_S16LE, 16, false, false, true}, {AV_CODEC_ID_PCM_S16BE, 16, false, true, true},
    {AV_CODEC_ID_PCM_S24LE, 24, false, false, true}, {AV_CODEC_ID_PCM_S24BE, 24, false, true, true},
    {AV_CODEC_ID_PCM_S32LE, 32, false, false, true}, {AV_CODEC_ID_PCM_S32BE, 32, false, true, true},
    {AV_CODEC_ID_PCM_F32LE, 32, true, false, true},  {AV_CODEC_ID_PCM_F32BE, 32, true, true, true},
    {AV_CODEC_ID_PCM_F64LE, 64, true, false, true},  {AV_CODEC_ID_PCM_F64BE, 64, true, true, true},
};

struct ErrorStatus {
    int averror;
    OSStatus status;
};

}  // namespace

AudioFormatID formatIdOf(AVCodecID codec) {
    if (isLinearPcm(codec)) return kAudioFormatLinearPCM;
    for (const auto& entry : kCompressed) {
        if (entry.codec == codec) return entry.format;
    }
    return 0;
}

// Linear PCM gives no codec here, as its ID alone does not settle one; `pcmCodecFor` takes the
// full description.
AVCodecID codecIdOf(AudioFormatID format) {
    for (const auto& entry : kCompressed) {
        if (entry.format == format) return entry.codec;
    }
    return AV_CODEC_ID_NONE;
}

bool isLinearPcm(AVCodecID codec) {
    for (const auto& entry : kPcm) {
        if (entry.codec == codec) return true;
    }
    return false;
}

AudioFormatFlags pcmFlagsOf(AVCodecID codec) {
    for (const auto& entry : kPcm) {
        if (entry.codec != codec) continue;
        AudioFormatFlags flags = kAudioFormatFlagIsPacked;
        if (entry.isFloat) flags |= kAudioFormatFlagIsFloat;
        if (entry.bigEndian) flags |= kAudioFormatFlagIsBigEndian;
        // The signed flag describes integers only, so floats never carry it. Unsigned 8-bit
        // therefore yields just the packed flag.
        if (entry.isSigned && !entry.isFloat) flags |= kAudioFormatFlagIsSignedInteger;
        return flags;
    }
    return 0;
}

AVCodecID pcmCodecFor(const AudioStreamBasicDescription& d) {
    if (d.mFormatID != kAudioFormatLinearPCM) return AV_CODEC_ID_NONE;
    // With one channel, interleaved and non-interleaved samples lie the same way in memory, so
    // mono passes.
    if (d.mFormatFlags & kAudioFormatFlagIsNonInterleaved && d.mChannelsPerFrame > 1)
        return AV_CODEC_ID_NONE;
    bool isFloat = d.mFormatFlags & kAudioFormatFlagIsFloat;
    bool bigEndian = d.mFormatFlags & kAudioFormatFlagIsBigEndian;
    bool isSigned = d.mFormatFlags & kAudioFormatFlagIsSignedInteger;
    // A missing channel count is checked as mono.
    UInt32 channels = d.mChannelsPerFrame ? d.mChannelsPerFrame : 1;
    // Samples must fill their bytes: no padding inside a frame.
    if (d.mBytesPerFrame != channels * ((d.mBitsPerChannel + 7) / 8) ||
        d.mBitsPerChannel % 8 != 0) {
        // Stereo 24-bit in 4-byte containers has 8 bytes a frame where 2 * 3 = 6 are needed, and
        // 20-bit samples fail the whole-byte test.
        return AV_CODEC_ID_NONE;
    }
    for (const auto& entry : kPcm) {
        if (entry.bits != d.mBitsPerChannel || entry.isFloat != isFloat) continue;
        // A single byte has no order, so 8-bit matches with either flag. For big-endian signed
        // 16-bit, this line passes over the little-endian row and the next row matches.
        if (entry.bits > 8 && entry.bigEndian != bigEndian) continue;
        if (!isFloat && entry.isSigned != isSigned) continue;
        return entry.codec;
    }
    return AV_CODEC_ID_NONE;
}

void capAllocations() {
    static std::once_flag once;
    // Later calls do nothing, and threads arriving during the first one wait until the limit is
    // set.
    std::call_once(once, [] { av_max_alloc(kLargestAllocation); });
}

OSStatus statusOf(int averror, OSStatus fallback) {
    // Several errors may share a status, as a missing decoder and an unsupported feature do. A
    // code not listed, even one of FFmpeg's own tags, gets the caller's fallback.
    static const ErrorStatus kKnown[] = {
        {AVERROR_EOF, eofErr},
        {AVERROR_INVALIDDATA, static_cast<OSStatus>(fourCharCode("dta?"))},
        {AVERROR_DECODER_NOT_FOUND, static_cast<OSStatus>(fourCharCode("fmt?"))},
        {AVERROR_DEMUXER_NOT_FOUND, static_cast<OSStatus>(fourCharCode("typ?"))},
        {AVERROR_PATCHWELCOME, static_cast<OSStatus>(fourCharCode("fmt?"))},
        {AVERROR_STREAM_NOT_FOUND, static_cast<OSStatus>(fourCharCode("typ?"))},
        {AVERROR(ENOMEM), kAudio_MemFullError},
        {AVERROR(EINVAL), kAudio_ParamError},
        {AVERROR(EIO), static_cast<OSStatus>(fourCharCode("ioer"))},
    };
    for (const auto& entry : kKnown) {
        if (entry.averror == averror) return entry.status;
    }
    return fallback;
}

}  // namespace ffmpeg
