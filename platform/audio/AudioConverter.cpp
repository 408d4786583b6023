// The converter on libavcodec and libswresample: packets from the input callback go to
// the decoder on the calling thread, its frames through the resampler into linear PCM.
// Sample conversion uses the resampler's defaults, as the ffmpeg command does, so the
// PCM equals what that command writes. Linear PCM input is decoded by the PCM codecs.
#include "audio/AudioConverter.h"

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "FFmpegSupport.h"
#include "StreamCookie.h"

namespace {

// The free function takes the pointer's address in order to null it; here that only touches the
// local copy.
struct ParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using Parameters = std::unique_ptr<AVCodecParameters, ParametersDeleter>;

// The sample format a linear-PCM output description asks for, or NONE.
AVSampleFormat sampleFormatFor(const AudioStreamBasicDescription& d) {
    // A zero rate or channel count is refused here because packetsToAsk later divides by the
    // output rate.
    if (d.mFormatID != kAudioFormatLinearPCM || d.mChannelsPerFrame == 0 || d.mSampleRate <= 0)
        return AV_SAMPLE_FMT_NONE;
    if ((d.mFormatFlags & kAudioFormatFlagIsBigEndian) != kAudioFormatFlagsNativeEndian)
        return AV_SAMPLE_FMT_NONE;
    // The fill writes a single buffer, so only interleaved output can be served. With one channel
    // both arrangements are the same bytes, and the flag does no harm.
    if (d.mFormatFlags & kAudioFormatFlagIsNonInterleaved && d.mChannelsPerFrame > 1)
        return AV_SAMPLE_FMT_NONE;
    // 16-bit stereo must give 16 / 8 * 2 = 4 bytes per frame, and a packet must be one frame.
    // Together with the widths accepted below this keeps mBytesPerFrame above zero, which later
    // divisions rely on.
    if (d.mBytesPerFrame != d.mBitsPerChannel / 8 * d.mChannelsPerFrame ||
        d.mBytesPerPacket != d.mBytesPerFrame || d.mFramesPerPacket != 1)
        return AV_SAMPLE_FMT_NONE;
    bool isFloat = d.mFormatFlags & kAudioFormatFlagIsFloat;
    bool isSigned = d.mFormatFlags & kAudioFormatFlagIsSignedInteger;
    switch (d.mBitsPerChannel) {
        case 8:
            // FFmpeg's 8-bit samples are unsigned and its 16-bit and 32-bit integers signed, so
            // the other pairings have no match.
            return !isFloat && !isSigned ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_NONE;
        case 16:
            return !isFloat && isSigned ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_NONE;
        case 32:
            return isFloat ? AV_SAMPLE_FMT_FLT : isSigned ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_NONE;
        case 64:
            return isFloat ? AV_SAMPLE_FMT_DBL : AV_SAMPLE_FMT_NONE;
        default:
            return AV_SAMPLE_FMT_NONE;
    }
}

AVCodecID decoderFor(const AudioStreamBasicDescription& d) {
    AVCodecID codec = d.mFormatID == kAudioFormatLinearPCM ? ffmpeg::pcmCodecFor(d)
                                                           : ffmpeg::codecIdOf(d.mFormatID);
    // Asking for the decoder now lets AudioConverterNew refuse an input that this libavcodec build
    // cannot decode, rather than the first fill.
    if (codec == AV_CODEC_ID_NONE || !avcodec_find_decoder(codec)) return AV_CODEC_ID_NONE;
    return codec;
}

}  // namespace

// The state of one conversion. Data moves from queued through decoder and frame into resampler,
// and then waits in pending until a fill hands it out. The decoder and resampler are made on
// demand. As the stream runs out, inputEnded, flushSent and finished turn true in that order.
struct OpaqueAudioConverter {
    AudioStreamBasicDescription input{};
    AudioStreamBasicDescription output{};
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVSampleFormat outputFormat = AV_SAMPLE_FMT_NONE;
    // The bytes as the caller set them; cookie is their parsed form, empty when they could not be
    // parsed.
    std::vector<std::uint8_t> cookieBytes;
    std::optional<ffmpeg::StreamCookie> cookie;

    ffmpeg::CodecContext decoder;
    ffmpeg::Frame frame{av_frame_alloc()};
    ffmpeg::Resampler resampler;
    // The sample format, rate and layout the resampler was built for, compared with each decoded
    // frame.
    AVSampleFormat resamplerFormat = AV_SAMPLE_FMT_NONE;
    int resamplerRate = 0;
    AVChannelLayout resamplerLayout{};
    AVChannelLayout outputLayout{};

    std::deque<ffmpeg::Packet> queued;  // input packets not yet taken by the decoder
    SInt64 inputPacket = 0;             // index of the next input packet
    bool inputPacketKnown = true;       // false after a reset, until told
    // Index into the cookie's trims; it moves forward with inputPacket and returns to 0 on a reset
    // or a new position.
    size_t nextTrim = 0;
    bool inputEnded = false;
    bool flushSent = false;
    bool finished = false;

    std::vector<std::uint8_t> pending;  // PCM made but not yet handed out
    // Bytes of pending already handed out; once it equals the size, the storage can be reused.
    size_t pendingOffset = 0;

    // A channel layout is a plain C struct that may own memory, so it needs releasing by hand,
    // unlike the other members.
    ~OpaqueAudioConverter() {
        av_channel_layout_uninit(&resamplerLayout);
        av_channel_layout_uninit(&outputLayout);
    }
};

namespace {

using Converter = OpaqueAudioConverter;

// Describes the input to the decoder: from the parsed cookie if it is for this codec, otherwise
// from the caller's stream description. A null result means failure.
Parameters parametersFor(const Converter& c) {
    Parameters p(avcodec_parameters_alloc());
    if (!p) return p;
    // A parsed cookie for a different codec is passed over entirely: its raw bytes are not used as
    // extradata below either.
    if (c.cookie && c.cookie->codec == c.codec) {
        if (!ffmpeg::applyCookie(*c.cookie, *p)) p.reset();
        return p;
    }
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = c.codec;
    p->sample_rate = static_cast<int>(c.input.mSampleRate);
    av_channel_layout_default(&p->ch_layout, static_cast<int>(c.input.mChannelsPerFrame));
    p->block_align = static_cast<int>(c.input.mBytesPerFrame);
    p->bits_per_coded_sample = static_cast<int>(c.input.mBitsPerChannel);
    // Bytes that are not our own cookie are the codec's configuration as they stand.
    if (!c.cookie && !c.cookieBytes.empty()) {
        // libavcodec may read past the end of extradata, so it needs zeroed padding there. The
        // block must come from FFmpeg's allocator because avcodec_parameters_free releases it.
        p->extradata = static_cast<std::uint8_t*>(
            av_mallocz(c.cookieBytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!p->extradata) return Parameters{};
        std::memcpy(p->extradata, c.cookieBytes.data(), c.cookieBytes.size());
        p->extradata_size = static_cast<int>(c.cookieBytes.size());
    }
    return p;
}

OSStatus openDecoder(Converter& c) {
    const AVCodec* codec = avcodec_find_decoder(c.codec);
    if (!codec) return kAudioConverterErr_FormatNotSupported;
    Parameters parameters = parametersFor(c);
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!parameters || !context) return kAudio_MemFullError;
    int result = avcodec_parameters_to_context(context.get(), parameters.get());
    if (result < 0) return ffmpeg::statusOf(result, kAudioConverterErr_FormatNotSupported);
    // One tick is one input sample, 1/44100 of a second at 44100 Hz.
    context->pkt_timebase = AVRational{1, static_cast<int>(c.input.mSampleRate)};
    result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0) return ffmpeg::statusOf(result, kAudioConverterErr_FormatNotSupported);
    c.decoder = std::move(context);
    return noErr;
}

// Keeps the resampler while frames match what it was built for, and otherwise makes a new one. The
// frame decides, not the input description, because the decoder's real output may differ from what
// the caller described.
OSStatus prepareResampler(Converter& c, const AVFrame& frame) {
    if (c.resampler && c.resamplerFormat == frame.format && c.resamplerRate == frame.sample_rate &&
        av_channel_layout_compare(&c.resamplerLayout, &frame.ch_layout) == 0)
        return noErr;
    av_channel_layout_uninit(&c.outputLayout);
    int channels = static_cast<int>(c.output.mChannelsPerFrame);
    // With equal channel counts the frame's own layout is kept, so no channels are remixed.
    // Otherwise the default layout for the count applies, and mono input for two channels is mixed
    // to stereo.
    if (frame.ch_layout.nb_channels == channels) {
        av_channel_layout_copy(&c.outputLayout, &frame.ch_layout);
    } else {
        av_channel_layout_default(&c.outputLayout, channels);
    }
    SwrContext* swr = nullptr;
    int result = swr_alloc_set_opts2(
        &swr, &c.outputLayout, c.outputFormat, static_cast<int>(c.output.mSampleRate),
        const_cast<AVChannelLayout*>(&frame.ch_layout), static_cast<AVSampleFormat>(frame.format),
        frame.sample_rate, 0, nullptr);
    // Owned from here, so the error returns below free it.
    ffmpeg::Resampler resampler(swr);
    if (result < 0 || !resampler) return ffmpeg::statusOf(result, kAudio_MemFullError);
    result = swr_init(resampler.get());
    if (result < 0) return ffmpeg::statusOf(result, kAudioConverterErr_FormatNotSupported);
    // Stored only after swr_init succeeded, along with the frame properties that the check at the
    // top compares.
    c.resampler = std::move(resampler);
    c.resamplerFormat = static_cast<AVSampleFormat>(frame.format);
    c.resamplerRate = frame.sample_rate;
    av_channel_layout_uninit(&c.resamplerLayout);
    av_channel_layout_copy(&c.resamplerLayout, &frame.ch_layout);
    return noErr;
}

// Runs samples (or, with none, what the resampler still holds) into the pending PCM.
OSStatus resample(Converter& c, const std::uint8_t* const* samples, int count) {
    // At the end of a stream that gave no frame there is no resampler, and so nothing to drain.
    if (!c.resampler) return noErr;
    // An upper limit that counts samples still held inside the resampler. With 4-byte frames, a
    // room of 1100 grows the buffer by 4400 bytes, and 1024 frames made then cut that back to
    // 4096.
    int room = swr_get_out_samples(c.resampler.get(), count);
    if (room <= 0) return noErr;
    size_t bytesPerFrame = c.output.mBytesPerFrame;
    // Space is reclaimed only when all of it has been handed out; otherwise the new PCM goes
    // behind the unread bytes.
    if (c.pendingOffset == c.pending.size()) {
        c.pending.clear();
        c.pendingOffset = 0;
    }
    size_t used = c.pending.size();
    c.pending.resize(used + static_cast<size_t>(room) * bytesPerFrame);
    // Taken after the resize, which may have moved the storage. Interleaved output has one plane,
    // so one pointer is enough.
    std::uint8_t* out = c.pending.data() + used;
    int made = swr_convert(c.resampler.get(), &out, room, const_cast<const std::uint8_t**>(samples),
                           count);
    if (made < 0) {
        c.pending.resize(used);
        return ffmpeg::statusOf(made, kAudioConverterErr_FormatNotSupported);
    }
    c.pending.resize(used + static_cast<size_t>(made) * bytesPerFrame);
    return noErr;
}

OSStatus takeFrame(Converter& c) {
    AVFrame& frame = *c.frame;
    OSStatus status = prepareResampler(c, frame);
    if (status == noErr) status = resample(c, frame.extended_data, frame.nb_samples);
    // Lets go of the decoded samples on failure too; the frame object itself is used again.
    av_frame_unref(&frame);
    return status;
}

// One input packet for the decoder, with what the container says to trim from it.
OSStatus queuePacket(Converter& c, const std::uint8_t* data, UInt32 size) {
    ffmpeg::Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), static_cast<int>(size)) < 0)
        return kAudio_MemFullError;
    // The callback's memory is only borrowed, and the packet may wait in the queue, so it needs
    // its own copy.
    std::memcpy(packet->data, data, size);
    // Trims are tied to packet indexes, so none is applied while the position is unknown.
    if (c.cookie && c.inputPacketKnown) {
        // The forward scan needs the trims in ascending packet order. With trims for packets 0 and
        // 40, input packet 5 moves nextTrim to 1, and nothing more is applied until packet 40.
        const auto& trims = c.cookie->trims;
        while (c.nextTrim < trims.size() && trims[c.nextTrim].packet < c.inputPacket) ++c.nextTrim;
        if (c.nextTrim < trims.size() && trims[c.nextTrim].packet == c.inputPacket) {
            const ffmpeg::PacketTrim& trim = trims[c.nextTrim];
            // A flagged packet still goes through the decoder, which may need it for its state,
            // but its output is dropped.
            if (trim.discard) packet->flags |= AV_PKT_FLAG_DISCARD;
            if (trim.skipStart || trim.discardEnd) {
                std::uint8_t* side =
                    av_packet_new_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, 10);
                if (!side) return kAudio_MemFullError;
                // The side data begins with two 32-bit little-endian sample counts: those to skip
                // at the start, then those to drop at the end.
                AV_WL32(side, trim.skipStart);
                AV_WL32(side + 4, trim.discardEnd);
            }
        }
    }
    ++c.inputPacket;
    c.queued.push_back(std::move(packet));
    return noErr;
}

// Only an estimate of the input needed. Too low a number does no harm, as the fill loop asks again
// until it has enough.
UInt32 packetsToAsk(const Converter& c, UInt32 framesWanted) {
    if (c.input.mFormatID == kAudioFormatLinearPCM) {
        // For 1000 frames at 48000 Hz from 44100 Hz input, 1000 * 0.91875 + 1 is 919.75, which
        // asks for 919.
        double ratio = c.input.mSampleRate / c.output.mSampleRate;
        return std::max<UInt32>(1, static_cast<UInt32>(framesWanted * ratio + 1));
    }
    UInt32 framesPerPacket = c.input.mFramesPerPacket ? c.input.mFramesPerPacket : 1024;
    // Rounds up: 3000 frames at 1024 per packet ask for 3 packets. The outer max keeps the request
    // from being 0.
    return std::max<UInt32>(1, (framesWanted + framesPerPacket - 1) / framesPerPacket);
}

// Calls the callback once and queues copies of what it supplies. The packet count goes in as the
// number wanted and comes back as the number given; zero with noErr marks the end of the input.
OSStatus pullInput(Converter& c, AudioConverterComplexInputDataProc proc, void* userData,
                   UInt32 framesWanted) {
    UInt32 packets = packetsToAsk(c, framesWanted);
    AudioBufferList list{1, {{c.input.mChannelsPerFrame, 0, nullptr}}};
    AudioStreamPacketDescription* descriptions = nullptr;
    // A packet size of 0 in the format means that sizes vary, and only then is the callback
    // offered a place for descriptions.
    bool variable = c.input.mBytesPerPacket == 0;
    OSStatus status = proc(&c, &packets, &list, variable ? &descriptions : nullptr, userData);
    // An error from the callback ends this fill but does not mark the input as ended, so a later
    // fill may ask again.
    if (status != noErr) return status;
    if (packets == 0) {
        c.inputEnded = true;
        return noErr;
    }
    const auto* data = static_cast<const std::uint8_t*>(list.mBuffers[0].mData);
    UInt32 bytes = list.mBuffers[0].mDataByteSize;
    if (!data && bytes > 0) return kAudioConverterErr_InvalidInputSize;
    if (!variable) {
        // Constant-size packets arrive as one run of bytes.
        UInt64 expected = UInt64(packets) * c.input.mBytesPerPacket;
        // Bytes beyond the stated packets are ignored, while too few for them is an error.
        if (expected > bytes) return kAudioConverterErr_InvalidInputSize;
        if (c.input.mFormatID == kAudioFormatLinearPCM) {
            // PCM needs no packet borders, so the whole run becomes one queued packet.
            OSStatus queued = queuePacket(c, data, static_cast<UInt32>(expected));
            // queuePacket counted one packet; this adds the others, so 512 packets advance the
            // index by 1 and then 511.
            c.inputPacket += packets - 1;
            return queued;
        }
        for (UInt32 i = 0; i < packets; ++i) {
            if (OSStatus s =
                    queuePacket(c, data + i * c.input.mBytesPerPacket, c.input.mBytesPerPacket))
                return s;
        }
        return noErr;
    }
    if (!descriptions) {
        // Without descriptions the borders between variable packets are unknown, so only a single
        // packet can be accepted.
        if (packets != 1) return kAudioConverterErr_InvalidInputSize;
        return queuePacket(c, data, bytes);
    }
    for (UInt32 i = 0; i < packets; ++i) {
        const AudioStreamPacketDescription& d = descriptions[i];
        // The sum is made in 64 bits so that a large offset cannot wrap round and pass the check.
        if (d.mStartOffset < 0 || UInt64(d.mStartOffset) + d.mDataByteSize > bytes)
            return kAudioConverterErr_InvalidInputSize;
        if (OSStatus s = queuePacket(c, data + d.mStartOffset, d.mDataByteSize)) return s;
    }
    return noErr;
}

// Feeds the decoder one queued packet, or the end of the input once it has all.
OSStatus feedDecoder(Converter& c) {
    // produce comes here with an empty queue only after the input has ended, so a null packet is
    // sent to make the decoder give up its remaining frames.
    if (c.queued.empty()) {
        c.flushSent = true;
        int result = avcodec_send_packet(c.decoder.get(), nullptr);
        // AVERROR_EOF means the decoder was already told of the end, which is no failure.
        return result < 0 && result != AVERROR_EOF ? ffmpeg::statusOf(result, kAudio_ParamError)
                                                   : noErr;
    }
    int result = avcodec_send_packet(c.decoder.get(), c.queued.front().get());
    // The packet stays at the front of the queue and is sent again later.
    if (result == AVERROR(EAGAIN)) return noErr;  // frames are waiting to be taken first
    c.queued.pop_front();
    // A damaged packet is skipped, as the ffmpeg command goes on after it.
    if (result < 0 && result != AVERROR_INVALIDDATA)
        return ffmpeg::statusOf(result, kAudioConverterErr_FormatNotSupported);
    return noErr;
}

// Makes more PCM: takes a decoded frame, else gives the decoder input.
OSStatus produce(Converter& c, AudioConverterComplexInputDataProc proc, void* userData,
                 UInt32 framesWanted) {
    // One step of the work, in which noErr may also mean that no PCM was made yet; the fill loop
    // then calls again. Frames are taken before input is given because a decoder with waiting
    // output may refuse packets.
    int result = avcodec_receive_frame(c.decoder.get(), c.frame.get());
    if (result == 0) return takeFrame(c);
    if (result == AVERROR_EOF) {
        // Setting this makes the fill loop stop calling, so the resampler's remainder is drained
        // just once.
        c.finished = true;
        return resample(c, nullptr, 0);
    }
    // Damage that shows up only while decoding is passed over, and the next step carries on.
    if (result == AVERROR_INVALIDDATA) return noErr;
    if (result != AVERROR(EAGAIN)) return ffmpeg::statusOf(result, kAudio_ParamError);
    if (c.flushSent) {  // a drained decoder that still wants input has nothing more
        c.finished = true;
        return resample(c, nullptr, 0);
    }
    // Queued packets are used up before more are requested, and the callback is not called again
    // once it has reported the end.
    if (!c.queued.empty() || c.inputEnded) return feedDecoder(c);
    return pullInput(c, proc, userData, framesWanted);
}

size_t pendingFrames(const Converter& c) {
    return (c.pending.size() - c.pendingOffset) / c.output.mBytesPerFrame;
}

}  // namespace

OSStatus AudioConverterNew(const AudioStreamBasicDescription* inSourceFormat,
                           const AudioStreamBasicDescription* inDestinationFormat,
                           AudioConverterRef* outAudioConverter) {
    if (!inSourceFormat || !inDestinationFormat || !outAudioConverter) return kAudio_ParamError;
    *outAudioConverter = nullptr;
    // Freed on any refusal below; the caller gains ownership only through release() and ends it
    // with AudioConverterDispose.
    auto converter = std::make_unique<Converter>();
    converter->input = *inSourceFormat;
    converter->output = *inDestinationFormat;
    // Formats are judged now, but the decoder waits for the first fill, which leaves time to set a
    // cookie.
    converter->outputFormat = sampleFormatFor(*inDestinationFormat);
    converter->codec = decoderFor(*inSourceFormat);
    if (converter->outputFormat == AV_SAMPLE_FMT_NONE || converter->codec == AV_CODEC_ID_NONE ||
        inSourceFormat->mSampleRate <= 0 || inSourceFormat->mChannelsPerFrame == 0)
        return kAudioConverterErr_FormatNotSupported;
    if (!converter->frame) return kAudio_MemFullError;
    *outAudioConverter = converter.release();
    return noErr;
}

OSStatus AudioConverterGetProperty(AudioConverterRef inAudioConverter,
                                   AudioConverterPropertyID inPropertyID,
                                   UInt32* ioPropertyDataSize, void* outPropertyData) {
    if (!inAudioConverter || !ioPropertyDataSize || !outPropertyData) return kAudio_ParamError;
    const Converter& c = *inAudioConverter;
    // Accepts a buffer larger than the value and writes the true size back; one that is too small
    // is left untouched.
    auto put = [&](const auto& value) {
        if (*ioPropertyDataSize < sizeof value) return kAudioConverterErr_BadPropertySizeError;
        std::memcpy(outPropertyData, &value, sizeof value);
        *ioPropertyDataSize = sizeof value;
        return noErr;
    };
    switch (inPropertyID) {
        case kAudioConverterCurrentInputStreamDescription:
            return put(c.input);
        case kAudioConverterCurrentOutputStreamDescription:
            return put(c.output);
        case kAudioConverterPropertyMaximumOutputPacketSize:
            return put(c.output.mBytesPerPacket);
        case kAudioConverterPropertyMaximumInputPacketSize:
            // With variable packets the format gives no size to report.
            if (c.input.mBytesPerPacket == 0) return kAudioConverterErr_PropertyNotSupported;
            return put(c.input.mBytesPerPacket);
        default:
            return kAudioConverterErr_PropertyNotSupported;
    }
}

OSStatus AudioConverterSetProperty(AudioConverterRef inAudioConverter,
                                   AudioConverterPropertyID inPropertyID, UInt32 inPropertyDataSize,
                                   const void* inPropertyData) {
    if (!inAudioConverter || (!inPropertyData && inPropertyDataSize > 0)) return kAudio_ParamError;
    Converter& c = *inAudioConverter;
    // Gives the index of the next packet after a jump in the input, which lets queuePacket match
    // trims again.
    if (inPropertyID == kAudioConverterPropertyNextInputPacket) {
        SInt64 index = 0;
        if (inPropertyDataSize != sizeof index) return kAudioConverterErr_BadPropertySizeError;
        std::memcpy(&index, inPropertyData, sizeof index);
        if (index < 0) return kAudio_ParamError;
        c.inputPacket = index;
        c.inputPacketKnown = true;
        // The new position may lie before the current trim, so the scan starts over and
        // queuePacket skips ahead.
        c.nextTrim = 0;
        return noErr;
    }
    if (inPropertyID != kAudioConverterDecompressionMagicCookie)
        return kAudioConverterErr_PropertyNotSupported;
    // The decoder opens on the first fill, so the configuration only has to arrive first.
    if (c.decoder) return kAudioConverterErr_OperationNotSupported;
    const auto* bytes = static_cast<const std::uint8_t*>(inPropertyData);
    // The raw bytes are kept as well, because parametersFor hands them to the codec when they do
    // not parse.
    c.cookieBytes.assign(bytes, bytes + inPropertyDataSize);
    c.cookie = ffmpeg::parseCookie(c.cookieBytes.data(), c.cookieBytes.size());
    return noErr;
}

// Fills the first output buffer by turns: it hands out pending PCM, then calls produce when there
// is none. With noErr, fewer frames than wanted means the end of the stream. After an error the
// frames already copied are still reported, along with the status.
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef inAudioConverter,
                                         AudioConverterComplexInputDataProc inInputDataProc,
                                         void* inInputDataProcUserData,
                                         UInt32* ioOutputDataPacketSize,
                                         AudioBufferList* outOutputData,
                                         AudioStreamPacketDescription* /*outPacketDescription*/) {
    if (!inAudioConverter || !inInputDataProc || !ioOutputDataPacketSize || !outOutputData ||
        outOutputData->mNumberBuffers < 1)
        return kAudio_ParamError;
    Converter& c = *inAudioConverter;
    AudioBuffer& buffer = outOutputData->mBuffers[0];
    UInt32 bytesPerFrame = c.output.mBytesPerFrame;
    // The buffer's size limits the request: 4096 bytes hold 1024 frames of 4 bytes, however many
    // were asked for.
    UInt32 wanted = std::min(*ioOutputDataPacketSize, buffer.mDataByteSize / bytesPerFrame);
    *ioOutputDataPacketSize = 0;
    if (wanted > 0 && !buffer.mData) return kAudio_ParamError;
    OSStatus status = noErr;
    // A request for no frames opens nothing, so a cookie can still be set after it.
    if (!c.decoder && wanted > 0) status = openDecoder(c);
    UInt32 made = 0;
    auto* out = static_cast<std::uint8_t*>(buffer.mData);
    while (status == noErr && made < wanted) {
        if (size_t ready = pendingFrames(c)) {
            // With 1024 wanted and 1000 ready, 1000 are copied now and 24 from the PCM made next;
            // what is left over stays pending for the following fill.
            UInt32 take = std::min<UInt32>(wanted - made, static_cast<UInt32>(ready));
            std::memcpy(out + size_t(made) * bytesPerFrame, c.pending.data() + c.pendingOffset,
                        size_t(take) * bytesPerFrame);
            c.pendingOffset += size_t(take) * bytesPerFrame;
            made += take;
            continue;
        }
        // Looked at only when pending is empty, so the last samples drained from the resampler
        // still go out.
        if (c.finished) break;
        status = produce(c, inInputDataProc, inInputDataProcUserData, wanted - made);
    }
    *ioOutputDataPacketSize = made;
    buffer.mDataByteSize = made * bytesPerFrame;
    return status;
}

OSStatus AudioConverterReset(AudioConverterRef inAudioConverter) {
    if (!inAudioConverter) return kAudio_ParamError;
    Converter& c = *inAudioConverter;
    // Opened again on the next fill: a flushed decoder keeps some state (AAC its window
    // shapes), and a fresh one decodes exactly as a new converter would.
    c.decoder.reset();
    // It may still hold samples from before the reset, which must not leak into the new output.
    c.resampler.reset();
    c.queued.clear();
    c.pending.clear();
    c.pendingOffset = 0;
    c.inputEnded = c.flushSent = c.finished = false;
    // The input may resume anywhere, so trims stay off until
    // kAudioConverterPropertyNextInputPacket gives the position. The formats and the cookie are
    // kept.
    c.inputPacketKnown = false;
    c.nextTrim = 0;
    return noErr;
}

OSStatus AudioConverterDispose(AudioConverterRef inAudioConverter) {
    if (!inAudioConverter) return kAudio_ParamError;
    // Frees the decoder, the resampler and any queued packets or unread PCM with it; the handle is
    // dead afterwards.
    delete inAudioConverter;
    return noErr;
}
