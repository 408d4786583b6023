#pragma once
// The players the host holds handles to. An export takes a share of its player for the
// length of the call, so a dealloc on another thread never frees it under that export;
// the end-of-media call does the same, so dealloc never has to wait for it.
#include <jni.h>

#include <memory>

class MacPlayer;

// The handle is the player's address.
jlong RegisterPlayer(std::unique_ptr<MacPlayer> player);
// Empty for 0, for a handle never registered and for one already released.
std::shared_ptr<MacPlayer> FindPlayer(jlong handle);
// Forgets the handle and hands back the registry's share.
std::shared_ptr<MacPlayer> UnregisterPlayer(jlong handle);

jlong HandleOf(const MacPlayer* player);
