#pragma once
// Where a player or view keeps its current movie when one thread replaces it while others
// query and command it: each reader takes its own reference, so a replacement never frees
// the movie under it. The lock covers only the copy of the pointer; nothing is called
// while it is held.
#include <memory>
#include <mutex>

#include "movie/Movie.h"

namespace platform::movie {

class MovieSlot {
public:
    std::shared_ptr<Movie> load() const {
        std::lock_guard lock(mutex_);
        return movie_;
    }

    // The movie that was there; the caller's reference may be the last one.
    std::shared_ptr<Movie> exchange(std::shared_ptr<Movie> movie) {
        std::lock_guard lock(mutex_);
        movie_.swap(movie);
        return movie;
    }

    // Replaces the movie only while it still is `expected`; true when it did.
    bool compareExchange(const std::shared_ptr<Movie>& expected, std::shared_ptr<Movie> movie) {
        std::lock_guard lock(mutex_);
        if (movie_ != expected) return false;
        movie_.swap(movie);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Movie> movie_;
};

}  // namespace platform::movie
