#pragma once
// Plays one audio file read through a DataSource on a three-unit graph: file player,
// stereo mixer, default output. Driven by the MacPlayerProxy exports on the host's
// threads; the end of media comes back on a platform thread.
#include <jni.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "DataSource.h"
#include "GlobalRef.h"
#include "audio/AUGraph.h"

class MacPlayer {
public:
    enum State { kReady = 0, kPlaying = 1, kPaused = 2, kClosed = 3 };

    MacPlayer(JNIEnv* env, jobject proxy);
    ~MacPlayer();
    MacPlayer(const MacPlayer&) = delete;
    MacPlayer& operator=(const MacPlayer&) = delete;

    // Takes the source; a source that fails to open is released at once.
    int Open(std::unique_ptr<DataSource> source);
    int Play();
    int Pause();
    int SetPlayTime(int playTimeInMillis);
    int GetDuration(int& millis);
    int GetPlayTime(int& millis);
    int GetSamplesPlayed(double& sampleTime);
    int SetVolume(float volume);
    int GetVolume(float& volume);
    int Close();
    int NotifyEndOfMedia(OSStatus status, const char* text);

    // Closes the host's stream and releases the source with its global reference, once
    // no reading thread uses it any more (at once, unless one is inside a host read).
    void ReleaseDataSource();

    // Exports on one player take turns; the end-of-media call never takes it.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mMutex); }

private:
    int MakeGraph();
    int PrepareFileAU(double inSampleTime);
    OSStatus ReadPacketCount(UInt64& packets);
    OSStatus FileFrames(UInt64 packets, UInt64& frames);

    // Shared with the audio file, which keeps it for a reading thread still inside a read.
    std::shared_ptr<DataSource> mDataSource;
    std::shared_ptr<std::atomic<bool>> mCloseSourceAtEnd;
    AUGraph mGraph = nullptr;
    AudioUnit mFilePlayerUnit = nullptr;
    AudioUnit mMixerUnit = nullptr;
    AudioUnit mOutputUnit = nullptr;
    AudioFileID mAudioFile = nullptr;
    AudioStreamBasicDescription mFileFormat{};
    double mPauseSampleTime = 0;
    int mState = kClosed;
    GlobalRef jref;  // the proxy, called back at the end of media
    std::mutex mMutex;
};

// Sets the unit's format for the scope and element to float linear PCM with this many
// channels, keeping its sample rate and its interleaving.
OSStatus SetNumberChannels(AudioUnitScope scope, AudioUnitElement element, UInt32 channels,
                           AudioUnit unit);
