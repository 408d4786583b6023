#pragma once
// The GTK side of one attachment: a popup window holding the view's widget, reparented
// into the Canvas's X window and kept at its size. Main thread only.
//
// Sizes: the Canvas's X window is measured in the display's device pixels (whatever the
// JDK's UI scale); GTK sizes its windows in its own units, device pixels over its window
// scale (GDK_SCALE, the X settings' window scaling factor). The popup covers the Canvas's
// device pixels exactly; an odd device size at scale 2 leaves half a GTK pixel that the
// Canvas's window clips.
#include <functional>
#include <memory>

struct _GtkWidget;

namespace platform::ui {

class EmbeddedWindow {
public:
    // Null when the Canvas's window is gone already.
    static std::unique_ptr<EmbeddedWindow> attach(_GtkWidget* widget, unsigned long canvasWindow);
    ~EmbeddedWindow();  // takes the widget out (it stays alive) and destroys the popup
    EmbeddedWindow(const EmbeddedWindow&) = delete;
    EmbeddedWindow& operator=(const EmbeddedWindow&) = delete;

    void setVisible(bool visible);
    // Moves the X input focus into the view (remembering AWT's focus window) or back to
    // AWT; a click into the view takes it.
    void takeFocus();
    void returnFocus();

    unsigned long xWindow() const;

    // GTK's window scale for the popup (device pixels per GTK pixel).
    int gtkScale() const;
    // Called when GTK's window scale changes (the X settings changed it), after the popup
    // has been sized again.
    void onScaleChanged(std::function<void()> listener) { scaleChanged_ = std::move(listener); }
    // Called when a click into the view has given it the keyboard.
    void onClickFocus(std::function<void()> listener) { clickFocus_ = std::move(listener); }
    // Called (as main-thread work) when AWT's own window took the keyboard from the view
    // while the view held it; not when the view gave it back, nor when another view or
    // another program took it.
    void onKeysLost(std::function<void()> listener) { keysLost_ = std::move(listener); }

private:
    EmbeddedWindow(_GtkWidget* widget, unsigned long canvas, int width, int height);
    void leaveCanvas();
    void followCanvasSize(int deviceWidth, int deviceHeight);
    static int filterCanvasEvent(void* xevent, void* event, void* self);
    static void pressed(void* gesture, int presses, double x, double y, void* self);
    static void scaleFactorChanged(void* popup, void* property, void* self);
    static int focusOut(void* popup, void* event, void* self);
    void rememberAwtFocus(unsigned long focus);
    // Another attached view whose window holds `focus`; null when none does.
    EmbeddedWindow* otherViewHolding(unsigned long focus) const;
    void lostFocus();

    _GtkWidget* widget_;
    _GtkWidget* popup_;
    unsigned long canvas_;  // AWT's window: every call on it is trapped
    void* gesture_;
    unsigned long awtToplevel_ = 0;  // the AWT window around the Canvas
    unsigned long awtFocus_ = 0;     // where AWT had the keys when the view took them
    bool haveKeys_ = false;          // the view took the keyboard and has not given it back
    int deviceWidth_ = 1;            // the Canvas's size as last seen, in device pixels
    int deviceHeight_ = 1;
    std::function<void()> scaleChanged_;
    std::function<void()> clickFocus_;
    std::function<void()> keysLost_;
};

}  // namespace platform::ui
