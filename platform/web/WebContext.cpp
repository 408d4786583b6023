#include "web/WebContext.h"

#include <webkit2/webkit2.h>

namespace platform::web {
namespace {
WebKitWebContext* context = nullptr;
}

WebKitWebContext* sharedWebContext() {
    if (!context) {
        context = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    return context;
}

}  // namespace platform::web
