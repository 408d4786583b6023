#include "web/WebContext.h"

#include <webkit2/webkit2.h>

#include "ui/HostSignals.h"

namespace platform::web {
namespace {
WebKitWebContext* context = nullptr;
}

WebKitWebContext* sharedWebContext() {
    if (!context) {
        // WebKit ignores SIGPIPE process-wide when it starts; the JVM's handler stays.
        platform::ui::KeepHostSignalHandlers keep;
        context = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    return context;
}

}  // namespace platform::web
