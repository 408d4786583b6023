#pragma once
// GTK and WebKit set SIGPIPE to "ignore" for the whole process when they start up. The JVM
// owns the process's signal handlers and checks them: a scope around such a start-up puts
// the handler that was there before back when it ends.
#include <csignal>

#include "ui/Export.h"

namespace platform::ui {

class DESKTOP_API KeepHostSignalHandlers {
public:
    KeepHostSignalHandlers();
    ~KeepHostSignalHandlers();
    KeepHostSignalHandlers(const KeepHostSignalHandlers&) = delete;
    KeepHostSignalHandlers& operator=(const KeepHostSignalHandlers&) = delete;

private:
    struct sigaction pipeAction_ {};
};

}  // namespace platform::ui
