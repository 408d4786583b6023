#pragma once
// A local file as a DataSource; positions and sizes are 32-bit (files below 2 GiB).
#include <cstdio>

#include "DataSource.h"

class FileDataSource : public DataSource {
public:
    explicit FileDataSource(const char* path);
    ~FileDataSource() override;
    FileDataSource(const FileDataSource&) = delete;
    FileDataSource& operator=(const FileDataSource&) = delete;

    int Open() override;
    int Read(void* buffer, int& length) override;
    int Seek(std::int64_t position) override;
    int Tell(std::int64_t& position) override;
    int Size(std::int64_t& size) override;
    // Closing empties the path, so a closed source cannot be opened again.
    void Close() override;

private:
    char mPath[256] = {};
    FILE* mStream = nullptr;
    std::int32_t mSize = 0;
    bool mPathTooLong = false;  // refused by Open rather than cut short
};
