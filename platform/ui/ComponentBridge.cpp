#include "ui/ComponentBridge.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "log/SystemLog.h"
#include "ui/EmbeddedWindow.h"
#include "ui/MainLoop.h"
#include "ui/MainThread.h"
#include "ui/ProcessLifetime.h"

namespace platform::ui {

namespace {

struct BridgedView {
    BridgeId id;
    AWTCocoaComponent* view;
    jweak component;  // weak: the bridge never keeps a Canvas alive
    jmethodID clicked;
    // Main thread only from here on.
    bool forgotten = false;
    bool visible = true;
    GtkWidget* widget = nullptr;  // our reference while the view is ours to show
    std::unique_ptr<EmbeddedWindow> window;
};

using Entry = std::shared_ptr<BridgedView>;

struct Registry {
    std::mutex mutex;
    BridgeId lastId = 0;
    std::map<BridgeId, Entry> entries;
};

Registry& registry() {
    static ProcessLifetime<Registry> instance;
    return instance.get();
}

Entry find(BridgeId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(id);
    return it == r.entries.end() ? nullptr : it->second;
}

std::vector<Entry> takeAll(AWTCocoaComponent* view) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<Entry> taken;
    std::erase_if(r.entries, [&](const auto& item) {
        if (item.second->view != view) return false;
        taken.push_back(item.second);
        return true;
    });
    return taken;
}

void tellClicked(BridgedView& entry) {
    JNIEnv* env = mainThreadEnv();
    if (!env || !entry.clicked) return;
    jobject component = env->NewLocalRef(entry.component);
    if (!component) return;  // collected
    env->CallVoidMethod(component, entry.clicked);
    env->DeleteLocalRef(component);
    clearMainThreadException("the component's click notice");
}

void removeWindow(BridgedView& entry) {
    if (!entry.window) return;
    entry.window.reset();
    entry.view->componentDetached();
}

void attachOnMain(const Entry& entry, unsigned long canvasWindow) {
    if (entry->forgotten) return;
    removeWindow(*entry);  // a new parent: the old window goes first
    if (!entry->widget) {
        entry->widget = entry->view->componentWidget();
        if (!entry->widget) {
            NSLog("Component bridge: the view has no widget to show");
            return;
        }
        g_object_ref(entry->widget);
    }
    BridgedView* raw = entry.get();
    entry->window =
        EmbeddedWindow::attach(entry->widget, canvasWindow, [raw] { tellClicked(*raw); });
    if (entry->window) entry->window->setVisible(entry->visible);
}

void forgetOnMain(const Entry& entry) {
    entry->forgotten = true;
    removeWindow(*entry);
    if (entry->widget) g_object_unref(entry->widget);
    entry->widget = nullptr;
    if (JNIEnv* env = mainThreadEnv()) env->DeleteWeakGlobalRef(entry->component);
}

// Runs on the main thread with the entry, in order with everything queued before.
template <typename Work>
void onMain(BridgeId id, bool wait, Work work) {
    Entry entry = find(id);
    if (!entry) return;
    performOnMainThread([entry, work] { work(entry); }, wait);
}

}  // namespace

BridgeId openBridge(JNIEnv* env, AWTCocoaComponent* view, jobject component, jmethodID clicked) {
    if (!view || !startMainThread()) return 0;
    auto entry = std::make_shared<BridgedView>();
    entry->view = view;
    entry->component = env->NewWeakGlobalRef(component);
    entry->clicked = clicked;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    entry->id = ++r.lastId;
    r.entries.emplace(entry->id, entry);
    return entry->id;
}

void sendToBridge(JNIEnv* env, BridgeId id, jint message, jobject content) {
    Entry entry = find(id);
    if (!entry) return;  // forgotten by its view library: the message has no one to go to
    jobject global = content ? env->NewGlobalRef(content) : nullptr;
    bool queued = performOnMainThread(
        [entry, message, global] {
            JNIEnv* mainEnv = mainThreadEnv();
            if (!entry->forgotten) {
                jobject local = global ? mainEnv->NewLocalRef(global) : nullptr;
                entry->view->awtMessage(message, local, mainEnv);
                if (local) mainEnv->DeleteLocalRef(local);
            }
            if (global) mainEnv->DeleteGlobalRef(global);
        },
        false);
    if (!queued && global) env->DeleteGlobalRef(global);
}

void attachBridge(BridgeId id, unsigned long canvasWindow) {
    onMain(id, false, [canvasWindow](const Entry& e) { attachOnMain(e, canvasWindow); });
}

void detachBridge(BridgeId id) {
    onMain(id, true, [](const Entry& e) { removeWindow(*e); });
}

void showBridge(BridgeId id, bool visible) {
    onMain(id, false, [visible](const Entry& e) {
        e->visible = visible;
        if (e->window) e->window->setVisible(visible);
    });
}

void focusBridge(BridgeId id, bool toView) {
    onMain(id, false, [toView](const Entry& e) {
        if (!e->window) return;
        if (toView) {
            e->window->takeFocus();
        } else {
            e->window->returnFocus();
        }
    });
}

void forgetComponent(AWTCocoaComponent* view) {
    for (const Entry& entry : takeAll(view)) {
        performOnMainThread([entry] { forgetOnMain(entry); }, true);
    }
}

}  // namespace platform::ui
