// JNI exports of com.vmq.melotrax.pc.player.MacPlayerProxy; the handle is the player's
// address, 0 for none. Each export holds a share of the player and its lock for the
// call; a handle already released does nothing, as 0 does.
#include <jni.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "Handles.h"
#include "JNIHelpers.h"
#include "JavaDataSource.h"
#include "MacPlayer.h"

namespace {

// The player and its lock, held for one export.
struct Held {
    // Members are destroyed in reverse order, so the lock is released before the share is dropped.
    // Were they swapped, the last share could destroy the player, and the mutex inside it, while
    // the lock still held that mutex.
    std::shared_ptr<MacPlayer> player;
    std::unique_lock<std::mutex> lock;
    explicit operator bool() const { return player != nullptr; }
    MacPlayer* operator->() const { return player.get(); }
};

// Waits for the player's turn and hands back share and lock together; an empty share gives an
// empty Held, which tests false. The mutex isn't recursive, so a thread inside one export must not
// enter another one for the same player.
Held hold(std::shared_ptr<MacPlayer> player) {
    if (!player) return {};
    auto lock = player->Lock();
    return {std::move(player), std::move(lock)};
}

// Takes the share first and waits for the lock second, so a dealloc during the wait can't free the
// player. The export may then get its turn on a player already closed, and the player's methods
// must cope with that.
Held hold(jlong handle) {
    return hold(Handles<MacPlayer>::find(handle));
}

// Turns a nonzero code into a Java exception. The format must hold exactly one int conversion, and
// a message over 127 characters is cut. Native code runs on after the throw, so callers should do
// no more than return.
void throwIfFailed(JNIEnv* env, const char* format, int err) {
    if (err == 0) return;
    char message[128];
    snprintf(message, sizeof(message), format, err);
    throwException(env, message);
}

}  // namespace

extern "C" {

// Registers the player only after Open succeeds, so a handle always starts out naming an opened
// player. On failure the host gets 0 and no exception is raised here, so it has to check for 0.
JNIEXPORT jlong JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_createPlayer(
    JNIEnv* env, jobject self, jobject dataSource) {
    auto source = std::make_unique<JavaDataSource>(env, dataSource);
    auto player = std::make_unique<MacPlayer>(env, self);
    // On failure the player releases the source with itself, once.
    if (player->Open(std::move(source)) != 0) return 0;
    return Handles<MacPlayer>::add(std::move(player));
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_play(JNIEnv* env, jobject,
                                                                           jlong handle) {
    // The Held declared in the condition lives to the end of the if statement, so the lock covers
    // both the call and the throwing of its error.
    if (Held player = hold(handle))
        throwIfFailed(env, "MacPlayerProxy_play failed with err=%i", player->Play());
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_pause(JNIEnv* env, jobject,
                                                                            jlong handle) {
    if (Held player = hold(handle))
        throwIfFailed(env, "MacPlayerProxy_pause failed with err=%i", player->Pause());
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_getDuration(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle) {
    Held player = hold(handle);
    // A dead handle reads as 0 without an exception; a failing call throws as well.
    if (!player) return 0;
    int millis = 0;
    throwIfFailed(env, "MacPlayerProxy_getDuration failed with err=%i",
                  player->GetDuration(millis));
    return millis;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_setPlayTime(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle,
                                                                                  jint millis) {
    if (Held player = hold(handle))
        throwIfFailed(env, "MacPlayerProxy_setPlayTime failed with err=%i",
                      player->SetPlayTime(millis));
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_getPlayTime(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle) {
    Held player = hold(handle);
    if (!player) return 0;
    int millis = 0;
    throwIfFailed(env, "MacPlayerProxy_getPlayTime failed with err=%i",
                  player->GetPlayTime(millis));
    return millis;
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_doSetVolume(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle,
                                                                                  jint percent) {
    // The cast comes before the division: in integers 53 / 100 would be 0, here it is 0.53.
    // Nothing is clamped, so 150 goes on as 1.5.
    if (Held player = hold(handle))
        throwIfFailed(env, "MacPlayerProxy_doSetVolume failed with err=%i",
                      player->SetVolume(static_cast<float>(percent) / 100.0f));
}

JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_doGetVolume(JNIEnv* env,
                                                                                  jobject,
                                                                                  jlong handle) {
    Held player = hold(handle);
    if (!player) return 0;
    float volume = 0;
    throwIfFailed(env, "MacPlayerProxy_doGetVolume failed with err=%i", player->GetVolume(volume));
    // Rounded: truncating would give 52 back for 53 (0.53f * 100 is just below 53).
    return static_cast<jint>(std::lround(volume * 100.0f));
}

JNIEXPORT void JNICALL Java_com_vmq_melotrax_pc_player_MacPlayerProxy_dealloc(JNIEnv*, jobject,
                                                                              jlong handle) {
    // The handle is dead from here; an export in flight or the end-of-media call may
    // still hold a share, and the player goes with the last of them.
    Held player = hold(Handles<MacPlayer>::release(handle));
    if (!player) return;
    // The result is dropped, so the source is released whether or not closing succeeded, and
    // dealloc throws nothing for it. Both calls run under the lock, after any export that held it
    // has finished.
    player->Close();
    player->ReleaseDataSource();
}

}  // extern "C"
