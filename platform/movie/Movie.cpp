/*
 * Turns a path, a URL or a block of bytes into the URI string that GstMovie::open is given. Inputs
 * that can be refused without touching a pipeline end here, with a null movie and the reason in
 * *error; whatever goes wrong later is reported by the movie itself. Files and memory use the
 * Preroll wait, URLs the Async one. On success *error is left as it was, so callers go by the
 * returned pointer.
 */
#include "movie/Movie.h"

#include <gst/gst.h>

#include "foundation/Text.h"
#include "movie/GstMovie.h"

namespace platform::movie {

namespace {

// Callers may pass a null `error`; the reason is then dropped and the null movie alone tells of
// the failure.
std::shared_ptr<Movie> failWith(std::optional<MovieError>* error, MovieError why) {
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

std::shared_ptr<Movie> Movie::movieWithFile(const String& path, std::optional<MovieError>* error,
                                            std::shared_ptr<MovieVideoOutput> video) {
    std::string utf8 = toUtf8(path);
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(utf8.c_str(), &err);
    if (!uri) {
        MovieError why{"The file path cannot be used: " + utf8, err ? err->message : ""};
        if (err) g_error_free(err);
        return failWith(error, why);
    }
    // The GLib string is copied so that it can be freed before the movie, which keeps its own
    // text, is opened.
    std::string text = uri;
    g_free(uri);
    return GstMovie::open(text, nullptr, std::move(video), GstMovie::Wait::Preroll);
}

std::shared_ptr<Movie> Movie::movieWithURL(const std::optional<URL>& url,
                                           std::optional<MovieError>* error,
                                           std::shared_ptr<MovieVideoOutput> video) {
    if (!url) return failWith(error, MovieError{"No valid URL was given", ""});
    std::string scheme = url->scheme();
    if (scheme != "file" && scheme != "http" && scheme != "https") {
        return failWith(error, MovieError{"URLs of the scheme \"" + scheme + "\" cannot be played",
                                          url->absoluteString()});
    }
    return GstMovie::open(url->absoluteString(), nullptr, std::move(video), GstMovie::Wait::Async);
}

std::shared_ptr<Movie> Movie::movieWithData(std::shared_ptr<const Data> bytes, const String& name,
                                            std::optional<MovieError>* error,
                                            std::shared_ptr<MovieVideoOutput> video) {
    if (!bytes || bytes->empty()) {
        return failWith(error, MovieError{"No data to play", "under the name " + toUtf8(name)});
    }
    auto memory = std::make_unique<MemorySource>(std::move(bytes));
    return GstMovie::open("appsrc://" + toUtf8(name), std::move(memory), std::move(video),
                          GstMovie::Wait::Preroll);
}

}  // namespace platform::movie
