#pragma once
// The one web context of this library's views: ephemeral (nothing written to disk) and
// owned here. It lives as long as the process, like the main thread it belongs to: the
// backend's default context, destroyed at exit, would abort the JVM. Main thread only.
typedef struct _WebKitWebContext WebKitWebContext;

namespace platform::web {

// Made on first use.
WebKitWebContext* sharedWebContext();

}  // namespace platform::web
