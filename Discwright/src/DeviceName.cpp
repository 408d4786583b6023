/*
 * Joins both names, so "Acme" and "CD1" give "Acme CD1"; without a product the trailing space
 * stays.
 */
#include "DeviceName.h"

#include "disc/Keys.h"

using namespace platform::disc;

std::optional<platform::String> deviceName(const platform::Dictionary& info) {
    std::optional<platform::String> name = info.string(DRDeviceVendorNameKey);
    if (!name) return name;
    *name += u' ';
    *name += info.string(DRDeviceProductNameKey).value_or(platform::String());
    return name;
}
