// Export of com.vmq.melotrax.pc.io.discwright.MacBurnJob: one audio CD burn, start to end,
// on the calling Java thread.
#include <jni.h>

#include <chrono>
#include <thread>

#include "BurnController.h"
#include "DeviceHandle.h"
#include "disc/Burn.h"
#include "disc/Keys.h"
#include "log/SystemLog.h"

using namespace platform::disc;
using platform::Dictionary;
using platform::String;
using platform::Value;

namespace {

// Also bounds how late a cancel is noticed: up to about two seconds after the user asks for it.
constexpr auto kPollInterval = std::chrono::duration<double>(2.0);

Dictionary burnProperties(double speed, bool underrunProtection, bool testWrite) {
    Dictionary properties;
    properties.set(DRBurnUnderrunProtectionKey, Value::boolean(underrunProtection));
    properties.set(DRBurnRequestedSpeedKey, Value::real(speed));
    properties.set(DRBurnTestingKey, Value::boolean(testWrite));
    properties.set(DRBurnVerifyDiscKey, Value::boolean(false));
    return properties;
}

// No text is a valid result: the burn still counts as failed, and Java gets null for the text.
std::optional<String> errorTextOf(const Dictionary& status) {
    const Dictionary* error = status.dictionary(DRErrorStatusKey);
    return error ? error->string(DRErrorStatusErrorStringKey) : std::nullopt;
}

// Starts out as a success, so only a failure or a cancel has to change it.
struct Outcome {
    int status = kBurnDone;
    std::optional<String> errorText;
};

// Polls until the burn is done or failed, asking about a cancel once per poll.
Outcome pollUntilEnded(Burn& burn, BurnController& controller) {
    Outcome outcome;
    for (;;) {
        Dictionary status = burn.status();
        std::optional<String> state = status.string(DRStatusStateKey);
        NSLog("state=%@", state);
        // The end states are tested before the cancel question, so a burn that is already over is
        // not aborted.
        if (state == DRStatusStateDone) break;
        if (state == DRStatusStateFailed) {
            outcome.errorText = errorTextOf(status);
            NSLog("errStr=%@", outcome.errorText);
            outcome.status = kBurnFailed;
            break;
        }
        // Sent again on each poll while the state lasts, with zeros because no track is being
        // written.
        if (state == DRStatusStateSessionClose || state == DRStatusStateFinishing) {
            controller.handleProgressWithStatus(kProgressClosingSession, 0, 0, 0);
        }
        if (controller.wasCancelled()) {
            NSLog("aborting... cancelled by user");
            // The loop goes on after an abort, since the recorder still needs time to stop. If the
            // burn then reports done, the cancelled status stands; if it reports failed, the
            // failure replaces it.
            burn.abort();
            outcome.status = kBurnCancelled;
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + kPollInterval);
    }
    return outcome;
}

}  // namespace

// Returns -1 only when no layout could be built. A burn that failed or was cancelled still returns
// 0, and Java learns of it through handleError alone.
extern "C" JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_MacBurnJob_xy1(
    JNIEnv* env, jobject, jobject burnController, jlong device, jdouble speed,
    jboolean underrunProtection, jboolean testWrite) {
    std::shared_ptr<Burn> burn = Burn::burnForDevice(sharedDeviceOf(device));
    burn->setProperties(burnProperties(speed, underrunProtection, testWrite));
    NSLog("dict=%@", burn->properties());

    std::shared_ptr<BurnController> controller =
        BurnController::initWithBurnController(burnController, env);
    std::optional<std::vector<TrackRef>> tracks;
    if (controller) tracks = controller->trackArray();
    if (!tracks) {
        NSLog("*** ERROR *** burnCtrl trackArray failed");
        // Without a controller there is nobody to tell, and the return value is the only sign.
        if (controller) controller->handleTrackErrorForStatus(kBurnLayoutFailed, 0, std::nullopt);
        return -1;
    }

    burn->writeLayout(*tracks);
    NSLog("starting burn...");
    Outcome outcome = pollUntilEnded(*burn, *controller);
    // Sent once after the polling has ended, so it is the last call this job makes to the Java
    // controller itself.
    controller->handleTrackErrorForStatus(outcome.status, 0, outcome.errorText);
    NSLog("burn complete...");
    // The recorder's thread ends first; then the tracks free their producers, which
    // release the controller and with it the global reference to the Java controller.
    burn.reset();
    tracks.reset();
    controller.reset();
    return 0;
}
