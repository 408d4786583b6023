#pragma once
// The component bridge's native side: a view that a Java NativeComponent (an AWT Canvas)
// shows. The view library's export returns the view's handle: its address as an
// AWTCocoaComponent (so this must be the view's first base). The bridge shows the view's
// widget inside the Canvas and delivers the Java side's messages to awtMessage on the
// main thread, in order. GTK objects of a view are made and destroyed on the main thread
// only (performOnMainThread with waiting, from the view library's exports).
#include <jni.h>

#include "ui/Export.h"

struct _GtkWidget;  // the bridge owns the GTK side; views hand it their top widget

namespace platform::ui {

class DESKTOP_API AWTCocoaComponent {
public:
    // One bridge message: number and content object (a local reference valid for the
    // call), with the main thread's environment.
    virtual void awtMessage(int message, jobject content, JNIEnv* env) = 0;

    // The widget the bridge puts into the Canvas's window; called on the main thread when
    // the view is first shown. The view keeps its own reference (g_object_ref_sink) and
    // destroys the widget after forgetComponent; the bridge holds one more while it shows it.
    virtual _GtkWidget* componentWidget() = 0;

    // The widget has left the Canvas's window (removeNotify, or a move to another parent
    // before it is shown there). Called on the main thread. Messages keep coming until
    // forgetComponent (a Canvas added again shows the view again); the view library still
    // owns the view.
    virtual void componentDetached() {}

    // How many GTK pixels one pixel of the host's user space covers: the JDK's UI scale
    // over GTK's window scale (1 where they agree, 2 for a JDK at 2 beside GTK at 1). A
    // view that lays out in the host's units (a page's CSS pixels) zooms by it. Called on
    // the main thread once the view is shown and whenever either scale changes.
    virtual void componentScale(double /*hostPixelInGtkPixels*/) {}

protected:
    virtual ~AWTCocoaComponent() = default;
};

// Called by the view library before it destroys a view, from any thread: detaches the
// view from its Canvas and drops its undelivered messages. When it returns no message
// is being delivered to the view and none will be. GTK objects of the view are destroyed
// on the main thread (performOnMainThread with waiting).
DESKTOP_API void forgetComponent(AWTCocoaComponent* view);

// Gives the view's window the keyboard (X input) focus, as a click into it does; from any
// thread, without waiting. Its Canvas becomes AWT's focus owner first and hands the keys
// on (at once, or when its window is activated). Nothing happens while the view is not shown.
DESKTOP_API void focusComponent(AWTCocoaComponent* view);

}  // namespace platform::ui
