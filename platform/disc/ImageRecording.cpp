/*
 * Runs one burn on its own thread: checks the plan, opens the image files unless testing, copies
 * each track from its producer in requests of up to ten blocks, then commits the files with the
 * finished CUE text. The calling thread only constructs, polls status, aborts and destroys;
 * aborted_ is the flag the two threads share under mutex_. Failures travel up as error texts to
 * run(), which records them and lowers the busy flag. An abort is not an error: the loops simply
 * stop early and run() tests for it afterwards.
 */
#include "disc/ImageRecording.h"

#include <algorithm>
#include <cstdio>

#include "disc/CueSheet.h"
#include "disc/ImageFiles.h"
#include "disc/Keys.h"

namespace platform::disc {
namespace {

std::string fileNameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The parameters widen each number to unsigned long long, so %llu fits whatever integer type the
// caller passes. Arguments the format does not use are ignored, and text beyond 255 characters is
// cut off.
std::string text(const char* format, unsigned long long a, unsigned long long b = 0,
                 unsigned long long c = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

}  // namespace

ImageRecording::ImageRecording(Plan plan, std::shared_ptr<std::atomic<bool>> busy)
    : plan_(std::move(plan)), busy_(std::move(busy)) {
    // Speeds are in kilobytes of 1000 bytes: a request of 176.4 gives 176400 bytes per second. A
    // request of zero or less leaves bytesPerSecond_ at 0, which turns pacing off.
    double speed = std::min(plan_.settings.requestedSpeed, plan_.maximumSpeed);
    if (speed > 0) bytesPerSecond_ = speed * 1000.0;
    *busy_ = true;
    // The busy flag is raised before the thread starts because run() may fail at once and lower
    // it; in the reverse order the flag could stay raised and keep the tray locked.
    thread_ = std::thread([this] { run(); });
}

// The thread uses this object's members, so it must be joined before they go. Aborting first cuts
// short a pacing wait, but a producer call in progress still has to return.
ImageRecording::~ImageRecording() {
    abort();
    thread_.join();
}

void ImageRecording::abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    wake_.notify_all();
}

bool ImageRecording::aborted() const {
    std::lock_guard lock(mutex_);
    return aborted_;
}

// The deadline counts from start_, not from the previous request, so a slow producer is caught up
// on instead of delaying the whole burn. At 1x, 176400 bytes are due one second after the start;
// if that moment has passed there is no wait.
bool ImageRecording::pace(std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    if (bytesPerSecond_ > 0) {
        auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(bytes / bytesPerSecond_));
        wake_.wait_until(lock, due, [this] { return aborted_; });
    }
    return !aborted_;
}

// Runs before any file is opened, so a rejected plan leaves nothing on disk. Test burns go through
// the same checks.
std::optional<std::string> ImageRecording::check() const {
    if (!plan_.mediumLoaded) return "No disc is loaded in the image recorder.";
    if (plan_.layout.empty()) return "The layout holds no tracks.";
    if (!CueSheet::canName(fileNameOf(plan_.binPath))) {
        return "The image name \"" + fileNameOf(plan_.binPath) +
               "\" cannot be written into a CUE sheet.";
    }
    for (std::size_t i = 0; i < plan_.layout.size(); ++i) {
        const Track& track = *plan_.layout[i];
        if (track.blockSize() != kAudioBlockSize) {
            return text("Track %llu has blocks of %llu bytes; audio blocks have 2352.", i + 1,
                        track.blockSize());
        }
        if (track.lengthInBlocks() == 0) return text("Track %llu holds no blocks.", i + 1);
    }
    return std::nullopt;
}

// A null files pointer means a test burn: the producer is still asked for every block and pacing
// still applies, but nothing is stored. An abort also returns no error, so the caller must check
// aborted() itself.
std::optional<std::string> ImageRecording::recordTrack(std::size_t index, ImageFiles* files) {
    Track& track = *plan_.layout[index];
    const std::uint64_t blocks = track.lengthInBlocks();
    for (std::uint64_t done = 0; done < blocks && !aborted();) {
        // A track of 25 blocks is requested as 10, 10 and 5.
        auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlocksPerRequest, blocks - done));
        std::uint32_t length = count * kAudioBlockSize;
        std::uint64_t address = done * kAudioBlockSize;
        std::uint32_t flags = 0;
        std::uint32_t produced = track.producer().produceDataForTrack(
            track, buffer_.data(), length, address, kAudioBlockSize, &flags);
        // The producer must fill the request exactly; a short answer ends the burn instead of
        // leaving a gap in the audio.
        if (produced != length) {
            return text("The producer of track %llu gave %llu of %llu bytes.", index + 1, produced,
                        length);
        }
        if (files) {
            if (auto error = files->write(buffer_.data(), length)) return error;
        }
        done += count;
        bytesWritten_ += length;
        if (!pace(bytesWritten_)) break;
    }
    return std::nullopt;
}

void ImageRecording::run() {
    status_.setState(DRStatusStatePreparing);
    start_ = std::chrono::steady_clock::now();
    buffer_.resize(kBlocksPerRequest * kAudioBlockSize);
    const bool writing = !plan_.settings.testing;
    auto failed = [this](const std::string& error) {
        status_.fail(error);
        *busy_ = false;
    };

    if (auto error = check()) return failed(*error);
    std::optional<ImageFiles> files;
    if (writing) {
        files.emplace(plan_.cuePath, plan_.binPath);
        if (auto error = files->open()) return failed(*error);
    }

    CueSheet cue(fileNameOf(plan_.binPath));
    status_.setState(DRStatusStateSessionOpen);
    for (std::size_t i = 0; i < plan_.layout.size() && !aborted(); ++i) {
        status_.setState(DRStatusStateTrackWrite);
        // The track's start is the number of blocks written so far: after a first track of 300
        // blocks, the second starts at block 300.
        cue.addTrack(bytesWritten_ / kAudioBlockSize);
        // On an error the early return destroys files uncommitted, which removes the partial
        // image.
        if (auto error = recordTrack(i, files ? &*files : nullptr)) return failed(*error);
    }

    status_.setState(DRStatusStateSessionClose);
    // Only time passes here; no lead-out bytes go into the image. The 6750 blocks are 15876000
    // bytes, about 1.7 seconds at 52x.
    if (!aborted()) pace(bytesWritten_ + kLeadOutBlocks * kAudioBlockSize);
    // This is the last look at the abort flag: an abort that arrives later no longer stops the
    // commit.
    if (aborted()) {
        files.reset();  // an aborted image is incomplete: its files go
        status_.finish();
        *busy_ = false;
        return;
    }

    status_.setState(DRStatusStateFinishing);
    if (files) {
        if (auto error = files->commit(cue.text())) return failed(*error);
    }
    status_.finish();
    *busy_ = false;
}

}  // namespace platform::disc
