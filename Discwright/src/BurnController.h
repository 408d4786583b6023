#pragma once
// Stands between one burn job and the Java burn controller: asks it for the tracks, builds
// the layout with a producer per track, turns delivered bytes into percentages and forwards
// progress, the outcome and the cancel question.
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "GlobalRef.h"
#include "MethodTable.h"
#include "disc/Track.h"
#include "foundation/Types.h"

// First argument of the Java handleError: how the burn ended.
enum BurnOutcome : int {
    kBurnDone = 0,
    kBurnCancelled = 2,  // aborted on the Java side's cancel, then reported done
    kBurnLayoutFailed = 4,
    kBurnFailed = 5,  // with the platform's error text
};

// First argument of the Java handleProgress.
enum BurnProgress : int {
    kProgressTrackData = 1,       // a producer delivered a buffer
    kProgressClosingSession = 2,  // the session is being closed or the burn finished
};

class BurnController : public std::enable_shared_from_this<BurnController> {
public:
    // Nothing when either argument is null or the global reference cannot be made.
    static std::shared_ptr<BurnController> initWithBurnController(jobject controller, JNIEnv* env);
    explicit BurnController(GlobalRef globalRef) : burnCtrlGlobalRef(std::move(globalRef)) {}
    BurnController(const BurnController&) = delete;
    BurnController& operator=(const BurnController&) = delete;

    std::optional<int> trackCount();
    // A local reference as the Java side gave it, or null.
    jobject dataSourceForIndex(int index);
    std::optional<std::int64_t> trackLengthInBytesForIndex(int index);
    // The layout in burn-list order, or nothing when it could not be built.
    std::optional<std::vector<platform::disc::TrackRef>> trackArray();

    void handleTrackProgressForIndex(int trackIndex, std::uint32_t bytesWritten,
                                     std::uint32_t trackLenInBytes);
    void handleProgressWithStatus(int status, int trackIndex, int percentTrack, int percentTotal);
    void handleTrackErrorForStatus(int status, int error,
                                   const std::optional<platform::String>& errorStr);
    bool wasCancelled();

private:
    // The Java controller's method, looked up anew for each call; 0 (the contract reported
    // broken) when it lacks it.
    jmethodID method(JNIEnv* env, const JavaMethod& wanted, const char* contractName,
                     std::source_location where = std::source_location::current());

    GlobalRef burnCtrlGlobalRef;
    std::int64_t trackBytesWritten = 0;
    std::int64_t totalBytesWritten = 0;
    std::int64_t totalBytesToWrite = 0;
    int currentTrackIndex = 0;
    std::atomic<bool> cancelled{false};  // the Java side's last answer; read on the burn thread

    // Set while the layout is built when the Java side lacks a required method or one of
    // its calls threw: the layout fails instead of burning a wrong track list.
    bool layoutFailed = false;
    bool progressContractReported = false;
};
