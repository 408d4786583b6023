#pragma once
// The GStreamer elements that movies and the movie view name or need, with the Debian
// package that brings each. The package's Depends and Recommends (cmake/Install.cmake) are
// written from this table; tests/package-install.sh checks that they agree.
namespace platform::movie {

// Once GStreamer has started: one log line for each element that is not installed,
// naming the package to install and what goes without it.
void checkRequiredElements();

}  // namespace platform::movie
