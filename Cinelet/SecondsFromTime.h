#pragma once
// Movie times cross to Java as whole seconds.
#include "movie/MovieTime.h"

// The time in seconds cut toward zero; -1 when it cannot be expressed in seconds.
extern "C" int secondsFromTime(platform::movie::QTTime time);
