#pragma once
// The conversion engine as the import job runs it: progress and cancel go to the Java
// listener, and an MPEG-4 output gets the track's tags before its first frame.
#include "Utility/CAAudioFileConverter.h"

class CCDImportController;
class CTrackInfo;

class CAQXAudioFileConverter : public CAAudioFileConverter {
public:
    CAQXAudioFileConverter(CCDImportController* controller, int trackPosition);
    ~CAQXAudioFileConverter() override;

    // The record whose tags an MPEG-4 output carries; may be null.
    void SetTrackInfo(const CTrackInfo* track) { mTrack = track; }

    bool Progress(SInt64 framesRead, SInt64 totalFrames) override;
    bool ShouldTerminateConversion() override;
    void BeginConversion() override;

private:
    void WriteTextTag(const char* key, const char* value);
    void WriteCoverArt();

    CCDImportController* mController;
    int mTrackPosition;
    const CTrackInfo* mTrack = nullptr;
};
