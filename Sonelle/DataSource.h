#pragma once
// A byte source the audio-file service reads through the callbacks, at any position.
// Statuses: 0 for success, negative for failure.
#include <cstdint>

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int Open() = 0;
    // length: bytes wanted on entry, bytes delivered on return.
    virtual int Read(void* buffer, int& length) = 0;
    virtual int Seek(std::int64_t position) = 0;
    virtual int Tell(std::int64_t& position) = 0;
    virtual int Size(std::int64_t& size) = 0;
    virtual void Close() = 0;
};
