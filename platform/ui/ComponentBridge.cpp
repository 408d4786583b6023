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
    double hostScale = 1.0;
    double toldScale = 0.0;       // what the view was last told (0: nothing yet)
    GtkWidget* widget = nullptr;  // our reference while the view is ours to show
    std::unique_ptr<EmbeddedWindow> window;
    jobject canvas = nullptr;  // global reference while attached
    jmethodID tookFocus = nullptr;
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

void dropCanvas(BridgedView& entry) {
    if (!entry.canvas) return;
    if (JNIEnv* env = mainThreadEnv()) env->DeleteGlobalRef(entry.canvas);
    entry.canvas = nullptr;
}

void removeWindow(BridgedView& entry) {
    dropCanvas(entry);
    if (!entry.window) return;
    entry.window.reset();
    entry.view->componentDetached();
}

// Serial of the last keyboard wish told to Java (a click into a view, a view's request).
// Main thread only.
int lastWish = 0;

// The view has the keyboard: AWT's focus owner must be its Canvas, or the window manager's
// activation of the window after the click (focus to AWT's own window) would leave the
// keys with AWT. The Canvas then hands them back (focusBridge).
void tellCanvasOfFocus(BridgedView& entry) {
    JNIEnv* env = mainThreadEnv();
    if (!env || !entry.canvas || !entry.tookFocus) return;
    // main-thread work clears what it throws
    env->CallVoidMethod(entry.canvas, entry.tookFocus, static_cast<jint>(++lastWish));
}

// A take Java sent before it saw the latest wish: the window's activation gave a Canvas the
// focus back while a click into another view was on its way; that view keeps the keys
// (taken, they would sit in a view AWT no longer means, its window never active again).
bool staleTake(int wishesSeen) {
    return wishesSeen != lastWish;
}

// Tells the view the host's scale in GTK's units when it changed.
void tellScale(BridgedView& entry) {
    if (!entry.window) return;
    double ratio = entry.hostScale / entry.window->gtkScale();
    if (ratio == entry.toldScale) return;
    entry.toldScale = ratio;
    entry.view->componentScale(ratio);
}

void attachOnMain(const Entry& entry, unsigned long canvasWindow, jobject canvas,
                  jmethodID tookFocus) {
    removeWindow(*entry);  // a new parent: the old window goes first
    entry->canvas = canvas;
    entry->tookFocus = tookFocus;
    if (entry->forgotten) {
        dropCanvas(*entry);
        return;
    }
    if (!entry->widget) {
        entry->widget = entry->view->componentWidget();
        if (!entry->widget) {
            NSLog("Component bridge: the view has no widget to show");
            return;
        }
        g_object_ref(entry->widget);
    }
    entry->window = EmbeddedWindow::attach(entry->widget, canvasWindow);
    if (!entry->window) return;
    // The window lives on the main thread and dies before the entry does.
    entry->window->onScaleChanged([raw = entry.get()] { tellScale(*raw); });
    entry->window->onClickFocus([raw = entry.get()] { tellCanvasOfFocus(*raw); });
    tellScale(*entry);
    entry->window->setVisible(entry->visible);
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

void attachBridge(JNIEnv* env, BridgeId id, unsigned long canvasWindow, double hostScale,
                  jobject canvas, jmethodID tookFocus) {
    Entry entry = find(id);
    if (!entry) return;
    jobject global = env->NewGlobalRef(canvas);
    bool queued = performOnMainThread(
        [entry, canvasWindow, hostScale, global, tookFocus] {
            entry->hostScale = hostScale > 0 ? hostScale : 1.0;
            attachOnMain(entry, canvasWindow, global, tookFocus);
        },
        false);
    if (!queued && global) env->DeleteGlobalRef(global);
}

void scaleBridge(BridgeId id, double hostScale) {
    onMain(id, false, [hostScale](const Entry& e) {
        e->hostScale = hostScale > 0 ? hostScale : 1.0;
        tellScale(*e);
    });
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

void focusBridge(BridgeId id, bool take, int wishesSeen) {
    onMain(id, false, [take, wishesSeen](const Entry& e) {
        if (!e->window) return;
        if (take) {
            if (staleTake(wishesSeen)) return;
            e->window->takeFocus();
        } else {
            e->window->returnFocus();
        }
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
                if (!entry->window) return;
                // AWT's focus owner first: made the Canvas now, AWT would pull the keys back
                // to its own window a moment after the view took them (a key typed then is
                // lost). The Canvas hands them to the view once it has the focus.
                if (entry->canvas && entry->tookFocus) {
                    tellCanvasOfFocus(*entry);
                } else {
                    entry->window->takeFocus();
                }
            },
            false);
    }
}

}  // namespace platform::ui
