/*
 * Asks the movie library for seconds, then drops the fraction: 2.9 gives 2.
 */
#include "SecondsFromTime.h"

extern "C" int secondsFromTime(platform::movie::QTTime time) {
    double seconds = 0;
    if (!platform::movie::QTGetTimeInterval(time, &seconds)) return -1;
    return static_cast<int>(seconds);
}
