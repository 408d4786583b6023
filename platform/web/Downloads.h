#pragma once
// Nothing a page does is saved: the views have no downloads. A response the backend would
// save (an attachment, or a type no view shows) is ignored at its policy decision; a
// download that starts anyway (<a download>, a blob) is cancelled before it has a file.
// Each refusal logs one line, and the view tells its owner of a failed load.
#include <webkit2/webkit2.h>

namespace platform::web {

void refuseDownloads(WebKitWebContext* context);

// True (after logging the refusal) when the response is one the backend would download.
bool isRefusedDownload(WebKitResponsePolicyDecision* decision);

}  // namespace platform::web
