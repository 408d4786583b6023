#include "src/RegionCompletion.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "Handles.h"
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
    // A share of the player keeps it alive for the call, even when the host releases
    // it meanwhile, from inside the call or from another thread.
    if (auto player = Handles<MacPlayer>::find(jnikit::handleOf(static_cast<MacPlayer*>(userData))))
        player->NotifyEndOfMedia(result, EndOfMediaText(result).c_str());
    fprintf(stderr, "ScheduledAudioFileRegionCompletionCallback() - END\n");
}
