/*
 * Maps each handle, which is the player's address, to a shared_ptr, with one mutex guarding the
 * map. Registering moves the player in, finding copies the share out, and unregistering passes the
 * map's share to the caller. A player thus lives until the last share taken is dropped.
 */
#include "src/PlayerRegistry.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "MacPlayer.h"

namespace {

std::mutex registryMutex;

std::unordered_map<jlong, std::shared_ptr<MacPlayer>>& players() {
    static std::unordered_map<jlong, std::shared_ptr<MacPlayer>> map;
    return map;
}

}  // namespace

jlong HandleOf(const MacPlayer* player) {
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(player));
}

jlong RegisterPlayer(std::unique_ptr<MacPlayer> player) {
    // Read before the move below, which leaves the unique_ptr null.
    jlong handle = HandleOf(player.get());
    std::lock_guard lock(registryMutex);
    players()[handle] = std::move(player);
    return handle;
}

std::shared_ptr<MacPlayer> FindPlayer(jlong handle) {
    if (handle == 0) return nullptr;
    std::lock_guard lock(registryMutex);
    auto found = players().find(handle);
    return found == players().end() ? nullptr : found->second;
}

std::shared_ptr<MacPlayer> UnregisterPlayer(jlong handle) {
    if (handle == 0) return nullptr;
    std::lock_guard lock(registryMutex);
    auto found = players().find(handle);
    if (found == players().end()) return nullptr;
    // Moved out before the erase, so that a last share destroys the player in the caller and not
    // under registryMutex.
    std::shared_ptr<MacPlayer> player = std::move(found->second);
    players().erase(found);
    return player;
}
