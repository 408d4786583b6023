/*
 * Compares a device's media state string with the disc framework's keys and returns a small
 * integer; an absent state is answered first, because reading an empty optional is undefined.
 */
#include "MediaStateCodes.h"

#include "disc/Keys.h"

using namespace platform::disc;

int mediaPresenceCode(const std::optional<platform::String>& state) {
    if (!state) return 0;
    if (*state == DRDeviceMediaStateMediaPresent) return 0;
    if (*state == DRDeviceMediaStateNone) return 1;
    return -1;
}

int deviceStateCode(const std::optional<platform::String>& state) {
    if (!state) return 0;
    if (*state == DRDeviceMediaStateInTransition) return 0;
    if (*state == DRDeviceMediaStateMediaPresent) return 1;
    if (*state == DRDeviceMediaStateNone) return 2;
    return 0;
}
