#include "web/Downloads.h"

#include <cctype>
#include <string>

#include "log/SystemLog.h"
#include "web/WebViewImpl.h"

namespace platform::web {
namespace {

void logRefusal(const char* uri) {
    NSLog("Refused a download: %s", uri ? uri : "(no URL)");
}

// Content-Disposition's type is "attachment" (case does not matter, parameters follow).
bool isAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* value =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!value) return false;
    std::string type(value);
    type = type.substr(0, type.find(';'));
    std::erase_if(type, [](unsigned char c) { return std::isspace(c); });
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "attachment";
}

gboolean onDecideDestination(WebKitDownload* download, gchar*, gpointer) {
    webkit_download_cancel(download);
    return TRUE;  // no destination: nothing is written
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    // Cancelled before it is given a file; a late destination question is refused too.
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
    webkit_download_cancel(download);
    WebKitURIRequest* request = webkit_download_get_request(download);
    std::string uri =
        request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
    logRefusal(uri.c_str());
    if (WebView::Impl* impl = WebView::Impl::of(webkit_download_get_web_view(download))) {
        impl->reportRefusedDownload(uri);
    }
}

}  // namespace

void refuseDownloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

bool isRefusedDownload(WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(decision) &&
        !isAttachment(response)) {
        return false;
    }
    logRefusal(webkit_uri_response_get_uri(response));
    return true;
}

}  // namespace platform::web
