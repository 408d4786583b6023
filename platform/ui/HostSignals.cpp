/*
 * Saves the process's SIGPIPE action on construction and restores that action on destruction.
 */
#include "ui/HostSignals.h"

namespace platform::ui {

KeepHostSignalHandlers::KeepHostSignalHandlers() {
    sigaction(SIGPIPE, nullptr, &pipeAction_);
}

KeepHostSignalHandlers::~KeepHostSignalHandlers() {
    sigaction(SIGPIPE, &pipeAction_, nullptr);
}

}  // namespace platform::ui
