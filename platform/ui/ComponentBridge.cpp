#include "ui/ComponentBridge.h"

#include <gtk/gtk.h>

#include <atomic>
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
    // Set by forgetComponent at once: messages still queued are dropped, not delivered.
    std::atomic<bool> forgotten{false};
    // Main thread only from here on.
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
    entry->window = EmbeddedWindow::attach(entry->widget, canvasWindow);
    if (entry->window) entry->window->setVisible(entry->visible);
}

void forgetOnMain(const Entry& entry) {
    removeWindow(*entry);
    if (entry->widget) g_object_unref(entry->widget);
    entry->widget = nullptr;
}

// Runs on the main thread with the entry, in order with everything queued before.
template <typename Work>
void onMain(BridgeId id, bool wait, Work work) {
    Entry entry = find(id);
    if (!entry) return;
    performOnMainThread([entry, work] { work(entry); }, wait);
}

}  // namespace

BridgeId openBridge(AWTCocoaComponent* view) {
    if (!view || !startMainThread()) return 0;
    auto entry = std::make_shared<BridgedView>();
    entry->view = view;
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

void forgetComponent(AWTCocoaComponent* view) {
    for (const Entry& entry : takeAll(view)) {
        entry->forgotten = true;
        // Behind a delivery that may be running now; what is queued after it is dropped.
        performOnMainThread([entry] { forgetOnMain(entry); }, true);
    }
}

void focusComponent(AWTCocoaComponent* view) {
    std::vector<Entry> shown;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& [id, entry] : r.entries) {
            if (entry->view == view) shown.push_back(entry);
        }
    }
    for (const Entry& entry : shown) {
        performOnMainThread(
            [entry] {
                if (entry->window) entry->window->takeFocus();
            },
            false);
    }
}

}  // namespace platform::ui
