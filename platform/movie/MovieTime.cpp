/*
 * Builds movie times and converts them to and from seconds.
 */
#include "movie/MovieTime.h"

#include <cmath>

namespace platform::movie {

namespace {
constexpr std::int32_t kNanoScale = 1'000'000'000;
}

QTTime QTMakeTime(std::int64_t timeValue, std::int32_t timeScale) {
    return QTTime{timeValue, timeScale, 0};
}

QTTime QTMakeTimeWithTimeInterval(double seconds) {
    // Rounds to the nearest nanosecond: 1.5 s becomes 1500000000 over a scale of 1000000000, which
    // still fits 32 bits.
    return QTMakeTime(std::llround(seconds * kNanoScale), kNanoScale);
}

QTTime QTIndefiniteTime() {
    return QTTime{0, 1, kQTTimeIsIndefinite};
}

bool QTGetTimeInterval(QTTime time, double* seconds) {
    // The scale check also keeps the division below from dividing by zero.
    if ((time.flags & kQTTimeIsIndefinite) != 0 || time.timeScale <= 0) return false;
    *seconds = static_cast<double>(time.timeValue) / time.timeScale;
    return true;
}

}  // namespace platform::movie
