/*
 * Creates an output file and carries client frames through resampling and encoding into its
 * container. create picks muxer and encoder and opens the empty file, but the header waits for the
 * first write, so that bit rate, tags and cover can still be set. start then opens the encoder,
 * writes header and cover and builds the resampler. Each write converts its frames into a queue
 * from which the encoder takes fixed-size pieces, and finish flushes these stages in the same
 * order before the trailer. The first failure of a write or of finish is kept in mFailure and
 * returned by later calls.
 */
#include "audio/ExtAudioFileWriter.h"

#include <sys/stat.h>

#include <cstring>

#include "audio/AudioFile.h"

namespace extaudio {

namespace {

constexpr OSStatus dupFNErr = -48;
// Frames per piece for encoders that report no frame size of their own, as PCM encoders do.
constexpr int kPcmFrameSize = 4096;

struct OutputKind {
    const char* muxer;
    AVCodecID codec;
};

// The AIFF output stores the samples as described, so the format must match exactly: 16 bits,
// big-endian, signed, packed, with no padding (4 bytes per stereo frame). The aligned-high flag is
// masked out because it means nothing when the sample fills its container.
bool isBigEndianInt16(const AudioStreamBasicDescription& format) {
    constexpr AudioFormatFlags wanted =
        kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    return format.mFormatID == kAudioFormatLinearPCM && format.mBitsPerChannel == 16 &&
           (format.mFormatFlags & ~kAudioFormatFlagIsAlignedHigh) == wanted &&
           format.mBytesPerFrame == 2 * format.mChannelsPerFrame;
}

// The muxer and encoder for a file type and data format, or a status saying why not.
OSStatus outputKindFor(AudioFileTypeID type, const AudioStreamBasicDescription& format,
                       OutputKind& kind) {
    switch (type) {
        case kAudioFileAIFFType:
            kind = {"aiff", AV_CODEC_ID_PCM_S16BE};
            return isBigEndianInt16(format) ? noErr : kAudioFileUnsupportedDataFormatError;
        case kAudioFileAAC_ADTSType:
        case kAudioFileMPEG4Type:
            kind = {type == kAudioFileMPEG4Type ? "mp4" : "adts", AV_CODEC_ID_AAC};
            return format.mFormatID == kAudioFormatMPEG4AAC ? noErr
                                                            : kAudioFileUnsupportedDataFormatError;
        default:
            return kAudioFileUnsupportedFileTypeError;
    }
}

// The size is tested before the bytes are read, so short input gives no codec. A match covers only
// the leading bytes; pictureSize tests the rest by decoding.
AVCodecID pictureCodecOf(const std::uint8_t* bytes, std::size_t size) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return AV_CODEC_ID_MJPEG;
    if (size >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) return AV_CODEC_ID_PNG;
    return AV_CODEC_ID_NONE;
}

// Decodes the picture once: the container needs its size, and a damaged one is refused.
bool pictureSize(AVCodecID codecId, const std::vector<std::uint8_t>& bytes, int& width,
                 int& height) {
    const AVCodec* codec = avcodec_find_decoder(codecId);
    ffmpeg::CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    ffmpeg::Packet packet(av_packet_alloc());
    ffmpeg::Frame frame(av_frame_alloc());
    // The order matters: a missing decoder leaves the context null, and the test stops before
    // avcodec_open2 is reached. The bytes are copied into a packet from av_new_packet because
    // FFmpeg decoders need padding after the data, which the vector does not have.
    if (!decoder || !packet || !frame || avcodec_open2(decoder.get(), codec, nullptr) < 0 ||
        av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) {
        return false;
    }
    std::memcpy(packet->data, bytes.data(), bytes.size());
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0) return false;
    // The null packet tells the decoder that no more input follows, so it gives out the picture
    // even if it would otherwise hold it back.
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), frame.get()) < 0) return false;
    width = frame->width;
    height = frame->height;
    return width > 0 && height > 0;
}

bool isMetadataKey(const char* key) {
    for (const char* known : {"title", "artist", "album", "genre"}) {
        if (std::strcmp(key, known) == 0) return true;
    }
    return false;
}

}  // namespace

// Planar formats get one buffer per channel, packed formats a single one for all channels. 1024
// stereo frames take two planes of 4096 bytes as planar float, or one of 4096 bytes as packed
// 16-bit. Buffers grow but do not shrink while the plane count stays the same, and the pointers
// are set again each time because growing may move the data. They hold until the next reserve.
void SampleBuffer::reserve(AVSampleFormat format, int channels, int frames) {
    bool planar = av_sample_fmt_is_planar(format);
    std::size_t count = planar ? static_cast<std::size_t>(channels) : 1;
    std::size_t bytes = static_cast<std::size_t>(frames) * (planar ? 1 : channels) *
                        static_cast<std::size_t>(av_get_bytes_per_sample(format));
    planes.resize(count);
    pointers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (planes[i].size() < bytes) planes[i].resize(bytes);
        pointers[i] = planes[i].data();
    }
}

OSStatus ExtAudioFileWriter::create(const std::string& path, AudioFileTypeID type,
                                    const AudioStreamBasicDescription& format, UInt32 flags,
                                    std::unique_ptr<ExtAudioFileWriter>& out) {
    OutputKind kind{};
    OSStatus status = outputKindFor(type, format, kind);
    if (status != noErr) return status;
    if (format.mSampleRate < 1 || format.mChannelsPerFrame < 1 || format.mChannelsPerFrame > 8)
        return kAudioFileUnsupportedDataFormatError;
    // Without the erase flag an existing path is refused before anything is opened, since opening
    // for writing truncates the file.
    struct stat existing {};
    if (!(flags & kAudioFileFlags_EraseFile) && ::stat(path.c_str(), &existing) == 0)
        return dupFNErr;

    std::unique_ptr<ExtAudioFileWriter> file(new ExtAudioFileWriter());
    file->mType = type;
    file->mFileFormat = format;
    AVFormatContext* container = nullptr;
    if (avformat_alloc_output_context2(&container, nullptr, kind.muxer, path.c_str()) < 0)
        return kAudioFileUnspecifiedError;
    file->mContainer.reset(container);
    const AVCodec* codec = avcodec_find_encoder(kind.codec);
    if (!codec) return kAudioFileUnsupportedDataFormatError;
    file->mEncoder.reset(avcodec_alloc_context3(codec));
    // The container owns the stream and frees it; mStream only points at it.
    file->mStream = avformat_new_stream(container, nullptr);
    file->mFrame.reset(av_frame_alloc());
    file->mPacket.reset(av_packet_alloc());
    if (!file->mEncoder || !file->mStream || !file->mFrame || !file->mPacket)
        return statusFromAv(AVERROR(ENOMEM));
    AVCodecContext& encoder = *file->mEncoder;
    // Rounded to the nearest whole rate: 44099.7 becomes 44100, where plain truncation would give
    // 44099.
    encoder.sample_rate = static_cast<int>(format.mSampleRate + 0.5);
    encoder.ch_layout = defaultLayout(static_cast<int>(format.mChannelsPerFrame));
    // The first format the encoder lists is used, and the resampler later converts client samples
    // to it.
    encoder.sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // One tick is one frame, so timestamps are plain frame counts.
    encoder.time_base = AVRational{1, encoder.sample_rate};
    // Containers such as MPEG-4 keep the codec configuration in the header instead of in the
    // packets. The encoder must know this before start opens it.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    // The file exists, empty, from here on.
    int error = avio_open(&container->pb, fileUrl(path).c_str(), AVIO_FLAG_WRITE);
    if (error < 0) return statusFromAv(error);
    // An AAC file begins without a client format; write refuses until one has been set.
    if (format.mFormatID == kAudioFormatLinearPCM) {
        file->mClientFormat = format;
        file->mClient = clientSamplesFor(format);
    }
    out = std::move(file);
    return noErr;
}

UInt32 ExtAudioFileWriter::extraPropertySize(ExtAudioFilePropertyID id) const {
    switch (id) {
        case kExtAudioFileProperty_AudioConverter:
            return sizeof(ExtAudioConverterRef);
        case kExtAudioFileProperty_ConverterConfig:
            return sizeof(void*);
        case kExtAudioFileProperty_MetadataTag:
            return sizeof(ExtAudioFileMetadataTag);
        case kExtAudioFileProperty_CoverArt:
            return sizeof(ExtAudioFileCoverArt);
        default:
            return 0;
    }
}

OSStatus ExtAudioFileWriter::getExtraProperty(ExtAudioFilePropertyID id, UInt32* ioSize,
                                              void* outData) {
    // The encoder handle is the one extra property that can be read; the others can only be set,
    // although their sizes are reported.
    if (id != kExtAudioFileProperty_AudioConverter) return kExtAudioFileError_InvalidProperty;
    if (!ioSize || !outData || *ioSize < sizeof(ExtAudioConverterRef))
        return kExtAudioFileError_InvalidPropertySize;
    // The handle points at a member of this object, so it must not be used after the file is gone.
    ExtAudioConverterRef converter = &mConverter;
    std::memcpy(outData, &converter, sizeof converter);
    *ioSize = sizeof converter;
    return noErr;
}

OSStatus ExtAudioFileWriter::setExtraProperty(ExtAudioFilePropertyID id, UInt32 size,
                                              const void* data) {
    switch (id) {
        case kExtAudioFileProperty_ConverterConfig:
            // The encoder reads its settings when the first frame comes; nothing to redo.
            return mStarted ? kExtAudioFileError_InvalidOperationOrder : noErr;
        case kExtAudioFileProperty_MetadataTag:
            return setMetadataTag(size, data);
        case kExtAudioFileProperty_CoverArt:
            return setCoverArt(size, data);
        default:
            return kExtAudioFileError_InvalidProperty;
    }
}

OSStatus ExtAudioFileWriter::setMetadataTag(UInt32 size, const void* data) {
    if (mType != kAudioFileMPEG4Type) return kExtAudioFileError_InvalidProperty;
    if (size != sizeof(ExtAudioFileMetadataTag) || !data)
        return kExtAudioFileError_InvalidPropertySize;
    if (mStarted) return kExtAudioFileError_InvalidOperationOrder;
    const auto& tag = *static_cast<const ExtAudioFileMetadataTag*>(data);
    if (!tag.key || !tag.value || !isMetadataKey(tag.key)) return paramErr;
    // FFmpeg copies both strings, so the caller may release them at once. Setting a key again
    // replaces its value.
    return av_dict_set(&mContainer->metadata, tag.key, tag.value, 0) < 0
               ? statusFromAv(AVERROR(ENOMEM))
               : noErr;
}

// Keeps a copy of the picture until start adds it to the container. The members change only after
// the picture has been decoded, so a refused one leaves an earlier cover in place.
OSStatus ExtAudioFileWriter::setCoverArt(UInt32 size, const void* data) {
    if (mType != kAudioFileMPEG4Type) return kExtAudioFileError_InvalidProperty;
    if (size != sizeof(ExtAudioFileCoverArt) || !data)
        return kExtAudioFileError_InvalidPropertySize;
    if (mStarted) return kExtAudioFileError_InvalidOperationOrder;
    const auto& art = *static_cast<const ExtAudioFileCoverArt*>(data);
    const auto* bytes = static_cast<const std::uint8_t*>(art.data);
    AVCodecID codec = bytes ? pictureCodecOf(bytes, art.size) : AV_CODEC_ID_NONE;
    if (codec == AV_CODEC_ID_NONE) return kAudioFileUnsupportedDataFormatError;
    std::vector<std::uint8_t> cover(bytes, bytes + art.size);
    int width = 0, height = 0;
    if (!pictureSize(codec, cover, width, height)) return kAudioFileUnsupportedDataFormatError;
    mCover = std::move(cover);
    mCoverCodec = codec;
    mCoverWidth = width;
    mCoverHeight = height;
    return noErr;
}

// The bit rate is only stored here; start gives it to the encoder just before opening it. Zero is
// refused because start reads a value of 0 as no bit rate chosen.
OSStatus ExtAudioFileWriter::setEncoderProperty(AudioConverterPropertyID id, UInt32 size,
                                                const void* data) {
    if (id != kAudioConverterEncodeBitRate || mEncoder->codec_id != AV_CODEC_ID_AAC)
        return kAudioConverterErr_PropertyNotSupported;
    if (size != sizeof(UInt32) || !data) return kAudioConverterErr_BadPropertySizeError;
    if (mStarted) return kExtAudioFileError_InvalidOperationOrder;
    UInt32 bitRate;
    std::memcpy(&bitRate, data, sizeof bitRate);
    if (bitRate == 0) return paramErr;
    mBitRate = bitRate;
    return noErr;
}

// Keeps the first failure, the one nearest the cause, while returning the status of the current
// call.
OSStatus ExtAudioFileWriter::fail(OSStatus status) {
    if (mFailure == noErr) mFailure = status;
    return status;
}

// Must run before the header is written, since the container's streams are fixed from then on. The
// attached-picture mark makes the muxer treat the stream as cover art instead of a video track.
OSStatus ExtAudioFileWriter::addCoverStream() {
    mCoverStream = avformat_new_stream(mContainer.get(), nullptr);
    if (!mCoverStream) return statusFromAv(AVERROR(ENOMEM));
    mCoverStream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    mCoverStream->time_base = AVRational{1, 90000};
    mCoverStream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    mCoverStream->codecpar->codec_id = mCoverCodec;
    mCoverStream->codecpar->width = mCoverWidth;
    mCoverStream->codecpar->height = mCoverHeight;
    return noErr;
}

// Needs the header written and the cover stream added. The whole picture goes out as one key
// packet at time 0.
OSStatus ExtAudioFileWriter::writeCover() {
    ffmpeg::Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), static_cast<int>(mCover.size())) < 0)
        return statusFromAv(AVERROR(ENOMEM));
    std::memcpy(packet->data, mCover.data(), mCover.size());
    packet->stream_index = mCoverStream->index;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = 0;
    int error = av_write_frame(mContainer.get(), packet.get());
    return error < 0 ? statusFromAv(error) : noErr;
}

// Runs after the encoder is opened and converts from client samples to the encoder's format, rate
// and channels. The queue holds frames already in the encoder's form, so encodeQueued can copy
// them straight into its frames.
OSStatus ExtAudioFileWriter::prepareResampler() {
    AVChannelLayout in = defaultLayout(static_cast<int>(mClient->channels));
    SwrContext* resampler = nullptr;
    int error =
        swr_alloc_set_opts2(&resampler, &mEncoder->ch_layout, mEncoder->sample_fmt,
                            mEncoder->sample_rate, &in, mClient->format, mClient->rate, 0, nullptr);
    mResampler.reset(resampler);
    if (error < 0 || swr_init(resampler) < 0) return kExtAudioFileError_InvalidDataFormat;
    // Client samples already in the encoder's layout skip the converter's copy.
    mPassThrough = mClient->format == mEncoder->sample_fmt &&
                   mClient->rate == mEncoder->sample_rate &&
                   static_cast<int>(mClient->channels) == mEncoder->ch_layout.nb_channels;
    mQueue.reset(av_audio_fifo_alloc(mEncoder->sample_fmt, mEncoder->ch_layout.nb_channels, 4096));
    return mQueue ? noErr : statusFromAv(AVERROR(ENOMEM));
}

OSStatus ExtAudioFileWriter::start() {
    // Set before the steps that can fail, so start is not entered a second time and the setters
    // refuse changes from here on.
    mStarted = true;
    if (mBitRate > 0) mEncoder->bit_rate = mBitRate;
    int error = avcodec_open2(mEncoder.get(), mEncoder->codec, nullptr);
    if (error < 0) return kAudioFileUnsupportedDataFormatError;
    // Parameters are copied after opening, because opening is what fills in the codec
    // configuration that the header needs.
    if ((error = avcodec_parameters_from_context(mStream->codecpar, mEncoder.get())) < 0)
        return statusFromAv(error);
    // Only a wish: writing the header may let the muxer choose another time base, which is why
    // encode rescales the packet times.
    mStream->time_base = mEncoder->time_base;
    OSStatus status = mCover.empty() ? noErr : addCoverStream();
    if (status != noErr) return status;
    if ((error = avformat_write_header(mContainer.get(), nullptr)) < 0) return statusFromAv(error);
    if (mCoverStream && (status = writeCover()) != noErr) return status;
    // A file finished without a frame written may never have had a client format.
    return mClient ? prepareResampler() : noErr;
}

// A null native pointer with 0 frames drains the resampler at the end. Client samples are
// interleaved, so they form a single input plane, while the output may have one per channel.
OSStatus ExtAudioFileWriter::resampleIntoQueue(const std::uint8_t* native, int frames) {
    if (mPassThrough) {
        void* planes[] = {const_cast<std::uint8_t*>(native)};
        if (native && frames > 0 && av_audio_fifo_write(mQueue.get(), planes, frames) < frames)
            return statusFromAv(AVERROR(ENOMEM));
        return noErr;
    }
    // The bound counts samples kept from earlier calls as well, so the output buffer is large
    // enough for what swr_convert may give now.
    int room = swr_get_out_samples(mResampler.get(), frames);
    if (room <= 0) return noErr;
    mResampled.reserve(mEncoder->sample_fmt, mEncoder->ch_layout.nb_channels, room);
    const std::uint8_t* in[] = {native};
    int made = swr_convert(mResampler.get(), mResampled.pointers.data(), room,
                           native ? in : nullptr, frames);
    if (made < 0) return kExtAudioFileError_InvalidDataFormat;
    if (made > 0 &&
        av_audio_fifo_write(mQueue.get(), reinterpret_cast<void**>(mResampled.pointers.data()),
                            made) < made) {
        return statusFromAv(AVERROR(ENOMEM));
    }
    return noErr;
}

// Sends one frame and writes the packets that are ready. An encoder may delay its output, so a
// call can write none or several. A null frame starts draining, after which the loop runs to the
// end-of-stream result.
OSStatus ExtAudioFileWriter::encode(const AVFrame* frame) {
    int error = avcodec_send_frame(mEncoder.get(), frame);
    if (error < 0) return kAudioFileUnspecifiedError;
    for (;;) {
        error = avcodec_receive_packet(mEncoder.get(), mPacket.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return noErr;
        if (error < 0) return kAudioFileUnspecifiedError;
        // From a 1/44100 to a 1/90000 time base, a packet time of 44100 becomes 90000; both mean
        // one second.
        av_packet_rescale_ts(mPacket.get(), mEncoder->time_base, mStream->time_base);
        mPacket->stream_index = mStream->index;
        error = av_write_frame(mContainer.get(), mPacket.get());
        av_packet_unref(mPacket.get());
        if (error < 0) return statusFromAv(error);
    }
}

// Without all, only full pieces are encoded and the rest waits for later writes, because a
// frame-based encoder such as AAC accepts a short frame only as its last. With 2500 frames queued
// and a frame size of 1024, two pieces go out and 452 frames stay. With all they go out as a final
// short frame.
OSStatus ExtAudioFileWriter::encodeQueued(bool all) {
    int frameSize = mEncoder->frame_size > 0 ? mEncoder->frame_size : kPcmFrameSize;
    while (av_audio_fifo_size(mQueue.get()) >= (all ? 1 : frameSize)) {
        int frames = std::min(frameSize, av_audio_fifo_size(mQueue.get()));
        AVFrame* frame = mFrame.get();
        // The encoder may still hold a reference to the previous buffer. Dropping ours and
        // allocating a new one keeps its samples from being overwritten.
        av_frame_unref(frame);
        frame->nb_samples = frames;
        frame->format = mEncoder->sample_fmt;
        frame->sample_rate = mEncoder->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &mEncoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0) {
            return statusFromAv(AVERROR(ENOMEM));
        }
        if (av_audio_fifo_read(mQueue.get(), reinterpret_cast<void**>(frame->data), frames) <
            frames)
            return kAudioFileUnspecifiedError;
        // The timestamp is the number of frames encoded before this one, matching the encoder's
        // time base.
        frame->pts = mNextPts;
        mNextPts += frames;
        OSStatus status = encode(frame);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus ExtAudioFileWriter::write(UInt32 frames, const AudioBufferList* data) {
    if (mFailure != noErr) return mFailure;
    if (!mClient) return kExtAudioFileError_NonPCMClientFormat;
    // Returns before start, so an empty write leaves the settings open to change.
    if (frames == 0) return noErr;
    if (!data || data->mNumberBuffers < 1 || !data->mBuffers[0].mData ||
        data->mBuffers[0].mDataByteSize < frames * mClient->bytesPerFrame()) {
        return paramErr;
    }
    // The first write with frames fixes the settings and puts the header in the file.
    if (!mStarted) {
        OSStatus status = start();
        if (status != noErr) return fail(status);
    }
    std::size_t samples = std::size_t(frames) * mClient->channels;
    mNative.resize(samples * static_cast<std::size_t>(av_get_bytes_per_sample(mClient->format)));
    // The caller's samples are turned into the native form the resampler takes; the count is in
    // samples, so 1000 stereo frames pass 2000.
    nativeFromWire(*mClient, static_cast<const std::uint8_t*>(data->mBuffers[0].mData),
                   mNative.data(), samples);
    OSStatus status = resampleIntoQueue(mNative.data(), static_cast<int>(frames));
    if (status == noErr) status = encodeQueued(false);
    if (status != noErr) return fail(status);
    // Counted only after the frames have been resampled and queued without error; some of them may
    // still be waiting for the encoder.
    mClientFramesIn += frames;
    return noErr;
}

// Each stage is emptied into the next: resampler to queue, queue to encoder, encoder to container.
// Another order would lose the frames held by an earlier stage. When one step fails the following
// ones are skipped, and the trailer is not written.
OSStatus ExtAudioFileWriter::finish() {
    if (mFailure != noErr) return mFailure;
    // With nothing written so far, the header is still needed for a valid empty file. Without a
    // client format there is no resampler or queue, and the two steps below are passed over.
    OSStatus status = mStarted ? noErr : start();
    if (status == noErr && mResampler) status = resampleIntoQueue(nullptr, 0);
    if (status == noErr && mQueue) status = encodeQueued(true);
    if (status == noErr) status = encode(nullptr);
    if (status == noErr) {
        int error = av_write_trailer(mContainer.get());
        if (error < 0) status = statusFromAv(error);
    }
    // Closing writes out buffered data, so a full disk may first show here. That error is reported
    // only if no earlier step has failed.
    int error = avio_closep(&mContainer->pb);
    if (status == noErr && error < 0) status = statusFromAv(error);
    return status == noErr ? noErr : fail(status);
}

// Counts the client frames taken so far at the encoder's rate: 96000 frames from a 48000 Hz client
// are 88200 in a 44100 Hz file. tell returns the same number, because writing only appends.
SInt64 ExtAudioFileWriter::lengthFrames() const {
    if (!mClient || mClient->rate == mEncoder->sample_rate) return mClientFramesIn;
    return av_rescale(mClientFramesIn, mEncoder->sample_rate, mClient->rate);
}

OSStatus ExtAudioFileWriter::tell(SInt64* outFrames) {
    if (!outFrames) return paramErr;
    *outFrames = lengthFrames();
    return noErr;
}

}  // namespace extaudio
