#pragma once
// The file player's completion callback and the text the host is given with a status.
#include <string>

#include "audio/AudioUnit.h"

// Called by the platform on a thread of its own; the user data is the MacPlayer.
void ScheduledAudioFileRegionCompletionCallback(void* userData, ScheduledAudioFileRegion* region,
                                                OSStatus result);

// "" for 0, the four characters when all are printable, else the decimal status.
std::string EndOfMediaText(OSStatus status);
