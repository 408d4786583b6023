#pragma once
// The per-track encoding driver: turns an encoder configuration into conversion
// parameters, runs the conversion and reports the finished track.
#include <cstdint>
#include <memory>
#include <string>

#include "CAQXAudioFileConverter.h"
#include "src/EncoderConfig.h"

class CCDImportController;
class CTrackInfoManager;

class AFConvertTool {
public:
    AFConvertTool(CTrackInfoManager* tracks, CCDImportController* controller, int trackPosition);
    AFConvertTool(const AFConvertTool&) = delete;
    AFConvertTool& operator=(const AFConvertTool&) = delete;
    virtual ~AFConvertTool();

    // 0 when the track was converted; else -5 (bad data format), the engine's code, or 1.
    int EncodeFile(const char* sourcePath, const char* destPath, const encoderConfig_s& config);

    virtual void Success();

    static std::uint32_t Parse4CharCode(const char* text, const char* label);

private:
    // The converter and its parameters for one track; false for an unparsable data format.
    bool Prepare(const char* sourcePath, const char* destPath, const encoderConfig_s& config);
    void PrependId3Header();

    std::unique_ptr<CAQXAudioFileConverter> mConverter;
    std::unique_ptr<CAAudioFileConverter::ConversionParameters> mParams;
    CCDImportController* mController;
    CTrackInfoManager* mTracks;
    int mTrackPosition;
    // The finished file and whether it is ADTS, for the tag header step.
    std::string mDestPath;
    bool mIsAdts = false;
};

// The engine's warning handler: "*** warning: <text> (<code>)".
void Warning(const char* message, OSStatus error);
