/*
 * Opens an audio file through FFmpeg and hands out its frames in the client format. Opening finds
 * the best audio stream and its decoder; the converter is built at the first read, when the client
 * format is settled. From then on read asks fill for a number of frames, fill has decodeNext
 * decode one frame at a time, and convertIntoQueue puts the result in a queue from which read
 * takes what it needs. Surplus frames wait in the queue for the next read. At the end of the file
 * the decoder is drained first and the resampler flushed after it.
 */
#include "audio/ExtAudioFileReader.h"

#include <algorithm>

#include "audio/AudioFile.h"

namespace extaudio {

namespace {

// The stream's own duration is preferred, then the container's, and 0 is returned when neither is
// known. A duration of 2500 in a 1/1000 time base at 44100 Hz gives 2500 * 44100 / 1000 = 110250
// frames.
SInt64 streamLengthFrames(const AVFormatContext& container, const AVStream& stream) {
    int rate = stream.codecpar->sample_rate;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration >= 0) {
        return av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate});
    }
    if (container.duration != AV_NOPTS_VALUE && container.duration >= 0) {
        return av_rescale_q(container.duration, AV_TIME_BASE_Q, AVRational{1, rate});
    }
    return 0;
}

}  // namespace

OSStatus ExtAudioFileReader::open(const std::string& path,
                                  std::unique_ptr<ExtAudioFileReader>& out) {
    // The object is handed to the caller only at the end; an earlier return destroys it with
    // whatever it has gathered so far and leaves out unchanged.
    std::unique_ptr<ExtAudioFileReader> file(new ExtAudioFileReader());
    ffmpeg::capAllocations();
    AVFormatContext* container = nullptr;
    // A chunk claiming more than the file holds is not shown to the demuxer.
    file->mView = FileView::of(path);
    if (file->mView) {
        container = avformat_alloc_context();
        if (!container) return statusFromAv(AVERROR(ENOMEM));
        // With its own I/O context set, the demuxer reads through the view. Without a view,
        // container stays null and avformat_open_input allocates it and opens the path itself.
        container->pb = file->mView->io();
        container->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    int error = avformat_open_input(&container, fileUrl(path).c_str(), nullptr, nullptr);
    // On failure avformat_open_input has already freed the container, so mContainer takes
    // ownership only after this check.
    if (error < 0) {
        return error == AVERROR_INVALIDDATA ? kAudioFileUnsupportedFileTypeError
                                            : statusFromAv(error);
    }
    file->mContainer.reset(container);
    // Some formats do not state their stream parameters in the header, so packets are probed
    // before the stream is described.
    if (avformat_find_stream_info(container, nullptr) < 0) return kAudioFileInvalidFileError;
    const AVCodec* codec = nullptr;
    file->mStream = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (file->mStream < 0 || !codec) return kAudioFileUnsupportedFileTypeError;
    const AVStream& stream = *container->streams[file->mStream];
    auto format = describeStream(*stream.codecpar);
    if (!format || format->mSampleRate <= 0 || format->mSampleRate > ffmpeg::kHighestSampleRate ||
        format->mChannelsPerFrame == 0 || format->mChannelsPerFrame > ffmpeg::kMostChannels)
        return kAudioFileUnsupportedDataFormatError;
    file->mFileFormat = *format;
    file->mLengthFrames = streamLengthFrames(*container, stream);

    file->mDecoder.reset(avcodec_alloc_context3(codec));
    if (!file->mDecoder) return statusFromAv(AVERROR(ENOMEM));
    if ((error = avcodec_parameters_to_context(file->mDecoder.get(), stream.codecpar)) < 0 ||
        (error = avcodec_open2(file->mDecoder.get(), codec, nullptr)) < 0) {
        return kAudioFileUnsupportedDataFormatError;
    }
    file->mFrame.reset(av_frame_alloc());
    file->mPacket.reset(av_packet_alloc());
    if (!file->mFrame || !file->mPacket) return statusFromAv(AVERROR(ENOMEM));
    // A compressed file starts with no client format, and read refuses until the caller sets one.
    if (format->mFormatID == kAudioFormatLinearPCM) {
        file->mClientFormat = format;
        file->mClient = clientSamplesFor(*format);
    }
    out = std::move(file);
    return noErr;
}

// Called by the first read, with the decoder open and the client format known. It sets up the
// resampler from decoded to client samples and the queue between fill and read.
OSStatus ExtAudioFileReader::prepareConversion() {
    if (!mClient) return kExtAudioFileError_NonPCMClientFormat;
    const AVCodecContext& decoder = *mDecoder;
    // Some files give only a channel count. The resampler needs to know which channel is which, so
    // the default layout for that count is used.
    AVChannelLayout in = decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
                             ? defaultLayout(decoder.ch_layout.nb_channels)
                             : decoder.ch_layout;
    AVChannelLayout out = defaultLayout(static_cast<int>(mClient->channels));
    // The rate increase is bounded, since it determines how many output frames one decoded frame
    // can grow into. The 64-bit product keeps the limit itself from overflowing.
    if (decoder.sample_rate <= 0 ||
        mClient->rate > static_cast<std::int64_t>(decoder.sample_rate) * ffmpeg::kMostRateIncrease)
        return kExtAudioFileError_InvalidDataFormat;
    SwrContext* resampler = nullptr;
    int error = swr_alloc_set_opts2(&resampler, &out, mClient->format, mClient->rate, &in,
                                    decoder.sample_fmt, decoder.sample_rate, 0, nullptr);
    mResampler.reset(resampler);
    if (error < 0 || (error = swr_init(resampler)) < 0) return kExtAudioFileError_InvalidDataFormat;
    mInputFormat = decoder.sample_fmt;
    mInputRate = decoder.sample_rate;
    mInputChannels = decoder.ch_layout.nb_channels;
    // Decoded samples already in the client's layout skip the converter's copy.
    mPassThrough = decoder.sample_fmt == mClient->format && decoder.sample_rate == mClient->rate &&
                   decoder.ch_layout.nb_channels == static_cast<int>(mClient->channels);
    // 4096 frames is only the starting capacity; the FIFO grows when more is written.
    mQueue.reset(av_audio_fifo_alloc(mClient->format, static_cast<int>(mClient->channels), 4096));
    return mQueue ? noErr : statusFromAv(AVERROR(ENOMEM));
}

// A null frame means the source has ended and asks the resampler for the samples it still holds
// back. In pass-through nothing is held back, so a null frame adds nothing.
OSStatus ExtAudioFileReader::convertIntoQueue(const AVFrame* frame) {
    int inFrames = frame ? frame->nb_samples : 0;
    // A stream whose frames change format part-way (concatenated or damaged files) fails
    // here: converted with the first frame's layout they would be read past their planes.
    if (frame && (frame->format != mInputFormat || frame->sample_rate != mInputRate ||
                  frame->ch_layout.nb_channels != mInputChannels))
        return kExtAudioFileError_InvalidDataFormat;
    if (mPassThrough) {
        if (inFrames > 0 &&
            av_audio_fifo_write(mQueue.get(), reinterpret_cast<void**>(frame->extended_data),
                                inFrames) < inFrames) {
            return statusFromAv(AVERROR(ENOMEM));
        }
        return noErr;
    }
    // This is an upper bound that includes samples buffered earlier; swr_convert returns the true
    // count. For 1024 stereo 16-bit frames the scratch buffer needs 1024 * 2 * 2 = 4096 bytes.
    int room = swr_get_out_samples(mResampler.get(), inFrames);
    if (room <= 0) return noErr;
    std::size_t bytes = static_cast<std::size_t>(room) * mClient->channels *
                        static_cast<std::size_t>(av_get_bytes_per_sample(mClient->format));
    mNative.resize(bytes);
    std::uint8_t* planes[] = {mNative.data()};
    int made = swr_convert(mResampler.get(), planes, room,
                           frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                           inFrames);
    if (made < 0) return kExtAudioFileError_InvalidDataFormat;
    if (made > 0 &&
        av_audio_fifo_write(mQueue.get(), reinterpret_cast<void**>(planes), made) < made)
        return statusFromAv(AVERROR(ENOMEM));
    return noErr;
}

// Takes a frame from the decoder first and feeds it a packet only when it asks for more, because
// one packet may yield several frames. It returns after one decoded frame, even if the resampler
// gave nothing for it yet, and fill calls again.
OSStatus ExtAudioFileReader::decodeNext() {
    for (;;) {
        int error = avcodec_receive_frame(mDecoder.get(), mFrame.get());
        if (error == 0) {
            OSStatus status = convertIntoQueue(mFrame.get());
            av_frame_unref(mFrame.get());
            return status;
        }
        if (error == AVERROR_EOF) {
            mDecoderDrained = true;
            return noErr;
        }
        if (error != AVERROR(EAGAIN)) return kAudioFileInvalidFileError;
        error = av_read_frame(mContainer.get(), mPacket.get());
        if (error == AVERROR_EOF) {
            // A null packet starts draining. The loop then collects the frames the decoder still
            // holds until it reports the end itself.
            avcodec_send_packet(mDecoder.get(), nullptr);
            continue;
        }
        if (error < 0) return statusFromAv(error);
        // Packets of other streams, such as cover pictures, are dropped; error then still holds
        // the successful result of the read.
        if (mPacket->stream_index == mStream)
            error = avcodec_send_packet(mDecoder.get(), mPacket.get());
        av_packet_unref(mPacket.get());
        // A damaged packet is skipped, as players do; the decoder keeps going.
        if (error < 0 && error != AVERROR_INVALIDDATA) return statusFromAv(error);
    }
}

OSStatus ExtAudioFileReader::fill(int frames) {
    while (av_audio_fifo_size(mQueue.get()) < frames) {
        if (!mDecoderDrained) {
            OSStatus status = decodeNext();
            if (status != noErr) return status;
        } else if (!mResamplerFlushed) {
            // Set before the flush so that it happens once; after it the loop ends even with fewer
            // frames than asked for, and read returns a short count.
            mResamplerFlushed = true;
            OSStatus status = convertIntoQueue(nullptr);
            if (status != noErr) return status;
        } else {
            break;
        }
    }
    return noErr;
}

OSStatus ExtAudioFileReader::read(UInt32* ioFrames, AudioBufferList* ioData) {
    if (!ioFrames || !ioData || ioData->mNumberBuffers < 1 || !ioData->mBuffers[0].mData)
        return paramErr;
    if (!mClient) return kExtAudioFileError_NonPCMClientFormat;
    if (!mResampler) {
        OSStatus status = prepareConversion();
        if (status != noErr) return status;
    }
    // A 4096-byte buffer with 4 bytes per frame fits 1024 frames. The third limit, 1048576 frames,
    // bounds the work of one call, so a caller wanting more must read again.
    UInt32 fit = ioData->mBuffers[0].mDataByteSize / mClient->bytesPerFrame();
    int wanted = static_cast<int>(std::min({*ioFrames, fit, UInt32(1) << 20}));
    OSStatus status = fill(wanted);
    if (status != noErr) return status;
    int frames = std::min(wanted, av_audio_fifo_size(mQueue.get()));
    std::size_t samples = static_cast<std::size_t>(frames) * mClient->channels;
    // fill has finished with this scratch buffer by now, so it can be reused to take frames out of
    // the queue.
    mNative.resize(samples * static_cast<std::size_t>(av_get_bytes_per_sample(mClient->format)));
    void* planes[] = {mNative.data()};
    if (frames > 0 && av_audio_fifo_read(mQueue.get(), planes, frames) < frames)
        return kAudioFileUnspecifiedError;
    wireFromNative(*mClient, mNative.data(), static_cast<std::uint8_t*>(ioData->mBuffers[0].mData),
                   samples);
    ioData->mBuffers[0].mDataByteSize = static_cast<UInt32>(frames) * mClient->bytesPerFrame();
    *ioFrames = static_cast<UInt32>(frames);
    mFramesDelivered += frames;
    return noErr;
}

// Delivered frames are counted at the client rate and scaled to the file's. With a 48000 Hz client
// and a 44100 Hz file, 96000 delivered frames give position 88200.
OSStatus ExtAudioFileReader::tell(SInt64* outFrames) {
    if (!outFrames) return paramErr;
    if (!mClient || mClient->rate == static_cast<int>(mFileFormat.mSampleRate)) {
        *outFrames = mFramesDelivered;
    } else {
        *outFrames = av_rescale(mFramesDelivered, static_cast<int64_t>(mFileFormat.mSampleRate),
                                mClient->rate);
    }
    return noErr;
}

}  // namespace extaudio
