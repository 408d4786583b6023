#include "ui/CanvasWindow.h"

#include <X11/Xlib.h>
#include <jawt.h>
#include <jawt_md.h>

#include "log/SystemLog.h"
#include "ui/LoadedLibrary.h"

namespace platform::ui {

namespace {

using GetAwt = jboolean(JNICALL*)(JNIEnv*, JAWT*);

// The host loads libjawt (System.loadLibrary("jawt")) before the desktop's natives; it
// lives in the JDK, so nothing here links it.
GetAwt findGetAwt() {
    return reinterpret_cast<GetAwt>(loadedSymbol("libjawt.so", "JAWT_GetAWT"));
}

// Frees the drawing surface and unlocks it on every path.
class LockedSurface {
public:
    LockedSurface(JAWT& awt, JNIEnv* env, jobject canvas) : awt_(awt) {
        surface_ = awt.GetDrawingSurface(env, canvas);
        if (!surface_) return;
        jint lock = surface_->Lock(surface_);
        locked_ = (lock & JAWT_LOCK_ERROR) == 0;
        if (locked_) info_ = surface_->GetDrawingSurfaceInfo(surface_);
    }
    ~LockedSurface() {
        if (info_) surface_->FreeDrawingSurfaceInfo(info_);
        if (locked_) surface_->Unlock(surface_);
        if (surface_) awt_.FreeDrawingSurface(surface_);
    }
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;

    JAWT_DrawingSurfaceInfo* info() const { return info_; }

private:
    JAWT& awt_;
    JAWT_DrawingSurface* surface_ = nullptr;
    JAWT_DrawingSurfaceInfo* info_ = nullptr;
    bool locked_ = false;
};

}  // namespace

unsigned long canvasXWindow(JNIEnv* env, jobject canvas) {
    static GetAwt getAwt = findGetAwt();
    JAWT awt{};
    awt.version = JAWT_VERSION_1_4;
    if (!getAwt || !getAwt(env, &awt)) {
        NSLog("Component bridge: JAWT is not available");
        return 0;
    }
    LockedSurface surface(awt, env, canvas);
    if (!surface.info()) {
        NSLog("Component bridge: the Canvas's drawing surface cannot be locked");
        return 0;
    }
    auto* x11 = static_cast<JAWT_X11DrawingSurfaceInfo*>(surface.info()->platformInfo);
    // AWT's own connection: the window must exist on the server before another client
    // reparents into it.
    XSync(x11->display, False);
    return x11->drawable;
}

}  // namespace platform::ui
