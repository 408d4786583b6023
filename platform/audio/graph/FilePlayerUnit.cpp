/*
 * Plays one region of one audio file into the buffers Render is given, and works out how much of
 * it has been heard. SetProperty takes the file, the region and the start time on the host's
 * thread; the file has to come first, since setting it drops the region and start time already
 * there. Schedule changes are made under the render lock, and Render moves the phase from Waiting
 * through Playing to Ended as it drains the FileReader. The end is posted to the
 * CompletionDispatcher, which calls Heard until the output's clock has passed that frame.
 */
#include "audio/graph/FilePlayerUnit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "audio/graph/Graph.h"
#include "audio/graph/OutputUnit.h"

namespace platform::audio {

namespace {

// Size of scratch_ in frames; RenderFrames splits longer requests, so 6000 frames are read as 4096
// and then 1904.
constexpr UInt32 kMaxFramesPerSlice = 4096;
constexpr UInt32 kDefaultPrimeFrames = 4096;
// A prime the unit chooses waits this long at most: a host stream that blocks must not
// hold up a start or a seek; the ring fills as the bytes come.
constexpr std::chrono::milliseconds kDefaultPrimePatience{50};

// Expects 32-bit floats. The offset is scaled by each buffer's own channel count: frame 100 is
// float 200 in an interleaved stereo buffer, but float 100 in a one-channel buffer.
void Silence(AudioBufferList& out, UInt32 at, UInt32 frames) {
    for (UInt32 b = 0; b < out.mNumberBuffers; ++b) {
        UInt32 channels = out.mBuffers[b].mNumberChannels;
        std::memset(static_cast<float*>(out.mBuffers[b].mData) + size_t(at) * channels, 0,
                    sizeof(float) * channels * frames);
    }
}

}  // namespace

FilePlayerUnit::FilePlayerUnit(const ComponentDescription& description) : Unit(description, 0, 1) {
    completion_ = std::make_unique<CompletionDispatcher>(
        [this](UInt64 run, double* frames) { return Heard(run, frames); });
}

// The dispatcher goes first because its thread calls Heard on this object. Its destructor either
// joins that thread or, with a callback in flight, detaches it, and the thread then ends without
// asking the clock again.
FilePlayerUnit::~FilePlayerUnit() {
    completion_.reset();
    reader_.reset();
}

// The mutex is held through the call, so Uninitialize cannot clear the clock halfway. With no
// clock the answer is false, which makes the dispatcher give up on the posted end.
bool FilePlayerUnit::Heard(UInt64 run, double* frames) {
    std::lock_guard lock(clockMutex_);
    OutputUnit* clock = clock_.load();
    return clock && clock->FramesPlayed(run, frames);
}

UInt64 FilePlayerUnit::CurrentRun() const {
    OutputUnit* clock = clock_.load();
    return clock ? clock->CurrentRun() : 0;
}

OSStatus FilePlayerUnit::Initialize() {
    // Allocated here so that Render does not have to. Samples are interleaved, so stereo takes
    // 4096 * 2 = 8192 floats.
    scratch_.assign(
        size_t(kMaxFramesPerSlice) * Format(kAudioUnitScope_Output, 0).mChannelsPerFrame, 0.0f);
    {
        std::lock_guard lock(clockMutex_);
        clock_ = graph_ ? graph_->Output() : nullptr;
    }
    return Unit::Initialize();
}

void FilePlayerUnit::Uninitialize() {
    DropSchedule();
    {
        // Waits for a Heard call in progress, so the completion thread is done with the output
        // once the pointer is cleared.
        std::lock_guard lock(clockMutex_);
        clock_ = nullptr;
    }
    Unit::Uninitialize();
}

OSStatus FilePlayerUnit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* data, UInt32* size) {
    if (id == kAudioUnitProperty_CurrentPlayTime) {
        AudioTimeStamp time{};
        time.mSampleTime = PlayTime();
        time.mFlags = kAudioTimeStampSampleTimeValid;
        return CopyOut(time, data, size);
    }
    if (id == kAudioUnitProperty_ScheduledFileIDs) {
        if (!size) return kAudioUnitErr_InvalidPropertyValue;
        // Having no file is reported as an empty list, not as an error.
        if (!file_) {
            *size = 0;
            return noErr;
        }
        return CopyOut(file_, data, size);
    }
    return Unit::GetProperty(id, scope, element, data, size);
}

OSStatus FilePlayerUnit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* data, UInt32 size) {
    switch (id) {
        case kAudioUnitProperty_ScheduledFileIDs:
            return SetFiles(data, size);
        case kAudioUnitProperty_ScheduledFileRegion:
            return SetRegion(data, size);
        case kAudioUnitProperty_ScheduleStartTimeStamp:
            return SetStart(data, size);
        case kAudioUnitProperty_ScheduledFilePrime:
            return Prime(data, size);
        case kAudioUnitProperty_CurrentPlayTime:
            return kAudioUnitErr_PropertyNotWritable;
        case kAudioUnitProperty_StreamFormat: {
            AudioStreamBasicDescription format;
            if (!CopyIn(data, size, &format)) return kAudioUnitErr_InvalidPropertyValue;
            // Nothing is resampled: the output runs at the file's rate.
            if (file_ && format.mSampleRate != fileFormat_.mSampleRate)
                return kAudioUnitErr_FormatNotSupported;
            return Unit::SetProperty(id, scope, element, data, size);
        }
        default:
            return Unit::SetProperty(id, scope, element, data, size);
    }
}

// One file at most; its sample rate becomes the output's.
OSStatus FilePlayerUnit::SetFiles(const void* data, UInt32 size) {
    // Size 0 clears the file; otherwise exactly one ID must be given.
    if (size % sizeof(AudioFileID) != 0 || size > sizeof(AudioFileID) || (size && !data))
        return kAudioUnitErr_InvalidPropertyValue;
    AudioFileID file = size ? *static_cast<const AudioFileID*>(data) : nullptr;
    AudioStreamBasicDescription format{};
    if (file) {
        UInt32 formatSize = sizeof(format);
        if (OSStatus status =
                AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &formatSize, &format))
            return status;
        if (format.mSampleRate <= 0 || format.mChannelsPerFrame == 0 ||
            format.mChannelsPerFrame > 8)
            return kAudioUnitErr_FormatNotSupported;
        if (initialized_ && format.mSampleRate != Format(kAudioUnitScope_Output, 0).mSampleRate)
            return kAudioUnitErr_FormatNotSupported;
    }
    // Comes after the checks, so a refused file leaves the current schedule playing. The unit
    // takes no hold on the new file itself; a FileReader retains it once a region is set.
    DropSchedule();
    file_ = file;
    fileFormat_ = format;
    // Only the rate is adopted. The channel count stays as the host set it, and SetRegion refuses
    // a region if it differs from the file's.
    if (file) FormatSlot(kAudioUnitScope_Output, 0)->mSampleRate = format.mSampleRate;
    return noErr;
}

OSStatus FilePlayerUnit::SetRegion(const void* data, UInt32 size) {
    ScheduledAudioFileRegion region;
    if (!CopyIn(data, size, &region)) return kAudioUnitErr_InvalidPropertyValue;
    if (!file_ || region.mAudioFile != file_) return kAudioUnitErr_InvalidFile;
    if (region.mLoopCount != 0 || region.mStartFrame < 0) return kAudioUnitErr_InvalidPropertyValue;
    // Deliver copies channels one to one and cannot mix up or down.
    if (Format(kAudioUnitScope_Output, 0).mChannelsPerFrame != fileFormat_.mChannelsPerFrame)
        return kAudioUnitErr_FormatNotSupported;
    // Built before the lock is taken, to keep the allocation and thread start out of it. Decoding
    // begins at once, so the ring fills while the region waits for its start time.
    auto reader = std::make_unique<FileReader>(
        FileReader::Region{file_, fileFormat_, region.mStartFrame, region.mFramesToPlay});
    std::unique_ptr<FileReader> old;
    {
        // This player keeps one region: a new one replaces what was scheduled.
        RenderLock lock(graph_);
        old = std::exchange(reader_, std::move(reader));
        // An end posted for the replaced region carries the old number, so the dispatcher drops
        // it.
        ++generation_;
        // startSet_ is left alone: a start time given earlier still holds, and if it has passed,
        // the new region begins at the next Render.
        phase_ = Phase::Waiting;
        base_ = 0;
        anchored_ = false;
        // Done before the render lock is released, because the dispatcher drops an end whose
        // generation it has not been told of.
        completion_->Schedule(generation_, region, fileFormat_.mSampleRate);
    }
    old.reset();  // joins its thread outside the lock
    if (graph_) graph_->ResumeOutput();
    return noErr;
}

OSStatus FilePlayerUnit::SetStart(const void* data, UInt32 size) {
    AudioTimeStamp start;
    if (!CopyIn(data, size, &start)) return kAudioUnitErr_InvalidPropertyValue;
    if (!(start.mFlags & kAudioTimeStampSampleTimeValid)) return kAudioUnitErr_InvalidPropertyValue;
    {
        RenderLock lock(graph_);
        start_ = start;
        startSet_ = true;
    }
    if (graph_) graph_->ResumeOutput();
    return noErr;
}

OSStatus FilePlayerUnit::Prime(const void* data, UInt32 size) {
    UInt32 frames;
    if (!CopyIn(data, size, &frames)) return kAudioUnitErr_InvalidPropertyValue;
    if (!reader_) return kAudioUnitErr_CannotDoInCurrentContext;
    // A count given by the host may wait up to an hour, while zero means the unit's default and
    // its short patience. The reader caps the count at the ring's capacity and returns early once
    // decoding has finished. The result is noErr even if time ran out first.
    if (frames)
        reader_->Prime(frames, std::chrono::hours(1));
    else
        reader_->Prime(kDefaultPrimeFrames, kDefaultPrimePatience);
    return noErr;
}

OSStatus FilePlayerUnit::Reset(AudioUnitScope, AudioUnitElement) {
    DropSchedule();
    return noErr;
}

void FilePlayerUnit::DropSchedule() {
    // Declared outside the block so that the reader, whose destructor may join a thread, is
    // destroyed after the render lock is released.
    std::unique_ptr<FileReader> old;
    {
        RenderLock lock(graph_);
        old = std::move(reader_);
        ++generation_;
        phase_ = Phase::Idle;
        startSet_ = false;
        base_ = 0;
        anchored_ = false;
        rendered_ = 0;
        silence_ = 0;
        // Sets the dispatcher's generation to 0, which no region has because SetRegion increments
        // before scheduling. An end posted but not yet heard gets no callback.
        completion_->Cancel();
    }
}

// Frames of this region heard: earlier runs, plus this run's frames the clock has
// passed, less the gaps where the ring ran dry, never more than were rendered.
double FilePlayerUnit::PlayTime() {
    double base = base_.load();
    OutputUnit* clock = clock_.load();
    if (!anchored_.load() || !clock) return base;
    double heard = 0;
    if (!clock->FramesPlayed(anchorRun_.load(), &heard)) return base;
    // With the anchor at 1000, 5000 frames heard and 500 of silence, 3500 have played. If only
    // 3000 were rendered, the clamp gives 3000; before the anchor is reached it gives 0.
    double played = heard - anchor_.load() - double(silence_.load());
    return base + std::clamp(played, 0.0, double(rendered_.load()));
}

void FilePlayerUnit::GraphWillStop() {
    RenderLock lock(graph_);
    // PlayTime already includes base_, so this assigns rather than adds. It must run before the
    // fields below are cleared, as it reads them. The phase is kept, and the next Render anchors
    // the region to the new run.
    base_ = PlayTime();
    anchored_ = false;
    rendered_ = 0;
    silence_ = 0;
}

// Render lock held. Nothing more will be heard of this run: the region ends now, with
// the output's status, at what was heard.
void FilePlayerUnit::OutputLost(OSStatus status) {
    if (!reader_ || phase_ == Phase::Idle || phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    // A region that was still waiting has no run yet, and PostEnd needs one the clock can answer
    // for.
    if (!anchored_.load(std::memory_order_relaxed)) {
        anchorRun_ = CurrentRun();
        anchor_ = 0;
        anchored_ = true;
    }
    // End frame 0 is reached by any count from zero up, so the callback is due as soon as the
    // clock answers for this run.
    completion_->PostEnd(generation_, anchorRun_, 0, status);
}

bool FilePlayerUnit::StartsWithin(const AudioTimeStamp& time, UInt32 frames, UInt32* offset) const {
    double start = start_.mSampleTime;
    // A negative or past start means now. For a slice of 512 frames at 1000, a start of 1200 gives
    // offset 200, while 1512 belongs to the next slice.
    if (start < 0 || start <= time.mSampleTime) {
        *offset = 0;
        return true;
    }
    if (start >= time.mSampleTime + frames) return false;
    *offset = UInt32(start - time.mSampleTime);
    return true;
}

OSStatus FilePlayerUnit::Render(const AudioTimeStamp& time, UInt32 frames, AudioBufferList& out,
                                bool* ended) {
    *ended = false;
    UInt32 offset = 0;
    if (!reader_ || phase_ == Phase::Idle) {
        Silence(out, 0, frames);
        *ended = true;
        return noErr;
    }
    if (phase_ == Phase::Waiting) {
        if (!startSet_ || !StartsWithin(time, frames, &offset)) {
            // Still waiting, so ended stays false, unlike the idle case above.
            Silence(out, 0, frames);
            return noErr;
        }
        Silence(out, 0, offset);
        phase_ = Phase::Playing;
    }
    if (phase_ == Phase::Ended) {
        Silence(out, 0, frames);
        *ended = true;
        // A run that began after the end was posted but before it was heard: the end
        // is now.
        if (!anchored_.load(std::memory_order_relaxed)) {
            anchored_ = true;
            anchorRun_ = CurrentRun();
            anchor_ = time.mSampleTime;
            // The dispatcher abandons a post whose run is over, so the end is posted again under
            // the new run. If the callback was already made, its check of the delivered generation
            // discards this one.
            completion_->PostEnd(generation_, anchorRun_, time.mSampleTime, reader_->Status());
        }
        return noErr;
    }
    if (!anchored_.load(std::memory_order_relaxed)) {
        anchorRun_ = CurrentRun();
        anchor_ = time.mSampleTime + offset;
        // Set last, so that PlayTime, on seeing it, finds the run and anchor written just above.
        anchored_ = true;
    }
    RenderFrames(time, offset, frames - offset, out);
    *ended = phase_ == Phase::Ended;
    return noErr;
}

void FilePlayerUnit::RenderFrames(const AudioTimeStamp& time, UInt32 offset, UInt32 frames,
                                  AudioBufferList& out) {
    for (UInt32 done = 0; done < frames;) {
        UInt32 want = std::min(frames - done, kMaxFramesPerSlice);
        UInt32 got = static_cast<UInt32>(reader_->Read(scratch_.data(), want));
        Deliver(scratch_.data(), offset + done, got, out);
        // Counts only frames taken from the ring, not silence, as this is the upper limit in
        // PlayTime.
        rendered_.fetch_add(got, std::memory_order_relaxed);
        if (got < want) {
            Silence(out, offset + done + got, frames - done - got);
            // Finished is asked before Buffered because the reader finishes only after its last
            // write. The other way round, a final write between the two calls could be cut off. A
            // region that exactly fills a slice ends in a later Render, which reads 0 frames and
            // posts that slice's first frame as the end.
            if (reader_->Finished() && reader_->Buffered() == 0) {
                phase_ = Phase::Ended;
                completion_->PostEnd(generation_, anchorRun_,
                                     time.mSampleTime + offset + done + got, reader_->Status());
            } else {
                // The ring ran dry in mid-region. If 100 of 512 frames came, the other 412 are
                // silence, which PlayTime subtracts.
                silence_.fetch_add(frames - done - got, std::memory_order_relaxed);
            }
            return;
        }
        done += got;
    }
}

void FilePlayerUnit::Deliver(const float* samples, UInt32 at, UInt32 frames,
                             AudioBufferList& out) const {
    if (out.mNumberBuffers == 1) {
        const UInt32 channels = out.mBuffers[0].mNumberChannels;
        std::memcpy(static_cast<float*>(out.mBuffers[0].mData) + size_t(at) * channels, samples,
                    sizeof(float) * channels * frames);
        return;
    }
    // One buffer per channel, so the buffer count must equal the channel count of the interleaved
    // samples. In stereo, frame 3 of channel 1 is sample 3 * 2 + 1 = 7.
    const UInt32 channels = out.mNumberBuffers;
    for (UInt32 c = 0; c < channels; ++c) {
        float* dest = static_cast<float*>(out.mBuffers[c].mData) + at;
        for (UInt32 f = 0; f < frames; ++f) dest[f] = samples[size_t(f) * channels + c];
    }
}

}  // namespace platform::audio
