// Test-only view for the component bridge: one colour with a text entry in its top-left
// corner. Built twice (two libraries, COLOUR_VIEW_CLASS names the Java class) to show
// that two libraries share one main thread. Never installed.
#include <gtk/gtk.h>
#include <jni.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/Component.h"
#include "ui/MainThread.h"

// Builds a small GTK view on the main thread and hands its address to Java as a handle, which the
// other exports turn back into the view. Construction, destruction and reading the entry each wait
// for the main thread, so the widgets are touched only there. Messages from the bridge are
// recorded under a mutex, together with the thread that brought them, and tests read the record
// later from their own threads. A handle is good from create until release.
#define VIEW_CAT2(a, b, c) a##b##_##c
// The extra step lets COLOUR_VIEW_CLASS expand before ## pastes it: with the class Foo, create
// becomes Java_nativetest_Foo_create. Pasting directly would put the macro's own name into the
// symbol.
#define VIEW_CAT(a, b, c) VIEW_CAT2(a, b, c)
#define VIEW_EXPORT(ret, name) \
    extern "C" JNIEXPORT ret JNICALL VIEW_CAT(Java_nativetest_, COLOUR_VIEW_CLASS, name)

using platform::ui::performOnMainThread;

namespace {

// Views built and not yet destroyed. Each of the two libraries has its own count.
std::atomic<int> liveViews{0};

// The kernel's thread number, so values reported by the two libraries can be compared directly.
long threadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

class ColourView final : public platform::ui::AWTCocoaComponent {
public:
    explicit ColourView(int rgb) : rgb_(rgb) {
        ++liveViews;
        // Waits for the build, so root_ and entry_ are set before anyone can get the handle.
        performOnMainThread([this] { build(); }, true);
    }
    ~ColourView() override {
        // Leaves the bridge first, while the widgets still exist; the wait below then keeps this
        // alive until the lambda that uses it has run.
        platform::ui::forgetComponent(this);
        performOnMainThread(
            [this] {
                // Destroying takes the widget out of its parent and destroys its children. The
                // reference taken in build keeps root_ itself valid until the unref.
                gtk_widget_destroy(root_);
                g_object_unref(root_);
            },
            true);
        --liveViews;
    }

    // Appends two ints for each message, the message and its value: message 5 with an Integer 7
    // adds 5, 7, and with null content 5, -1. Content that is not null has to be an Integer, as
    // its type is not checked.
    void awtMessage(int message, jobject content, JNIEnv* env) override {
        int value = -1;
        if (content) {
            jclass integer = env->FindClass("java/lang/Integer");
            jmethodID intValue = env->GetMethodID(integer, "intValue", "()I");
            value = env->CallIntMethod(content, intValue);
            env->DeleteLocalRef(integer);
        }
        // Locked only after the calls into Java, so no Java code runs while the mutex is held.
        std::lock_guard lock(mutex_);
        received_.push_back(message);
        received_.push_back(value);
        // Never reset: a single delivery off the main thread makes deliveryThread answer -1 from
        // then on.
        if (!platform::ui::isMainThread()) offMain_ = true;
        deliveryThread_ = threadId();
    }

    GtkWidget* componentWidget() override { return root_; }
    void componentDetached() override { ++detached_; }

    std::vector<int> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    long deliveryThread() {
        std::lock_guard lock(mutex_);
        return offMain_ ? -1 : deliveryThread_;
    }
    long buildThread() const { return buildThread_; }
    int detachedCount() const { return detached_; }
    std::string entryText() {
        std::string text;
        // The text GTK returns belongs to the entry, so it is copied on the main thread while the
        // caller waits.
        performOnMainThread([&] { text = gtk_entry_get_text(GTK_ENTRY(entry_)); }, true);
        return text;
    }

private:
    void build() {
        buildThread_ = platform::ui::isMainThread() ? threadId() : -1;
        root_ = gtk_overlay_new();
        // A new widget's reference is floating. Sinking it makes it the view's own, so root_
        // outlives being removed from a container.
        g_object_ref_sink(root_);
        GtkWidget* colour = gtk_drawing_area_new();
        g_signal_connect(colour, "draw", G_CALLBACK(&ColourView::draw), this);
        gtk_container_add(GTK_CONTAINER(root_), colour);
        entry_ = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry_), 8);
        gtk_widget_set_halign(entry_, GTK_ALIGN_START);
        gtk_widget_set_valign(entry_, GTK_ALIGN_START);
        gtk_widget_set_margin_start(entry_, 10);
        gtk_widget_set_margin_top(entry_, 10);
        // With start alignment the entry keeps its natural size in the corner; the default would
        // stretch it over the colour.
        gtk_overlay_add_overlay(GTK_OVERLAY(root_), entry_);
        gtk_widget_show_all(root_);
    }

    static gboolean draw(GtkWidget*, cairo_t* cr, gpointer self) {
        int rgb = static_cast<ColourView*>(self)->rgb_;
        // Splits 0xRRGGBB into fractions of one: 0xff8000 gives 1.0, about 0.502 and 0.0.
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                             (rgb & 0xff) / 255.0);
        cairo_paint(cr);
        return TRUE;
    }

    const int rgb_;
    GtkWidget* root_ = nullptr;
    GtkWidget* entry_ = nullptr;
    // Written once, before the constructor's wait ends, so it is read without the mutex.
    long buildThread_ = 0;
    std::atomic<int> detached_{0};
    std::mutex mutex_;
    std::vector<int> received_;
    bool offMain_ = false;
    long deliveryThread_ = 0;
};

// Reads the address straight as a ColourView, which relies on the base that create converts to
// lying at the very start of the object.
ColourView* viewOf(jlong handle) {
    return reinterpret_cast<ColourView*>(static_cast<intptr_t>(handle));
}

}  // namespace

// The handle is the view's address as an AWTCocoaComponent (its first base).
VIEW_EXPORT(jlong, create)(JNIEnv*, jclass, jint rgb) {
    auto view = std::make_unique<ColourView>(rgb);
    // Ownership moves into the handle; release takes it back into a unique_ptr, which destroys the
    // view on the calling thread.
    return static_cast<jlong>(
        reinterpret_cast<intptr_t>(static_cast<platform::ui::AWTCocoaComponent*>(view.release())));
}

VIEW_EXPORT(void, release)(JNIEnv*, jclass, jlong view) {
    std::unique_ptr<ColourView> owned(viewOf(view));
}

VIEW_EXPORT(jintArray, receivedOf)(JNIEnv* env, jclass, jlong view) {
    std::vector<int> pairs = viewOf(view)->received();
    jintArray result = env->NewIntArray(static_cast<jsize>(pairs.size()));
    // Skipped when the array could not be made: the OutOfMemoryError is then pending and goes to
    // the Java caller with the null.
    if (result) env->SetIntArrayRegion(result, 0, static_cast<jsize>(pairs.size()), pairs.data());
    return result;
}

// 0 until a first message arrives, -1 once one has come off the main thread.
VIEW_EXPORT(jlong, deliveryThreadOf)(JNIEnv*, jclass, jlong view) {
    return viewOf(view)->deliveryThread();
}

VIEW_EXPORT(jlong, buildThreadOf)(JNIEnv*, jclass, jlong view) {
    return viewOf(view)->buildThread();
}

VIEW_EXPORT(jint, detachedCountOf)(JNIEnv*, jclass, jlong view) {
    return viewOf(view)->detachedCount();
}

VIEW_EXPORT(jstring, entryTextOf)(JNIEnv* env, jclass, jlong view) {
    return env->NewStringUTF(viewOf(view)->entryText().c_str());
}

VIEW_EXPORT(jint, liveViewCount)(JNIEnv*, jclass) {
    return liveViews.load();
}

// Leaves the bridge without destroying the view, so a test can see what it still got.
VIEW_EXPORT(void, forgetOf)(JNIEnv*, jclass, jlong view) {
    platform::ui::forgetComponent(viewOf(view));
}

// Keeps the main thread busy for a while, from a call queued to it.
VIEW_EXPORT(void, holdMainThread)(JNIEnv*, jclass, jint millis) {
    performOnMainThread(
        [millis] { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }, false);
}

VIEW_EXPORT(void, focusOf)(JNIEnv*, jclass, jlong view) {
    platform::ui::focusComponent(viewOf(view));
    performOnMainThread([] {}, true);  // behind the hand-over, so keys typed next find it done
}
