// The peer of the browser benchmark: a bare WebKitGTK window doing the same work as the
// browser view. usage: bare_webview URL LOADS
// Prints "load_ms <median of LOADS loads>" and "rss_kb <start> <10 views open> <released>",
// memory summed over this process and its WebKit helper processes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives 0 when the process has gone or has no VmRSS line. The 6 skips the label; atol then passes
// over the padding and stops before the unit.
long rssKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// This process and every process below it.
long treeRssKb(int pid) {
    // Pages shared between processes are counted once in each of them, so the sum can exceed the
    // physical memory in use.
    long total = rssKb(pid);
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    int child;
    while (children >> child) total += treeRssKb(child);
    return total;
}

// Runs the main loop until the view reports the load finished, which WebKit also does after a
// failed load. Call it straight after starting the load, before anything else runs the loop, or
// the event may pass unseen and the wait never end.
void waitForLoad(WebKitWebView* view) {
    bool done = false;
    gulong id = g_signal_connect(view, "load-changed",
                                 G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, bool* done) {
                                     if (event == WEBKIT_LOAD_FINISHED) *done = true;
                                 }),
                                 &done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    // The handler holds the address of the local flag, so it must go before this function returns.
    g_signal_handler_disconnect(view, id);
}

struct Window {
    GtkWidget* window;
    WebKitWebView* view;
};

Window openWindow(WebKitWebContext* context) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    return {window, view};
}

// Keeps the main loop served for two seconds so late work and helper process exits can finish
// before memory is read. The 20 ms sleep keeps the wait from spinning.
void settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        g_usleep(20000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL LOADS\n", argv[0]);
        return 2;
    }
    gtk_init(nullptr, nullptr);
    const char* url = argv[1];
    int loads = std::atoi(argv[2]);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // A blank page is loaded first, so the cost of starting up WebKit's helpers stays out of the
    // timed loads.
    Window first = openWindow(context);
    webkit_web_view_load_uri(first.view, "about:blank");
    waitForLoad(first.view);
    std::vector<double> times;
    for (int i = 0; i < loads; ++i) {
        auto start = std::chrono::steady_clock::now();
        webkit_web_view_load_uri(first.view, url);
        waitForLoad(first.view);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: 4 loads print the third
    // fastest.
    std::printf("load_ms %.2f\n", times[times.size() / 2]);

    settle();
    // The baseline already includes the first window, which stays open throughout, so the later
    // figures differ from it by the ten extra views.
    long start = treeRssKb(getpid());
    std::vector<Window> windows;
    for (int i = 0; i < 10; ++i) {
        // Each view finishes loading before the next is opened, so all ten hold a page when memory
        // is read.
        windows.push_back(openWindow(context));
        webkit_web_view_load_uri(windows.back().view, url);
        waitForLoad(windows.back().view);
    }
    settle();
    long open = treeRssKb(getpid());
    // Destroying the toplevel also destroys the view inside it; the structs hold plain pointers
    // and free nothing themselves.
    for (Window& w : windows) gtk_widget_destroy(w.window);
    windows.clear();
    settle();
    long released = treeRssKb(getpid());
    std::printf("rss_kb %ld %ld %ld\n", start, open, released);
    std::fflush(stdout);
    gtk_widget_destroy(first.window);
    g_object_unref(context);
    return 0;
}
