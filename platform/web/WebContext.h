#pragma once
// The one web context of this library's views: ephemeral (nothing written to disk) and
// owned here, since the backend's default context cannot be let go before the process
// exits. Main thread only.
typedef struct _WebKitWebContext WebKitWebContext;

namespace platform::web {

// Made on first use.
WebKitWebContext* sharedWebContext();

// Lets the context go once no view uses it any more; the next view makes a new one.
void releaseSharedWebContext();

}  // namespace platform::web
