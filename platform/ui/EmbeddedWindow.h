#pragma once
// The GTK side of one attachment: a popup window holding the view's widget, reparented
// into the Canvas's X window and kept at its size. Main thread only.
#include <memory>

struct _GtkWidget;
struct _GdkWindow;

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

private:
    EmbeddedWindow(_GtkWidget* widget, _GdkWindow* canvas);
    void followCanvasSize(int width, int height);
    static int filterCanvasEvent(void* xevent, void* event, void* self);
    static void pressed(void* gesture, int presses, double x, double y, void* self);

    _GtkWidget* widget_;
    _GtkWidget* popup_;
    _GdkWindow* canvas_;
    void* gesture_;
    unsigned long awtFocus_ = 0;
};

}  // namespace platform::ui
