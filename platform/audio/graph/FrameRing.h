#pragma once
// A single-producer single-consumer ring of interleaved float frames: the file
// player's reading thread writes, the audio thread reads, neither ever waits on a lock.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform::audio {

class FrameRing {
public:
    FrameRing(size_t frames, unsigned channels)
        : capacity_(frames), channels_(channels), samples_(frames * channels) {}

    size_t Capacity() const { return capacity_; }
    unsigned Channels() const { return channels_; }
    size_t Readable() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    size_t Writable() const { return capacity_ - Readable(); }

    // Producer: copies up to `frames` frames in; the number taken.
    size_t Write(const float* in, size_t frames) {
        size_t w = write_.load(std::memory_order_relaxed);
        size_t n = std::min(frames, capacity_ - (w - read_.load(std::memory_order_acquire)));
        Copy(in, w, n, /*into=*/true, nullptr);
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer: copies up to `frames` frames out; the number given.
    size_t Read(float* out, size_t frames) {
        size_t r = read_.load(std::memory_order_relaxed);
        size_t n = std::min(frames, write_.load(std::memory_order_acquire) - r);
        Copy(nullptr, r, n, /*into=*/false, out);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    void Copy(const float* in, size_t position, size_t frames, bool into, float* out) {
        size_t start = position % capacity_;
        size_t first = std::min(frames, capacity_ - start);
        float* ring = samples_.data();
        if (into) {
            std::copy_n(in, first * channels_, ring + start * channels_);
            std::copy_n(in + first * channels_, (frames - first) * channels_, ring);
        } else {
            std::copy_n(ring + start * channels_, first * channels_, out);
            std::copy_n(ring, (frames - first) * channels_, out + first * channels_);
        }
    }

    const size_t capacity_;
    const unsigned channels_;
    std::vector<float> samples_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

}  // namespace platform::audio
