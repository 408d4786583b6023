/*
 * Lists the desktop's mounts and ejects one through GIO, on whichever thread calls. Both entry
 * points take gioMutex and then make a private context the thread's default, so the monitor's
 * changes and the eject's completion arrive there and not in the main loop. forEachMount walks the
 * current mounts, describe copies one into plain strings, and ejectMount starts the asynchronous
 * operation and turns the context until it has finished.
 */
#include "volumes/GioMounts.h"

#include <gio/gio.h>

#include <memory>
#include <mutex>

#include "log/SystemLog.h"

namespace platform::volumes {
namespace {

// The monitor delivers its changes to the context it was made in: ours, drained before
// each look, so no GLib main loop has to run for the list to stay current.
std::mutex gioMutex;

GMainContext* gioContext() {
    // Made once and never released, since the monitor keeps delivering to it between calls.
    static GMainContext* context = g_main_context_new();
    return context;
}

// Push and pop must pair up on one thread. Callers declare the scope after the lock, so the
// context is popped before another thread can take it.
class ContextScope {
public:
    ContextScope() { g_main_context_push_thread_default(gioContext()); }
    ~ContextScope() { g_main_context_pop_thread_default(gioContext()); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

GVolumeMonitor* monitor() {
    // The first call decides the context the monitor reports to, so a ContextScope must be in
    // place by then.
    static GVolumeMonitor* monitor = g_volume_monitor_get();
    // FALSE means no waiting: only changes already pending are handled, then the list is current.
    while (g_main_context_iteration(gioContext(), FALSE)) {
    }
    return monitor;
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using OwnedText = std::unique_ptr<char, GFree>;

// GIO may return null for a text, which becomes an empty string.
std::string text(OwnedText owned) {
    return owned ? std::string(owned.get()) : std::string();
}

MountDescription describe(GMount* mount) {
    MountDescription description;
    description.name = text(OwnedText(g_mount_get_name(mount)));
    GObjectPtr<GFile> root(g_mount_get_root(mount));
    if (root) description.rootUri = text(OwnedText(g_file_get_uri(root.get())));
    GObjectPtr<GVolume> volume(g_mount_get_volume(mount));
    if (volume) {
        description.unixDevice = text(
            OwnedText(g_volume_get_identifier(volume.get(), G_VOLUME_IDENTIFIER_KIND_UNIX_DEVICE)));
    }
    return description;
}

// Calls visit on every mount shown until it returns true; the mounts are released after.
template <typename Visit>
void forEachMount(Visit visit) {
    GList* mounts = g_volume_monitor_get_mounts(monitor());
    bool done = false;
    for (GList* item = mounts; item; item = item->next) {
        auto* mount = static_cast<GMount*>(item->data);
        // After visit returns true the loop goes on only to release the rest, as each list entry
        // holds a reference. The mount lent to visit is valid during the call only.
        if (!done && !g_mount_is_shadowed(mount)) done = visit(mount);
        g_object_unref(mount);
    }
    g_list_free(mounts);
}

// Lives on ejectMount's stack and is filled by ejectFinished; unmountOnly tells the callback which
// finish function matches the operation started.
struct EjectOutcome {
    bool finished = false;
    bool ejected = false;
    bool unmountOnly = false;
};

void ejectFinished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* outcome = static_cast<EjectOutcome*>(data);
    GError* error = nullptr;
    auto* mount = G_MOUNT(source);
    outcome->ejected = outcome->unmountOnly
                           ? g_mount_unmount_with_operation_finish(mount, result, &error)
                           : g_mount_eject_with_operation_finish(mount, result, &error);
    if (error) {
        NSLog("warning: could not eject %s: %s", text(OwnedText(g_mount_get_name(mount))),
              error->message);
        g_error_free(error);
    }
    // Set on failure too, or ejectMount would wait forever.
    outcome->finished = true;
}

VolumeStatus ejectMount(GMount* mount) {
    EjectOutcome outcome;
    if (g_mount_can_eject(mount)) {
        g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, ejectFinished,
                                     &outcome);
    } else if (g_mount_can_unmount(mount)) {
        // Set before the call starts, because ejectFinished reads it.
        outcome.unmountOnly = true;
        g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, ejectFinished,
                                       &outcome);
    } else {
        return kVolumeBusy;
    }
    while (!outcome.finished) g_main_context_iteration(gioContext(), TRUE);
    return outcome.ejected ? kVolumeNoErr : kVolumeBusy;
}

}  // namespace

std::vector<MountDescription> gioMounts() {
    std::lock_guard lock(gioMutex);
    ContextScope scope;
    std::vector<MountDescription> descriptions;
    forEachMount([&](GMount* mount) {
        descriptions.push_back(describe(mount));
        return false;
    });
    return descriptions;
}

VolumeStatus ejectGioMount(const std::string& rootUri) {
    std::lock_guard lock(gioMutex);
    ContextScope scope;
    // Stays so when no mount shown has this root.
    VolumeStatus status = kVolumeNotFound;
    forEachMount([&](GMount* mount) {
        // The URI must equal the listed one byte for byte.
        if (describe(mount).rootUri != rootUri) return false;
        status = ejectMount(mount);
        return true;
    });
    return status;
}

}  // namespace platform::volumes
