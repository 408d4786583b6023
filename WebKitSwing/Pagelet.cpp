/*
 * Connects a web view to its Java counterpart. The host's commands arrive in awtMessage; load
 * results and progress go back as numbered messages with a text, through sendNavigationMessage.
 * Two delegate calls ask the host for an answer instead: whether a navigation may proceed, and for
 * the view of a new window. Calls into Java go through jref, and an exception they leave is
 * cleared before it can disturb the next JNI call. Once isReleased is true, commands and outgoing
 * messages are dropped.
 */
#include "Pagelet.h"

#include <cstdio>

#include "JNIHelpers.h"
#include "JavaMethods.h"
#include "JniScoped.h"
#include "log/SystemLog.h"
#include "ui/NotificationCenter.h"
#include "web/Alert.h"

using platform::String;
using platform::ui::Notification;
using platform::ui::NotificationCenter;
namespace web = platform::web;

namespace {

// Navigation message ids.
constexpr jint kMainFrameLoaded = 0;
constexpr jint kLoadFailed = 1;
constexpr jint kProgress = 2;
// The text is the new view's handle in decimal; the first two ids carry the main frame's URL and
// kProgress a number.
constexpr jint kNewWindow = 3;

// The text's ASCII bytes, none when a character lies outside ASCII.
std::optional<platform::Data> asciiBytes(const String& text) {
    platform::Data bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text) {
        // One such character discards the whole text, so that no body goes out with pieces
        // missing.
        if (unit > 0x7f) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(unit));
    }
    return bytes;
}

// A Java exception a call left behind, reported and cleared before the next JNI call.
void clearJavaException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    // These are among the few JNI calls allowed while an exception is pending. Describing comes
    // first, since clearing forgets the exception.
    env->ExceptionDescribe();
    env->ExceptionClear();
}

}  // namespace

// The reference must be a global one, and the view takes it over: the destructor deletes it, so
// the caller must not.
Pagelet* Pagelet::initForJNI(jobject globalRef) {
    return new Pagelet(globalRef);
}

Pagelet::Pagelet(jobject globalRef)
    : jref(globalRef), openWindowTime(std::time(nullptr)), enableContextMenu(true) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const char* name :
         {web::WebViewProgressFinishedNotification, web::WebViewProgressEstimateChangedNotification,
          web::WebViewProgressStartedNotification}) {
        // The lambda holds a bare this, so the destructor has to remove the observer.
        // Notifications from other views are sorted out in updateProgress.
        center.addObserver(this, name, nullptr, [this](const Notification& notification) {
            updateProgress(notification.name, notification.sender);
        });
    }
    setFrameLoadDelegate(this);
    setPolicyDelegate(this);
    setUIDelegate(this);
}

Pagelet::~Pagelet() {
    platform::ui::forgetComponent(this);
    // Removed before stopLoading, so that a progress notification raised by stopping can't call
    // into a view being destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    stopLoading();
    NSLog("Dealloc'ed browser instance!");
    // The reference lives as long as the view; nothing else would ever free it.
    JniAttachment attachment;
    if (attachment.env() && jref) attachment.env()->DeleteGlobalRef(jref);
}

std::string Pagelet::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "<Pagelet: %p>", static_cast<const void*>(this));
    return text;
}

void Pagelet::awtMessage(int message, jobject content, JNIEnv* env) {
    if (isReleased()) return;  // on its way out: nothing calls the host any more
    // The cast catches negative ids too: -1 becomes 4294967295. MSG_REQUEST_FOCUS serves as the
    // highest id, so a command added above it needs this limit raised.
    if (static_cast<unsigned>(message) > MSG_REQUEST_FOCUS) {
        NSLog("Unknown AWT message: %d", message);
        return;
    }
    switch (message) {
        case MSG_NAVIGATE:
            navigate(env, content);
            break;
        case MSG_STOP_LOADING:
            stopLoading();
            break;
        case MSG_GO_BACK:
            NSLog("goBack success=%i", goBack() ? 1 : 0);
            // Sent whether or not there was a page to go back to, so the host learns the current
            // URL either way.
            sendMainFrameURL(kMainFrameLoaded);
            break;
        case MSG_GO_FORWARD:
            NSLog("goForward success=%i", goForward() ? 1 : 0);
            sendMainFrameURL(kMainFrameLoaded);
            break;
        case MSG_RELOAD:
            reload();
            break;
        case MSG_CLOSE_VIEW:
            close();
            break;
        case MSG_ENABLE_CONTEXT_MENU:
            enableContextMenu = true;
            break;
        case MSG_DISABLE_CONTEXT_MENU:
            enableContextMenu = false;
            break;
        case MSG_REQUEST_FOCUS:
            NSLog("com_vmq_melotrax_pc_browser_osx_Pagelet_MSG_REQUEST_FOCUS");
            makeFirstResponder();
            platform::ui::focusComponent(this);  // and the window the keyboard
            break;
    }
}

// Parameter 0 is the URL and parameter 1 an optional POST text; without the latter the request
// keeps its default method. The exception check after each read keeps a failed first read from
// spoiling the second.
void Pagelet::navigate(JNIEnv* env, jobject message) {
    std::optional<String> url = getJavaBridgeMessageParamAsNativeString(env, jref, message, 0);
    clearJavaException(env);
    std::optional<String> post = getJavaBridgeMessageParamAsNativeString(env, jref, message, 1);
    clearJavaException(env);
    stopLoading();
    web::URLRequest request = web::URLRequest::requestWithURL(url);
    if (post) {
        request.setHTTPMethod("POST");
        request.setHTTPBody(asciiBytes(*post));
    }
    mainFrame().loadRequest(request);
}

void Pagelet::sendNavigationMessage(jint id, const std::optional<String>& text) {
    if (isReleased()) return;  // released from inside a call into the host
    sendMessageToJava(jref, id, text);
    // The main thread stays attached and goes on calling Java: what the host's method
    // threw must not stay pending under the next call.
    JniAttachment attachment;
    if (attachment.env()) clearJavaException(attachment.env());
}

void Pagelet::sendMainFrameURL(jint id) {
    sendNavigationMessage(id, mainFrameURL());
}

void Pagelet::updateProgress(const std::string& name, const void* sender) {
    // The sender is an untyped pointer, so it is compared with the address of the WebView part,
    // which need not equal that of the whole Pagelet.
    if (sender != static_cast<const web::WebView*>(this)) return;
    String text;
    if (name == web::WebViewProgressEstimateChangedNotification) {
        // "%f" writes six decimals, so a progress of 0.5 is sent as "0.500000"; the host should
        // parse the text as a number, not compare it.
        text = platform::fromAscii(platform::log::format("%f", estimatedProgress()));
    } else if (name == web::WebViewProgressStartedNotification) {
        text = u"0.0";
    } else {
        text = u"1.0";
    }
    sendNavigationMessage(kProgress, text);
}

void Pagelet::didFailProvisionalLoad(WebView&, const web::WebError& error, web::WebFrame&) {
    NSLog("error=%@, userInfo=%@", error, error.userInfoDescription());
    // The host receives only the main frame's URL; the error itself goes no further than the log.
    sendMainFrameURL(kLoadFailed);
}

void Pagelet::didFailLoad(WebView&, const web::WebError&, web::WebFrame&) {
    sendMainFrameURL(kLoadFailed);
}

void Pagelet::didFinishLoadForFrame(WebView&, web::WebFrame& frame) {
    NSLog("didFinishLoadForFrame=%@ url=%@", frame, frame.webView().mainFrameURL());
    // Subframes finish on their own and would each look like a loaded page, so only the main
    // frame, recognised by its address, is reported.
    if (&frame != &frame.webView().mainFrame()) return;
    NSLog("is mainFrame");
    sendMainFrameURL(kMainFrameLoaded);
}

// Asks the host whether to follow the request and answers the listener exactly once on each path.
// If the host can't be asked, for want of an env, a reference or a looked-up method, the
// navigation goes ahead.
void Pagelet::decidePolicyForNavigationAction(WebView&, const web::URLRequest& request,
                                              web::WebFrame&,
                                              web::PolicyDecisionListener& listener) {
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (attachment.status() != JNI_OK || !env) {
        NSLog("Could not attach to JVM");
        listener.use();
        return;
    }
    if (!jref || !canNavigateToUrlMethod) {
        listener.use();
        return;
    }
    // The thread may stay attached without returning to Java, which would otherwise free local
    // references, so LocalRef does it. Declared after the attachment, both are destroyed before
    // it.
    LocalRef<jbyteArray> body(env, getAsJavaByteArray(env, request.body));
    LocalRef<jstring> url(env, getAsJavaString(env, request.url));
    jboolean allowed = env->CallBooleanMethod(jref, canNavigateToUrlMethod, url.get(), body.get());
    clearJavaException(env);  // a failed answer is no permission
    if (allowed) {
        listener.use();
    } else {
        listener.ignore();
        NSLog("ignore");
    }
}

web::WebView* Pagelet::createWebViewWithRequest(WebView&, const web::URLRequest& request) {
    // Allows one new window per clock second, the second of the view's own creation excluded: a
    // view created in second 100 refuses requests in 100 and accepts one in 101. The time is
    // renewed only after success, so a failed attempt doesn't block the next.
    if (openWindowTime >= std::time(nullptr)) return nullptr;
    JniAttachment attachment;
    JNIEnv* env = attachment.env();
    if (attachment.status() != JNI_OK || !env) {
        NSLog("Could not attach to JVM");
        return nullptr;
    }
    if (!jref || !createNewWindowMethod) return nullptr;
    // The host creates the view and answers with its handle, which must name a live Pagelet
    // because it is turned straight into a pointer below; 0 means that none was made.
    jlong handle = env->CallLongMethod(jref, createNewWindowMethod);
    clearJavaException(env);
    if (!handle) {
        NSLog("Unable to create browser instance");
        return nullptr;
    }
    Pagelet* view = fromHandle(handle);
    view->mainFrame().loadRequest(request);
    // The whole handle: a 64-bit address cut to an int would name no view.
    sendNavigationMessage(kNewWindow, platform::fromAscii(platform::log::format(
                                          "%lld", static_cast<long long>(handle))));
    openWindowTime = std::time(nullptr);
    return view;
}

void Pagelet::runJavaScriptAlertPanel(WebView&, const String& message) {
    NSLog("JavaScript popup message=%@", message);
    web::runModalAlert(message, message, std::nullopt);
}

bool Pagelet::runJavaScriptConfirmPanel(WebView&, const String& message) {
    return web::runModalAlert(String(), message, String(u"Cancel")) == 1;
}

std::vector<web::ContextMenuItem> Pagelet::contextMenuItemsForElement(
    WebView&, const std::vector<web::ContextMenuItem>& defaultItems) {
    if (enableContextMenu) return defaultItems;
    // An empty list leaves the menu without items, the default ones included.
    return {};
}

void Pagelet::mouseMoved(const web::MouseEvent& event) {
    // Posted without a sender; observers find the event under the "NSEvent" key, so the name and
    // the key must match what they look up.
    Notification notification{"NSMouseMovedNotification", nullptr, {{"NSEvent", event}}};
    NotificationCenter::defaultCenter().post(notification);
}

// Entering, leaving and releasing the button are only logged; of the mouse handlers here,
// mouseMoved alone passes its event on.
void Pagelet::mouseEntered(const web::MouseEvent& event) {
    NSLog("mouseEntered, theEvent=%@", event);
}

void Pagelet::mouseExited(const web::MouseEvent& event) {
    NSLog("mouseExited, theEvent=%@", event);
}

void Pagelet::mouseUp(const web::MouseEvent& event) {
    NSLog("mouseUp, theEvent=%@", event);
}
