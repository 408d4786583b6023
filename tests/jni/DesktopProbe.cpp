// Test-only: GTK's own scales on this desktop, read on the desktop's main thread, so a
// test knows which pairing of the JDK's scale and GTK's it runs under; and the X server's
// screen in device pixels. The JDK's Robot reads the screen through GTK in GTK's units (wrong
// wherever GTK's scale is not the JDK's) or, told not to, assembles it window by window and
// shows the holes AWT cuts into a Canvas for a lightweight component as black.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/CanvasWindow.h"
#include "ui/MainThread.h"

using platform::ui::performOnMainThread;

namespace {

// The test's own connection to the X server, for the process.
Display* testDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Where the screen is read: the X server that shows a compositor's output window
// (MELOTRAX_SEAT_DISPLAY, weston's X11 backend), else the test's own.
Display* screenDisplay() {
    static Display* display = [] {
        const char* seat = std::getenv("MELOTRAX_SEAT_DISPLAY");
        return seat ? XOpenDisplay(seat) : testDisplay();
    }();
    return display;
}

}  // namespace

// Device pixels per GTK pixel (GDK_SCALE, the X settings' window scaling factor).
extern "C" JNIEXPORT jint JNICALL Java_nativetest_DesktopProbe_gtkWindowScale(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return 0;
    int scale = 0;
    performOnMainThread(
        [&scale] {
            GdkMonitor* monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
            scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 0;
        },
        true);
    return scale;
}

// GTK's text resolution against 96 dpi (GDK_DPI_SCALE, the X settings' Xft/DPI).
extern "C" JNIEXPORT jdouble JNICALL Java_nativetest_DesktopProbe_gtkTextScale(JNIEnv*, jclass) {
    if (!platform::ui::startMainThread()) return 0;
    double dpi = 0;
    performOnMainThread([&dpi] { dpi = gdk_screen_get_resolution(gdk_screen_get_default()); },
                        true);
    return dpi / 96.0;
}

// The root window's pixels in the rectangle as 0xRRGGBB, row by row; null when the X
// server cannot give them (an area off the screen).
extern "C" JNIEXPORT jintArray JNICALL Java_nativetest_DesktopProbe_capture(JNIEnv* env, jclass,
                                                                            jint x, jint y,
                                                                            jint width,
                                                                            jint height) {
    Display* display = screenDisplay();
    if (!display || width <= 0 || height <= 0) return nullptr;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return nullptr;
    std::vector<jint> pixels(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long p = XGetPixel(image, column, row);
            pixels[static_cast<size_t>(row) * width + column] = static_cast<jint>(p & 0xffffff);
        }
    }
    XDestroyImage(image);
    jintArray result = env->NewIntArray(static_cast<jsize>(pixels.size()));
    if (result) env->SetIntArrayRegion(result, 0, static_cast<jsize>(pixels.size()), pixels.data());
    return result;
}

// True when the X input focus is on a window that lies inside the rectangle (root
// coordinates, one pixel of slack): the keys go into the view shown there.
extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_DesktopProbe_focusWithin(JNIEnv*, jclass,
                                                                               jint x, jint y,
                                                                               jint width,
                                                                               jint height) {
    Display* display = testDisplay();
    if (!display) return JNI_FALSE;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return JNI_FALSE;
    Window root = 0, child = 0;
    int fx = 0, fy = 0;
    unsigned int fw = 0, fh = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, focus, &root, &fx, &fy, &fw, &fh, &border, &depth)) return JNI_FALSE;
    int rx = 0, ry = 0;
    if (!XTranslateCoordinates(display, focus, root, 0, 0, &rx, &ry, &child)) return JNI_FALSE;
    bool inside = rx >= x - 1 && ry >= y - 1 && rx + static_cast<int>(fw) <= x + width + 1 &&
                  ry + static_cast<int>(fh) <= y + height + 1;
    return inside ? JNI_TRUE : JNI_FALSE;
}

// Where the X input focus is, for a failing check's message: "none", "pointer root" or
// "0x... WxH+X+Y on the root, named ..." (the name of the nearest named ancestor).
extern "C" JNIEXPORT jstring JNICALL Java_nativetest_DesktopProbe_focusWindow(JNIEnv* env, jclass) {
    Display* display = testDisplay();
    if (!display) return env->NewStringUTF("no display");
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None) return env->NewStringUTF("none");
    if (focus == PointerRoot) return env->NewStringUTF("pointer root");
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, focus, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display, focus, root, 0, 0, &x, &y, &child)) {
        return env->NewStringUTF("gone");
    }
    std::string name = "nothing";
    for (Window w = focus; w && w != root;) {
        char* found = nullptr;
        if (XFetchName(display, w, &found) && found) {
            name = found;
            XFree(found);
            break;
        }
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        w = parent;
    }
    char text[160];
    std::snprintf(text, sizeof text, "0x%lx %ux%u%+d%+d, named ", focus, width, height, x, y);
    return env->NewStringUTF((text + name).c_str());
}

namespace {

// The first viewable window of more than one pixel named `title`, below `window`.
Window findNamed(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        bool same = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes attributes;
        if (same && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable && attributes.width > 1) {
            return window;
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findNamed(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// The window named `title` (a Java string) below the root; 0 without one.
Window findTitled(JNIEnv* env, Display* display, jstring title) {
    const char* text = title ? env->GetStringUTFChars(title, nullptr) : nullptr;
    if (!text) return 0;
    Window window = findNamed(display, DefaultRootWindow(display), text);
    env->ReleaseStringUTFChars(title, text);
    return window;
}

}  // namespace

// Where the X server has the top-level window of this title, {x, y} on the root; null when
// there is none. A window manager may place a window elsewhere than AWT asked without AWT
// learning of it (weston's), so AWT's own idea can be off.
extern "C" JNIEXPORT jintArray JNICALL Java_nativetest_DesktopProbe_windowPosition(JNIEnv* env,
                                                                                   jclass,
                                                                                   jstring title) {
    Display* display = testDisplay();
    Window window = display ? findTitled(env, display, title) : 0;
    if (!window) return nullptr;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    jint position[2] = {x, y};
    jintArray result = env->NewIntArray(2);
    if (result) env->SetIntArrayRegion(result, 0, 2, position);
    return result;
}

// Where the X server has a heavyweight component's window (JAWT finds it as it finds a
// Canvas's): {x, y, width, height} on the root in device pixels, null without one. AWT's own
// idea of a place can be off (a window manager that placed the window without telling it,
// decorations guessed before they are known, no window manager to confirm a move).
extern "C" JNIEXPORT jintArray JNICALL
Java_nativetest_DesktopProbe_componentArea(JNIEnv* env, jclass, jobject component) {
    Display* display = testDisplay();
    unsigned long window = display ? platform::ui::canvasXWindow(env, component) : 0;
    if (!window) return nullptr;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
        return nullptr;
    }
    jint area[4] = {x, y, static_cast<jint>(width), static_cast<jint>(height)};
    jintArray result = env->NewIntArray(4);
    if (result) env->SetIntArrayRegion(result, 0, 4, area);
    return result;
}

// What a window manager sends a window it activates that takes the focus itself
// (WM_TAKE_FOCUS, as AWT's windows ask): false when no window has the title.
extern "C" JNIEXPORT jboolean JNICALL Java_nativetest_DesktopProbe_offerFocus(JNIEnv* env, jclass,
                                                                              jstring title) {
    Display* display = testDisplay();
    Window window = display ? findTitled(env, display, title) : 0;
    if (!window) return JNI_FALSE;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_TAKE_FOCUS", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    return JNI_TRUE;
}
