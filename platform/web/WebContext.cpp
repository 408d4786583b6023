/*
 * Builds, on first use, the web context and the user content manager that views share, and holds
 * back page loads until the ping rule has been dealt with. Asking for the user content starts an
 * asynchronous compile of the rule in a temporary folder; its callback adds the filter, removes
 * the folder and runs the waiting work. A failed compile is logged and releases the waiting work
 * too, so pages still load, only without the rule. Form reports from the capture script arrive
 * here as script messages and are stored for the navigation policy.
 */
#include "web/WebContext.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "log/SystemLog.h"
#include "ui/ProcessLifetime.h"
#include "web/Downloads.h"
#include "web/FormCapture.h"

namespace platform::web {
namespace {

// Hyperlink auditing cannot be turned off in this backend any more; a content rule still
// drops the ping before it is sent.
const char* const kPageRules =
    R"([{"trigger":{"url-filter":".*","resource-type":["ping"]},"action":{"type":"block"}}])";
const char* const kPageRulesId = "melotrax-page-rules";

// Plain pointers without a lock, filled once by the shared getters and not released here.
WebKitWebContext* context = nullptr;
WebKitUserContentManager* userContent = nullptr;

// Work is queued only while ready is false; each entry is keyed by its owner's address so that it
// can be replaced or cancelled.
struct RulesState {
    bool ready = false;
    std::vector<std::pair<const void*, std::function<void()>>> waiting;
};

RulesState& rules() {
    static ui::ProcessLifetime<RulesState> state;
    return state.get();
}

WebKitWebContext* makeContext() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kPageMemoryLimitMB);
    // A fraction of the limit: 1.0 of 1024 MB ends the process at 1024 MB. Usage is polled every
    // 0.5 seconds, so a page can pass the limit briefly.
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, 0.5);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    auto* made =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", memory, nullptr));
    // The context keeps its own reference to the data manager and its own copy of the settings, so
    // both local ones are given up here.
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    refuseDownloads(made);
    return made;
}

void onFormMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    // A message that does not yield a form is dropped. The JavaScript value is borrowed from the
    // result and is not freed here.
    if (auto form = submittedFormFrom(webkit_javascript_result_get_js_value(result))) {
        rememberSubmittedForm(std::move(*form));
    }
}

void rulesReady() {
    RulesState& state = rules();
    state.ready = true;
    // The flag is set first, so work that calls whenPageRulesReady again runs at once. The list is
    // moved out before the loop, so a change to state.waiting cannot disturb the iteration.
    for (auto& [owner, work] : std::exchange(state.waiting, {})) work();
}

// The store keeps the compiled rules in a folder of its own; once they are loaded nothing
// reads it again, so it is removed at once.
void removeFolder(const std::string& folder) {
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir)) {
            g_remove((folder + "/" + name).c_str());
        }
        g_dir_close(dir);
    }
    // Removes only an empty folder, hence the loop over its entries first.
    g_rmdir(folder.c_str());
}

void onRulesCompiled(GObject* store, GAsyncResult* result, gpointer folder) {
    GError* error = nullptr;
    WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (filter) {
        // The manager takes its own reference, so the one from the save is dropped next.
        webkit_user_content_manager_add_filter(userContent, filter);
        webkit_user_content_filter_unref(filter);
    } else {
        NSLog("*** WARNING *** hyperlink-auditing pings are not refused: %s",
              error ? error->message : "no rules");
        g_clear_error(&error);
    }
    removeFolder(static_cast<const char*>(folder));
    g_free(folder);
    // Balances the reference compileRules got when it made the store; the store has to outlive the
    // asynchronous save.
    g_object_unref(store);
    rulesReady();
}

void compileRules() {
    GError* error = nullptr;
    gchar* folder = g_dir_make_tmp("melotrax-page-rules-XXXXXX", &error);
    if (!folder) {
        NSLog("*** WARNING *** hyperlink-auditing pings are not refused: %s", error->message);
        g_clear_error(&error);
        // Without a folder no callback will come, so the waiting work is released here.
        rulesReady();
        return;
    }
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
    // The bytes are not copied; that works because kPageRules is a literal that outlives the save.
    GBytes* source = g_bytes_new_static(kPageRules, std::char_traits<char>::length(kPageRules));
    // The callback frees the folder's name.
    webkit_user_content_filter_store_save(store, kPageRulesId, source, nullptr, onRulesCompiled,
                                          folder);
    g_bytes_unref(source);
}

WebKitUserContentManager* makeUserContent() {
    WebKitUserContentManager* made = webkit_user_content_manager_new();
    g_signal_connect(made, (std::string("script-message-received::") + kFormCaptureHandler).c_str(),
                     G_CALLBACK(onFormMessage), nullptr);
    // The handler exists only in the capture script's own world, so a page's scripts cannot post
    // forged forms to it. The signal is connected first, so no message arrives unheard.
    webkit_user_content_manager_register_script_message_handler_in_world(made, kFormCaptureHandler,
                                                                         kFormCaptureWorld);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        formCaptureScript(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFormCaptureWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(made, script);
    webkit_user_script_unref(script);
    return made;
}

}  // namespace

WebKitWebContext* sharedWebContext() {
    if (!context) context = makeContext();
    return context;
}

WebKitUserContentManager* sharedUserContent() {
    if (!userContent) {
        // Assigned before the compile starts, because onRulesCompiled adds the filter through this
        // pointer.
        userContent = makeUserContent();
        compileRules();
    }
    return userContent;
}

void whenPageRulesReady(const void* owner, std::function<void()> work) {
    RulesState& state = rules();
    if (state.ready) return work();
    // One entry per owner: if a view asks for page A and then page B before the rules are ready,
    // only B is loaded.
    std::erase_if(state.waiting, [&](const auto& entry) { return entry.first == owner; });
    state.waiting.emplace_back(owner, std::move(work));
}

void cancelPageRulesWait(const void* owner) {
    std::erase_if(rules().waiting, [&](const auto& entry) { return entry.first == owner; });
}

}  // namespace platform::web
