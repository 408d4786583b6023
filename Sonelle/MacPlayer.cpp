/*
 * Plays one audio source through an AUGraph in which a file player feeds a stereo mixer and the
 * mixer feeds the default output. Open opens the source as an audio file and builds the graph.
 * Play schedules the file from mPauseSampleTime and starts the graph; Pause adds the frames played
 * to that field, and SetPlayTime overwrites it to seek. mState decides which of these calls are
 * accepted. Close takes down graph and file, while ReleaseDataSource gives up the source
 * separately.
 */
#include "MacPlayer.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "JNIHelpers.h"
#include "JavaCall.h"
#include "JniScoped.h"
#include "MethodTable.h"
#include "PendingException.h"
#include "ThreadDetach.h"
#include "src/RegionCompletion.h"
#include "src/callbacks.h"

namespace {

OSStatus logFailure(const char* step, OSStatus err) {
    char text[5];
    OSStatusToCStr(err, text);
    fprintf(stderr, "%s failed with err=%i errStr=%s\n", step, static_cast<int>(err), text);
    return err;
}

constexpr JavaMethod kHandleEndOfMedia{"handleEndOfMedia", "(ILjava/lang/String;)V"};

ComponentDescription describe(OSType type, OSType subType) {
    return ComponentDescription{type, subType, kAudioUnitManufacturer_Apple, 0, 0};
}

}  // namespace

MacPlayer::MacPlayer(JNIEnv* env, jobject proxy) : jref(env, proxy) {}

MacPlayer::~MacPlayer() {
    // A player whose Open failed still holds what it had built.
    if (mGraph || mAudioFile) Close();
}

// Returns 0, -2 when there is no source or it will not open, or else the platform's status. A
// later failure leaves file and graph as far as they were built, for Close or the destructor to
// release.
int MacPlayer::Open(std::unique_ptr<DataSource> source) {
    if (!source) return -2;
    // The source comes to have two owners, mDataSource and the audio file, and whichever lets go
    // last runs the deleter. The flag is shared with the deleter so that ReleaseDataSource can
    // still decide, long after Open, that the source's Close is called before the delete.
    auto closeAtEnd = std::make_shared<std::atomic<bool>>(false);
    mCloseSourceAtEnd = closeAtEnd;
    mDataSource = std::shared_ptr<DataSource>(source.release(), [closeAtEnd](DataSource* s) {
        if (closeAtEnd->load()) s->Close();
        delete s;
    });
    if (mDataSource->Open() != 0) {
        mDataSource.reset();
        return -2;
    }
    OSStatus err = AudioFileOpenWithCallbacks(mDataSource.get(), AudioFileReadCallback, nullptr,
                                              AudioFileSizeCallback, nullptr, 0, &mAudioFile);
    if (err) return logFailure("AudioFileOpenWithCallbacks(1)", err);
    // The file holds the source for as long as any reader holds the file.
    AudioFileSetReleaseProc(
        mAudioFile, [](void* share) { delete static_cast<std::shared_ptr<DataSource>*>(share); },
        new std::shared_ptr<DataSource>(mDataSource));
    UInt32 size = sizeof(mFileFormat);
    err = AudioFileGetProperty(mAudioFile, kAudioFilePropertyDataFormat, &size, &mFileFormat);
    if (err) return logFailure("AudioFileGetProperty", err);

    PrintAudioStreamBasicDescrInfo("player src format", mFileFormat);
    fprintf(stderr, "mFileFormat.mSampleRate=%.0f\n", mFileFormat.mSampleRate);
    fprintf(stderr, "mFileFormat.mFormatID=%i\n", static_cast<int>(mFileFormat.mFormatID));
    fprintf(stderr, "mFileFormat.mFormatFlags=%i\n", static_cast<int>(mFileFormat.mFormatFlags));
    fprintf(stderr, "mFileFormat.mBytesPerPacket=%i\n",
            static_cast<int>(mFileFormat.mBytesPerPacket));
    fprintf(stderr, "mFileFormat.mFramesPerPacket=%i\n",
            static_cast<int>(mFileFormat.mFramesPerPacket));
    fprintf(stderr, "mFileFormat.mBytesPerFrame=%i\n",
            static_cast<int>(mFileFormat.mBytesPerFrame));
    fprintf(stderr, "mFileFormat.mChannelsPerFrame=%i\n",
            static_cast<int>(mFileFormat.mChannelsPerFrame));
    fprintf(stderr, "mFileFormat.mBitsPerChannel=%i\n",
            static_cast<int>(mFileFormat.mBitsPerChannel));
    fprintf(stderr, "mFileFormat.mReserved=%i\n", static_cast<int>(mFileFormat.mReserved));

    mFilePlayerUnit = nullptr;
    err = MakeGraph();
    if (err) return logFailure("MakeSimpleGraph", err);
    mState = kReady;
    return 0;
}

// The steps depend on each other: nodes are mere descriptions until AUGraphOpen creates their
// units, and only then can AUGraphGetNodeInfo deliver them. The channel count is set before
// AUGraphInitialize, since an initialized unit does not take a new stream format.
int MacPlayer::MakeGraph() {
    fprintf(stderr, "MacPlayer::MakeGraph() - START\n");
    OSStatus err = NewAUGraph(&mGraph);
    if (err) return logFailure("NewAUGraph", err);

    AUNode outputNode, mixerNode, filePlayerNode;
    ComponentDescription output = describe(kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput);
    ComponentDescription mixer = describe(kAudioUnitType_Mixer, kAudioUnitSubType_StereoMixer);
    ComponentDescription player =
        describe(kAudioUnitType_Generator, kAudioUnitSubType_AudioFilePlayer);
    if ((err = AUGraphNewNode(mGraph, &output, &outputNode)) ||
        (err = AUGraphNewNode(mGraph, &mixer, &mixerNode)) ||
        (err = AUGraphNewNode(mGraph, &player, &filePlayerNode)))
        return logFailure("AUGraphNewNode", err);
    if ((err = AUGraphOpen(mGraph))) return logFailure("AUGraphOpen", err);
    if ((err = AUGraphGetNodeInfo(mGraph, outputNode, nullptr, &mOutputUnit)))
        return logFailure("AUGraphGetNodeInfo(1)", err);
    if ((err = AUGraphGetNodeInfo(mGraph, mixerNode, nullptr, &mMixerUnit)))
        return logFailure("AUGraphGetNodeInfo(2)", err);
    if ((err = AUGraphGetNodeInfo(mGraph, filePlayerNode, nullptr, &mFilePlayerUnit)))
        return logFailure("AUGraphGetNodeInfo(3)", err);

    err = SetNumberChannels(kAudioUnitScope_Output, 0, mFileFormat.mChannelsPerFrame,
                            mFilePlayerUnit);
    if (err) return logFailure("SetNumberChannels", err);
    // The unit has to know the file before PrepareFileAU can schedule a region of it.
    err = AudioUnitSetProperty(mFilePlayerUnit, kAudioUnitProperty_ScheduledFileIDs,
                               kAudioUnitScope_Global, 0, &mAudioFile, sizeof(mAudioFile));
    if (err) return logFailure("SetScheduleFile", err);
    // Each call names the source first and then the destination. The file player goes into mixer
    // input 0, the input whose volume SetVolume and GetVolume use.
    if ((err = AUGraphConnectNodeInput(mGraph, mixerNode, 0, outputNode, 0)) ||
        (err = AUGraphConnectNodeInput(mGraph, filePlayerNode, 0, mixerNode, 0)))
        return logFailure("AUGraphConnectNodeInput", err);
    if ((err = AUGraphInitialize(mGraph))) return logFailure("AUGraphInitialize", err);

    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fprintf(stderr, "MacPlayer::MakeGraph() - END\n");
    return 0;
}

// Gives a unit's stream 32-bit float PCM with the wanted channel count. The present format is read
// first, so the sample rate and the choice between interleaved and separate channels stay as they
// are.
OSStatus SetNumberChannels(AudioUnitScope scope, AudioUnitElement element, UInt32 channels,
                           AudioUnit unit) {
    AudioStreamBasicDescription format;
    UInt32 size = sizeof(format);
    OSStatus err =
        AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, scope, element, &format, &size);
    if (err) return err;
    bool interleaved = !(format.mFormatID == kAudioFormatLinearPCM &&
                         (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved));
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFramesPerPacket = 1;
    format.mBitsPerChannel = 32;
    format.mChannelsPerFrame = channels;
    // Interleaved frames hold all channels together, 8 bytes for stereo. Separate channels have a
    // buffer each and the sizes describe one buffer, so they stay at 4 bytes however many channels
    // there are.
    if (interleaved) {
        format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
        format.mBytesPerFrame = format.mBytesPerPacket = 4 * channels;
    } else {
        format.mFormatFlags =
            kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
        format.mBytesPerFrame = format.mBytesPerPacket = 4;
    }
    return AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, element, &format,
                                sizeof(format));
}

OSStatus MacPlayer::ReadPacketCount(UInt64& packets) {
    UInt32 size = sizeof(packets);
    return AudioFileGetProperty(mAudioFile, kAudioFilePropertyAudioDataPacketCount, &size,
                                &packets);
}

// Packets times frames per packet; where packets vary in length (FLAC, Vorbis, Opus:
// frames per packet 0) that product is 0, so the file's own frame count is taken.
OSStatus MacPlayer::FileFrames(UInt64 packets, UInt64& frames) {
    // 500 packets of 1024 frames give 512000 frames; for plain PCM, with one frame per packet, the
    // packet count is already the frame count.
    frames = packets * mFileFormat.mFramesPerPacket;
    if (mFileFormat.mFramesPerPacket != 0) return 0;
    AudioFilePacketTableInfo info{};
    UInt32 size = sizeof(info);
    OSStatus err =
        AudioFileGetProperty(mAudioFile, kAudioFilePropertyPacketTableInfo, &size, &info);
    if (err == 0) frames = static_cast<UInt64>(info.mNumberValidFrames);
    return err;
}

// Schedules the file on the player unit from frame inSampleTime on; nothing sounds until Play
// starts the graph. It has to run before every start, because the reset in Pause removes the
// region.
int MacPlayer::PrepareFileAU(double inSampleTime) {
    fprintf(stderr, "MacPlayer::PrepareFileAU() - START, inSampleTime=%.1f\n", inSampleTime);
    UInt64 packets = 0;
    OSStatus err = ReadPacketCount(packets);
    if (err) return logFailure("kAudioFilePropertyAudioDataPacketCount", err);
    UInt64 frames = 0;
    if ((err = FileFrames(packets, frames)))
        return logFailure("kAudioFilePropertyPacketTableInfo", err);

    ScheduledAudioFileRegion region{};
    // The time stamp counts from the start of playing, so 0 means at once; the place in the file
    // is mStartFrame. At 44100 Hz a start frame of 220500 begins five seconds in.
    region.mTimeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    region.mTimeStamp.mSampleTime = 0;
    region.mCompletionProc = ScheduledAudioFileRegionCompletionCallback;
    // The callback receives this player, which therefore has to exist for as long as the region is
    // scheduled.
    region.mCompletionProcUserData = this;
    region.mAudioFile = mAudioFile;
    region.mLoopCount = 0;
    region.mStartFrame = static_cast<SInt64>(inSampleTime);
    region.mFramesToPlay = static_cast<UInt32>(frames);
    err = AudioUnitSetProperty(mFilePlayerUnit, kAudioUnitProperty_ScheduledFileRegion,
                               kAudioUnitScope_Global, 0, &region, sizeof(region));
    if (err) return logFailure("kAudioUnitProperty_ScheduledFileRegion", err);

    // 0 asks for the unit's default amount to be read from the file in advance, so that the first
    // render finds data.
    UInt32 primeFrames = 0;
    err = AudioUnitSetProperty(mFilePlayerUnit, kAudioUnitProperty_ScheduledFilePrime,
                               kAudioUnitScope_Global, 0, &primeFrames, sizeof(primeFrames));
    if (err) return logFailure("kAudioUnitProperty_ScheduledFilePrime", err);

    AudioTimeStamp start{};
    start.mFlags = kAudioTimeStampSampleTimeValid;
    // -1 stands for the next render cycle instead of a moment on the output's clock.
    start.mSampleTime = -1.0;
    err = AudioUnitSetProperty(mFilePlayerUnit, kAudioUnitProperty_ScheduleStartTimeStamp,
                               kAudioUnitScope_Global, 0, &start, sizeof(start));
    if (err) return logFailure("kAudioUnitProperty_ScheduleStartTimeStamp", err);
    fprintf(stderr, "MacPlayer::PrepareFileAU() - END\n");
    return 0;
}

// Ready and paused take the same path, since mPauseSampleTime says where to begin in both. A call
// while playing changes nothing and returns 0; a closed player returns -1. The state changes only
// once the graph has started.
int MacPlayer::Play() {
    fprintf(stderr, "MacPlayer::Play() - START\n");
    int err = 0;
    if (mState == kReady || mState == kPaused) {
        if ((err = PrepareFileAU(mPauseSampleTime))) return logFailure("PrepareFileAU", err);
        if ((err = AUGraphStart(mGraph))) return logFailure("AUGraphStart", err);
        mState = kPlaying;
    } else if (mState == kClosed) {
        err = -1;
    }
    fprintf(stderr, "MacPlayer::Play() - END, err=%i\n", err);
    return err;
}

int MacPlayer::Pause() {
    fprintf(stderr, "MacPlayer::Pause() - START\n");
    int err = 0;
    if (mState == kPlaying) {
        AudioTimeStamp played{};
        UInt32 size = sizeof(played);
        // CurrentPlayTime counts from the last start, not from the beginning of the file, and has
        // to be read before the reset below.
        err = AudioUnitGetProperty(mFilePlayerUnit, kAudioUnitProperty_CurrentPlayTime,
                                   kAudioUnitScope_Global, 0, &played, &size);
        if (err) return logFailure("GetSamplesPlayed", err);
        // Started at frame 220500 and played for 88200 frames, the file now stands at 308700,
        // seven seconds in at 44100 Hz.
        mPauseSampleTime += played.mSampleTime;
        if ((err = AUGraphStop(mGraph))) return logFailure("AUGraphStop", err);
        // Drops the scheduled region. Without this the old region would still be on the unit when
        // Play schedules the next one.
        if ((err = AudioUnitReset(mFilePlayerUnit, kAudioUnitScope_Global, 0)))
            return logFailure("AudioUnitReset", err);
        mState = kPaused;
    } else if (mState != kPaused) {
        err = -1;
    }
    fprintf(stderr, "MacPlayer::Pause() - END, err=%i\n", err);
    return err;
}

int MacPlayer::SetPlayTime(int playTimeInMillis) {
    fprintf(stderr, "MacPlayer::SetPlayTime() - START, playTimeInMillis=%d\n", playTimeInMillis);
    int err = 0;
    if (mState == kClosed) {
        err = -1;
    } else {
        // A scheduled region keeps its start frame, so a seek while playing is a pause, a new
        // place and another Play. When ready or paused only the place changes, and the next Play
        // uses it.
        bool wasPlaying = mState == kPlaying;
        if (wasPlaying && (err = Pause())) return logFailure("Pause", err);
        // Comes after Pause, which adds to the same field. 1500 ms at 44100 Hz gives frame 66150.
        mPauseSampleTime = playTimeInMillis / 1000.0 * mFileFormat.mSampleRate;
        if (wasPlaying) err = Play();
    }
    fprintf(stderr, "MacPlayer::SetPlayTime() - END, mPauseSampleTime=%.1f\n", mPauseSampleTime);
    return err;
}

int MacPlayer::GetDuration(int& millis) {
    if (mState != kReady && mState != kPlaying && mState != kPaused) return -1;
    UInt64 packets = 0;
    OSStatus err = ReadPacketCount(packets);
    if (err) return logFailure("kAudioFilePropertyAudioDataPacketCount", err);
    UInt64 frames = 0;
    if ((err = FileFrames(packets, frames)))
        return logFailure("kAudioFilePropertyPacketTableInfo", err);
    // Multiplied before dividing, then cut to whole milliseconds: 441000 frames at 44100 Hz give
    // 441000000 / 44100 = 10000 ms.
    millis = static_cast<int>(static_cast<double>(frames * 1000) / mFileFormat.mSampleRate);
    return 0;
}

int MacPlayer::GetPlayTime(int& millis) {
    if (mState == kClosed) return -1;
    AudioTimeStamp played{};
    UInt32 size = sizeof(played);
    OSStatus err = AudioUnitGetProperty(mFilePlayerUnit, kAudioUnitProperty_CurrentPlayTime,
                                        kAudioUnitScope_Global, 0, &played, &size);
    // Frames since the last start plus the frame it began at: 88200 + 220500 at 44100 Hz is 7000
    // ms.
    millis =
        static_cast<int>((played.mSampleTime + mPauseSampleTime) * 1000 / mFileFormat.mSampleRate);
    return err;
}

// Counts from the last start only; unlike GetPlayTime it leaves mPauseSampleTime out.
int MacPlayer::GetSamplesPlayed(double& sampleTime) {
    if (mState != kReady && mState != kPlaying && mState != kPaused) return -1;
    AudioTimeStamp played{};
    UInt32 size = sizeof(played);
    OSStatus err = AudioUnitGetProperty(mFilePlayerUnit, kAudioUnitProperty_CurrentPlayTime,
                                        kAudioUnitScope_Global, 0, &played, &size);
    sampleTime = played.mSampleTime;
    return err;
}

// A volume outside 0 to 1 is moved to the nearer limit, 1.7 to 1, not refused.
int MacPlayer::SetVolume(float volume) {
    if (volume < 0) volume = 0;
    if (volume > 1) volume = 1;
    if (mState != kReady && mState != kPlaying && mState != kPaused) return -1;
    return AudioUnitSetParameter(mMixerUnit, kStereoMixerParam_Volume, kAudioUnitScope_Input, 0,
                                 volume, 0);
}

// Depends on the mixer unit and not on mState; Close sets the unit to null.
int MacPlayer::GetVolume(float& volume) {
    if (!mMixerUnit) return -1;
    return AudioUnitGetParameter(mMixerUnit, kStereoMixerParam_Volume, kAudioUnitScope_Input, 0,
                                 &volume);
}

// The graph goes before the file, because the file player unit reads from it. A failing step
// returns its status at once and leaves its handle and mState as they were, so a later call tries
// again with what is still held. With nothing held, Close succeeds.
int MacPlayer::Close() {
    fprintf(stderr, "MacPlayer::Close() - START\n");
    OSStatus err;
    if (mGraph) {
        if ((err = AUGraphStop(mGraph))) return logFailure("AUGraphStop", err);
        if ((err = AUGraphUninitialize(mGraph))) return logFailure("AUGraphUninitialize", err);
        if ((err = AUGraphClose(mGraph))) return logFailure("AUGraphClose", err);
        DisposeAUGraph(mGraph);
        mGraph = nullptr;
    }
    if (mAudioFile) {
        if ((err = AudioFileClose(mAudioFile))) return logFailure("AudioFileClose", err);
        mAudioFile = nullptr;
    }
    mFilePlayerUnit = mMixerUnit = mOutputUnit = nullptr;
    mPauseSampleTime = 0;
    mState = kClosed;
    fprintf(stderr, "MacPlayer::Close() - END\n");
    return 0;
}

void MacPlayer::ReleaseDataSource() {
    if (!mDataSource) return;
    // The flag comes first, because the reset may drop the last share and run the deleter at once.
    // If the audio file still has its share, the source is closed and deleted when the file lets
    // go.
    mCloseSourceAtEnd->store(true);
    mDataSource.reset();
}

// Returns 0 once the host's method has been called, even if it threw, and -1 when no call could be
// made: no proxy, no environment, no such method or no memory for the text.
int MacPlayer::NotifyEndOfMedia(OSStatus status, const char* text) {
    if (!jref) return -1;
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (attachment.status() != JNI_OK || !env) return -1;
    // This thread stays attached for the next notification, until it ends.
    attachment.keepAttached();
    // Only a thread attached here is detached at its end; one the JVM already knew is left as it
    // was.
    if (attachment.attachedHere()) DetachFromJvmAtThreadExit();
    // Looked up every time; a proxy without it is told nothing.
    jmethodID method = lookUpMethodOf(env, jref.get(), kHandleEndOfMedia);
    if (!method) return -1;
    // A null text reaches the host as a null string.
    LocalRef<jstring> message(env, text ? env->NewStringUTF(text) : nullptr);
    // No memory for the text: no call with that exception pending.
    if (clearPendingException(env)) return -1;
    // A platform thread: what the host throws is described and cleared.
    JavaCall(env).callVoid(jref.get(), method, static_cast<jint>(status), message.get());
    return 0;
}
