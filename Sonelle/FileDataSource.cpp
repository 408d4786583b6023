/*
 * Serves a local file through C stdio. The constructor only stores the path; Open opens the stream
 * and measures it, and Read, Seek and Tell then work at that stream's current position. Without an
 * open stream those three fail, while Size answers from the length taken in Open.
 */
#include "FileDataSource.h"

#include <cstdint>
#include <cstring>

FileDataSource::FileDataSource(const char* path) {
    if (!path) return;
    size_t length = std::strlen(path);
    // The terminating zero needs a place too, so the longest path kept is 255 bytes.
    if (length >= sizeof mPath) {
        mPathTooLong = true;
        return;
    }
    std::memcpy(mPath, path, length + 1);
}

FileDataSource::~FileDataSource() {
    Close();
}

int FileDataSource::Open() {
    if (mPathTooLong) {
        printf("file path too long for FileDataSource (more than %zu bytes)\n", sizeof mPath - 1);
        return -1;
    }
    if (mStream) {  // opened again: the old stream would otherwise be lost
        fclose(mStream);
        mStream = nullptr;
    }
    mStream = fopen(mPath, "rb");
    if (!mStream) {
        printf("file open failed for %s\n", mPath);
        return -1;
    }
    // The position at the end is the length; seeking back to 0 lets the first Read start at the
    // first byte.
    long size = -1;
    if (fseek(mStream, 0, SEEK_END) == 0) size = ftell(mStream);
    if (size < 0 || size > INT32_MAX || fseek(mStream, 0, SEEK_SET) != 0) {
        printf("file too large or not seekable for FileDataSource: %s\n", mPath);
        fclose(mStream);
        mStream = nullptr;
        return -1;
    }
    mSize = static_cast<std::int32_t>(size);
    return 0;
}

int FileDataSource::Read(void* buffer, int& length) {
    if (!mStream || length < 0) return -1;
    // At the end of the file fread delivers 0 bytes, which is still a success, with length 0.
    length = static_cast<int>(fread(buffer, 1, static_cast<size_t>(length), mStream));
    return 0;
}

int FileDataSource::Seek(std::int64_t position) {
    if (!mStream) return -1;
    return fseek(mStream, static_cast<std::int32_t>(position), SEEK_SET);
}

int FileDataSource::Tell(std::int64_t& position) {
    position = mStream ? ftell(mStream) : -1;
    return position == -1 ? -1 : 0;
}

int FileDataSource::Size(std::int64_t& size) {
    size = mSize;
    return 0;
}

void FileDataSource::Close() {
    if (!mStream) return;
    fclose(mStream);
    mStream = nullptr;
    mPath[0] = 0;
    mSize = 0;
}
