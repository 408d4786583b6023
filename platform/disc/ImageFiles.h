#pragma once
// The two files of a disc image, written under temporary names and put in place only
// when the image is complete; an image left incomplete is removed.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace platform::disc {

class ImageFiles {
public:
    ImageFiles(std::string cuePath, std::string binPath);
    ~ImageFiles();
    ImageFiles(const ImageFiles&) = delete;
    ImageFiles& operator=(const ImageFiles&) = delete;

    // Each returns an error text on failure.
    std::optional<std::string> open();
    std::optional<std::string> write(const std::uint8_t* bytes, std::size_t size);
    std::optional<std::string> commit(const std::string& cueText);

private:
    void discard();

    std::string cuePath_, binPath_;
    std::FILE* bin_ = nullptr;
    bool committed_ = false;
};

}  // namespace platform::disc
