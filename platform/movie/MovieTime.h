#pragma once
// Movie times: a value in units of a time scale, or indefinite (a live stream's
// duration, a time not known yet).
#include <cstdint>

namespace platform::movie {

inline constexpr std::int32_t kQTTimeIsIndefinite = 1;

struct QTTime {
    std::int64_t timeValue = 0;
    std::int32_t timeScale = 1;
    std::int32_t flags = 0;
};

// Nanosecond time scale, enough for GStreamer's clock without rounding.
QTTime QTMakeTimeWithTimeInterval(double seconds);
QTTime QTMakeTime(std::int64_t timeValue, std::int32_t timeScale);
QTTime QTIndefiniteTime();

// False (and *seconds untouched) for an indefinite time or one without a time scale.
bool QTGetTimeInterval(QTTime time, double* seconds);

}  // namespace platform::movie
