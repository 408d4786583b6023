#pragma once
// The host's data-source object (com/vmq/melotrax/pc/x/dS) as a DataSource. Any thread
// may use it: an operation attaches a platform thread for its call and detaches again.
#include <jni.h>

#include "DataSource.h"
#include "GlobalRef.h"
#include "MethodTable.h"

class JavaDataSource : public DataSource {
public:
    JavaDataSource(JNIEnv* env, jobject dataSource);
    ~JavaDataSource() override;
    JavaDataSource(const JavaDataSource&) = delete;
    JavaDataSource& operator=(const JavaDataSource&) = delete;

    int Open() override;
    int Read(void* buffer, int& length) override;
    int Seek(std::int64_t position) override;
    int Tell(std::int64_t& position) override;
    int Size(std::int64_t& size) override;
    void Close() override;

    // The stream methods, in this order.
    enum Method { kRead, kSeek, kTell, kSize, kClose, kMethodCount };

private:
    GlobalRef mDsGlobalRef;
    MethodTable<kMethodCount> mMethods;
    std::int64_t mSize = -1;
};
