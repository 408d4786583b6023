#include "ui/EmbeddedWindow.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "log/SystemLog.h"
#include "ui/MainThreadWork.h"
#include "ui/ProcessLifetime.h"

namespace platform::ui {

namespace {

Display* xDisplay() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// Every X call here that names a window of AWT's (the Canvas's, its focus window) runs
// inside an error trap: AWT may destroy them at any moment, and an error there must reach
// neither GDK's default handler (which ends the process) nor AWT's. The trap waits for the
// server's answer before it ends, so no error of ours arrives after it.
class XErrorTrap {
public:
    XErrorTrap() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
    ~XErrorTrap() {
        if (!popped_) failed();
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Ends the trap; true when a call inside it failed.
    bool failed() {
        popped_ = true;
        return gdk_x11_display_error_trap_pop(gdk_display_get_default()) != 0;
    }

private:
    bool popped_ = false;
};

bool windowSize(Window window, int* width, int* height) {
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    XErrorTrap trap;
    Status ok = XGetGeometry(xDisplay(), window, &root, &x, &y, &w, &h, &border, &depth);
    if (trap.failed() || !ok) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool focusIsIn(Window focus, Window ours) {
    // The focus may sit on our popup or on one of GTK's windows inside it.
    for (Window w = focus; w != 0 && w != PointerRoot;) {
        if (w == ours) return true;
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(xDisplay(), w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

// The AWT top-level window around the Canvas: the nearest ancestor with WM_PROTOCOLS (AWT
// sets them on its Frames, Dialogs and Windows only); 0 without one.
Window awtToplevelOf(Window canvas) {
    for (Window w = canvas; w != 0;) {
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(xDisplay(), w, &protocols, &count)) {
            if (protocols) XFree(protocols);
            return w;
        }
        Window root, parent;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(xDisplay(), w, &root, &parent, &children, &childCount)) return 0;
        if (children) XFree(children);
        if (parent == root) return 0;
        w = parent;
    }
    return 0;
}

// Every attached window, so that a view taking the keys from another view of the same AWT
// window learns where AWT had them. Main thread only.
std::vector<EmbeddedWindow*>& attachedWindows() {
    static ProcessLifetime<std::vector<EmbeddedWindow*>> windows;
    return windows.get();
}

// GTK pixels covering `device` device pixels at the scale: rounded up, so nothing of the
// Canvas stays uncovered (its window clips the rest).
int gtkPixels(int device, int scale) {
    return scale > 1 ? (device + scale - 1) / scale : device;
}

Window currentFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(xDisplay(), &focus, &revert);
    return focus;
}

}  // namespace

std::unique_ptr<EmbeddedWindow> EmbeddedWindow::attach(GtkWidget* widget,
                                                       unsigned long canvasWindow) {
    // The Canvas's size changes reach us as its ConfigureNotify: selected before its size is
    // read, so that a change between the two is not lost. No GdkWindow stands for it: GDK
    // would keep one in its tables until it saw the window destroyed, and its own calls on
    // it (the pointer's window for a tooltip) could meet a window AWT has just destroyed.
    int width = 0, height = 0;
    {
        XErrorTrap trap;
        XSelectInput(xDisplay(), canvasWindow, StructureNotifyMask);
        if (trap.failed() || !windowSize(canvasWindow, &width, &height)) {
            NSLog("Component bridge: the Canvas's window 0x%lx is gone", canvasWindow);
            return nullptr;
        }
    }
    return std::unique_ptr<EmbeddedWindow>(new EmbeddedWindow(widget, canvasWindow, width, height));
}

EmbeddedWindow::EmbeddedWindow(GtkWidget* widget, unsigned long canvas, int width, int height)
    : widget_(widget), canvas_(canvas) {
    popup_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_container_add(GTK_CONTAINER(popup_), widget_);
    gdk_window_add_filter(
        nullptr, reinterpret_cast<GdkFilterFunc>(&EmbeddedWindow::filterCanvasEvent), this);
    followCanvasSize(width, height);
    gtk_widget_realize(popup_);
    g_signal_connect(popup_, "notify::scale-factor",
                     G_CALLBACK(&EmbeddedWindow::scaleFactorChanged), this);

    // A click anywhere in the view, seen before the widgets under it take it.
    GtkGesture* gesture = gtk_gesture_multi_press_new(popup_);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(gesture), GTK_PHASE_CAPTURE);
    // As main-thread work: the press may tell the Canvas in Java that the view has the keys.
    connectMainThreadSignal(gesture, "pressed", G_CALLBACK(&EmbeddedWindow::pressed), this, nullptr,
                            GdkLock::kHeldByEmitter);
    gesture_ = gesture;
    connectMainThreadSignal(popup_, "focus-out-event", G_CALLBACK(&EmbeddedWindow::focusOut), this,
                            nullptr, GdkLock::kHeldByEmitter);

    {
        XErrorTrap trap;
        awtToplevel_ = awtToplevelOf(canvas_);
        XReparentWindow(xDisplay(), xWindow(), canvas_, 0, 0);
    }
    gtk_widget_show_all(popup_);
    attachedWindows().push_back(this);
}

EmbeddedWindow::~EmbeddedWindow() {
    std::erase(attachedWindows(), this);
    g_signal_handlers_disconnect_by_data(popup_, this);
    gdk_window_remove_filter(
        nullptr, reinterpret_cast<GdkFilterFunc>(&EmbeddedWindow::filterCanvasEvent), this);
    returnFocus();
    g_object_unref(gesture_);
    leaveCanvas();
    // Trapped too: had AWT destroyed the Canvas's window first, ours went with it.
    XErrorTrap trap;
    gtk_container_remove(GTK_CONTAINER(popup_), widget_);  // the view keeps its widget
    gtk_widget_destroy(popup_);
}

// Out of the Canvas's window, and known to be out by the server, before this returns: AWT
// may destroy that window next, and with it every window still inside.
void EmbeddedWindow::leaveCanvas() {
    gtk_widget_hide(popup_);
    XErrorTrap trap;
    Display* display = xDisplay();
    XReparentWindow(display, xWindow(), DefaultRootWindow(display), 0, 0);
    XSelectInput(display, canvas_, NoEventMask);
}

unsigned long EmbeddedWindow::xWindow() const {
    return gdk_x11_window_get_xid(gtk_widget_get_window(popup_));
}

void EmbeddedWindow::setVisible(bool visible) {
    if (visible) {
        gtk_widget_show(popup_);
    } else {
        returnFocus();
        gtk_widget_hide(popup_);
    }
}

void EmbeddedWindow::takeFocus() {
    if (!gtk_widget_get_mapped(popup_)) return;
    XErrorTrap trap;
    rememberAwtFocus(currentFocus());
    XSetInputFocus(xDisplay(), xWindow(), RevertToParent, CurrentTime);
    haveKeys_ = true;
}

void EmbeddedWindow::rememberAwtFocus(unsigned long focus) {
    if (focusIsIn(focus, xWindow())) return;
    // From another view of the same AWT window: where AWT had the keys before that view.
    if (EmbeddedWindow* other = otherViewHolding(focus)) {
        if (other->awtToplevel_ == awtToplevel_ && other->awtFocus_) awtFocus_ = other->awtFocus_;
        return;
    }
    // AWT's own window (its focus proxy), never another application's or a GTK window's.
    if (awtToplevel_ && focusIsIn(focus, awtToplevel_)) awtFocus_ = focus;
}

void EmbeddedWindow::returnFocus() {
    haveKeys_ = false;
    XErrorTrap trap;
    if (focusIsIn(currentFocus(), xWindow())) {
        // Back where AWT had the keys; without that, to its top-level window (AWT takes its
        // FocusIn there as its window's). Never to the Canvas's own window: AWT would not
        // see its window focused.
        Window target = awtFocus_ ? awtFocus_ : awtToplevel_;
        XSetInputFocus(xDisplay(), target ? target : canvas_, RevertToParent, CurrentTime);
    }
}

int EmbeddedWindow::gtkScale() const {
    return std::max(1, gtk_widget_get_scale_factor(popup_));
}

void EmbeddedWindow::followCanvasSize(int deviceWidth, int deviceHeight) {
    if (deviceWidth < 1 || deviceHeight < 1) return;
    deviceWidth_ = deviceWidth;
    deviceHeight_ = deviceHeight;
    int scale = gtkScale();
    gtk_window_resize(GTK_WINDOW(popup_), gtkPixels(deviceWidth, scale),
                      gtkPixels(deviceHeight, scale));
    gtk_window_move(GTK_WINDOW(popup_), 0, 0);
}

void EmbeddedWindow::scaleFactorChanged(void*, void*, void* self) {
    auto* window = static_cast<EmbeddedWindow*>(self);
    window->followCanvasSize(window->deviceWidth_, window->deviceHeight_);
    if (window->scaleChanged_) window->scaleChanged_();
}

int EmbeddedWindow::filterCanvasEvent(void* xevent, void*, void* self) {
    auto* event = static_cast<XEvent*>(xevent);
    auto* window = static_cast<EmbeddedWindow*>(self);
    if (event->type == ConfigureNotify && event->xconfigure.window == window->canvas_) {
        window->followCanvasSize(event->xconfigure.width, event->xconfigure.height);
    }
    return GDK_FILTER_CONTINUE;
}

// GDK tells GTK of the popup's focus changes (XInput 2 events, none of the filter's).
int EmbeddedWindow::focusOut(void*, void*, void* self) {
    static_cast<EmbeddedWindow*>(self)->lostFocus();
    return FALSE;
}

// AWT may move the keyboard to its own window after the view took it (its focus request
// for the Canvas served late, a window manager's activation) while its focus owner stays
// the Canvas: nothing in AWT would give it back.
void EmbeddedWindow::lostFocus() {
    if (!haveKeys_) return;
    XErrorTrap trap;
    Window focus = currentFocus();
    if (focusIsIn(focus, xWindow())) return;
    haveKeys_ = false;
    if (!awtToplevel_ || !focusIsIn(focus, awtToplevel_)) return;  // another program's
    if (otherViewHolding(focus)) return;
    if (keysLost_) keysLost_();
}

EmbeddedWindow* EmbeddedWindow::otherViewHolding(unsigned long focus) const {
    for (EmbeddedWindow* other : attachedWindows()) {
        if (other != this && focusIsIn(focus, other->xWindow())) return other;
    }
    return nullptr;
}

void EmbeddedWindow::pressed(void*, int, double, double, void* self) {
    auto* window = static_cast<EmbeddedWindow*>(self);
    window->takeFocus();
    if (window->clickFocus_) window->clickFocus_();
}

}  // namespace platform::ui
