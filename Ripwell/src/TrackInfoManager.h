#pragma once
// The track records of one import job, by their position in the Java array.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "src/TrackInfo.h"

class CTrackInfoManager {
public:
    // Takes ownership of the records; an entry may be null.
    explicit CTrackInfoManager(std::vector<std::unique_ptr<CTrackInfo>> tracks);

    std::int32_t GetTrackCount() const { return mCount; }
    // The record at an array position; null outside 0..count-1 or for a null entry.
    const CTrackInfo* GetTrack(std::int32_t position) const;

    // Copies every CDImportTrackInfo of the array into a new set; 0 on success, when
    // `out` owns the set. On failure `out` stays empty and the reason is logged.
    static int CreateManager(JNIEnv* env, jobjectArray trackInfos,
                             std::unique_ptr<CTrackInfoManager>& out);

private:
    std::vector<std::unique_ptr<CTrackInfo>> mTracks;
    std::int32_t mCount;
};
