#pragma once
// The video view and the audio player learn of their movies the same way: from the default
// notification centre, each delivery holding a share of the observer for its length, so a
// release from inside a host callback frees the observer only once updateStatus returns.
// None reaches an observer whose last share has gone; it unsubscribes as it goes.
#include <memory>

#include "movie/Movie.h"
#include "ui/NotificationCenter.h"

template <typename Observer>
void observeMovies(const std::shared_ptr<Observer>& observer) {
    std::weak_ptr<Observer> weak = observer;
    auto handler = [weak](const platform::ui::Notification& notification) {
        if (std::shared_ptr<Observer> self = weak.lock()) self->updateStatus(notification);
    };
    auto& center = platform::ui::NotificationCenter::defaultCenter();
    for (const char* name : {platform::movie::QTMovieDidEndNotification,
                             // Movies load after their constructor: the load state says how.
                             platform::movie::QTMovieLoadStateDidChangeNotification,
                             platform::movie::MoviePlaybackDidFailNotification}) {
        center.addObserver(observer.get(), name, nullptr, handler);
    }
}
