#include "src/RegionCompletion.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "MacPlayer.h"
#include "src/callbacks.h"

std::string EndOfMediaText(OSStatus status) {
    if (status == 0) return "";
    char text[5];
    OSStatusToCStr(status, text);
    for (int i = 0; i < 4; ++i) {
        if (!std::isprint(static_cast<unsigned char>(text[i]))) return std::to_string(status);
    }
    return text;
}

void ScheduledAudioFileRegionCompletionCallback(void* userData, ScheduledAudioFileRegion*,
                                                OSStatus result) {
    char text[5];
    OSStatusToCStr(result, text);
    fprintf(stderr,
            "ScheduledAudioFileRegionCompletionCallback() - START, result=%i (%s), threadId=%i\n",
            static_cast<int>(result), text, static_cast<int>(syscall(SYS_gettid)));
    if (userData) {
        // The host may release the player from inside this call: nothing of it is
        // touched afterwards.
        static_cast<MacPlayer*>(userData)->NotifyEndOfMedia(result, EndOfMediaText(result).c_str());
    }
    fprintf(stderr, "ScheduledAudioFileRegionCompletionCallback() - END\n");
}
