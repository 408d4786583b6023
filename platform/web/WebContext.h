#pragma once
// The one web context of this library's views and the user content they share. The
// context is ephemeral (no cache, cookies or storage on disk), refuses every download and
// caps each page's web process at kPageMemoryLimitMB (the backend then ends it). It lives
// as long as the process, like the main thread it belongs to: the backend's default
// context, destroyed at exit, would abort the JVM. Main thread only.
#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace platform::web {

inline constexpr unsigned kPageMemoryLimitMB = 1024;

// Made on first use.
WebKitWebContext* sharedWebContext();

// The form capture script and the rules that refuse hyperlink-auditing pings (<a ping>),
// for every view. The rules are compiled once, before any page is loaded.
WebKitUserContentManager* sharedUserContent();

// Runs `work` once the rules are in place: at once when they are, else later on the main
// thread, unless cancelled for the same owner before.
void whenPageRulesReady(const void* owner, std::function<void()> work);
void cancelPageRulesWait(const void* owner);

}  // namespace platform::web
