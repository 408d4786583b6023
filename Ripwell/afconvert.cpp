/*
 * Drives the encoding of one track. EncodeFile has Prepare build the parameters and the converter,
 * runs the conversion, then calls Success for the tag and the progress report. Prepare also stores
 * the destination path and the ADTS flag that Success relies on, so it has to come first.
 * Exceptions stop in EncodeFile and leave it as result codes. The track manager and the controller
 * are held as plain pointers, so they must outlive the tool.
 */
#include "afconvert.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Utility/CAStreamBasicDescription.h"
#include "Utility/CAXException.h"
#include "src/CCDImportController.h"
#include "src/Id3Prefix.h"
#include "src/StandardUtf8.h"
#include "src/TrackInfoManager.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower is undefined for negative values other than EOF, hence the detour through unsigned
    // char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void Warning(const char* message, OSStatus error) {
    std::fprintf(stderr, "*** warning: %s (%s)\n", message,
                 CAXException::FormatError(error).c_str());
}

AFConvertTool::AFConvertTool(CTrackInfoManager* tracks, CCDImportController* controller,
                             int trackPosition)
    : mController(controller), mTracks(tracks), mTrackPosition(trackPosition) {}

AFConvertTool::~AFConvertTool() = default;

// Packs four characters with the first in the highest byte, so "aac " becomes 0x61616320. A
// character may also be written as \x and two hex digits, which count as one. Text that is null,
// too short, too long or has a broken escape is reported and gives 0.
std::uint32_t AFConvertTool::Parse4CharCode(const char* text, const char* label) {
    std::uint32_t code = 0;
    int count = 0;
    const char* cursor = text;
    while (cursor && *cursor && count < 4) {
        int value = static_cast<unsigned char>(*cursor);
        if (cursor[0] == '\\' && cursor[1] == 'x') {
            int high = HexValue(cursor[2]);
            // The second digit is read only after a valid first one, so a text ending inside an
            // escape is not read past its terminator.
            int low = high < 0 ? -1 : HexValue(cursor[3]);
            if (low < 0) break;
            value = high * 16 + low;
            cursor += 4;
        } else {
            ++cursor;
        }
        code = (code << 8) | static_cast<std::uint32_t>(value);
        ++count;
    }
    if (!cursor || count != 4 || *cursor != '\0') {
        std::fprintf(stderr, "invalid 4-char-code argument for %s: '%s'\n\n", label,
                     text ? text : "");
        return 0;
    }
    return code;
}

int AFConvertTool::EncodeFile(const char* sourcePath, const char* destPath,
                              const encoderConfig_s& config) {
    try {
        if (!Prepare(sourcePath, destPath, config)) return -5;
        mConverter->ConvertFile(*mParams);
        // Runs inside the try block, so an exception from the tag or progress step also becomes a
        // result code.
        Success();
        return 0;
    } catch (const CAXException& error) {
        std::fprintf(stderr, "Error: %s (%s)\n", error.Operation(),
                     CAXException::FormatError(error.Error()).c_str());
        return error.Error();
    } catch (...) {
        std::fprintf(stderr, "An unknown error occurred\n");
        return 1;
    }
}

bool AFConvertTool::Prepare(const char* sourcePath, const char* destPath,
                            const encoderConfig_s& config) {
    mParams = std::make_unique<CAAudioFileConverter::ConversionParameters>();
    mConverter = std::make_unique<CAQXAudioFileConverter>(mController, mTrackPosition);
    CAXException::SetWarningHandler(Warning);

    CAAudioFileConverter::ConversionParameters& params = *mParams;
    params.flags = CAAudioFileConverter::kOpt_OverwriteOutputFile;
    // The names come from Java strings; the file system wants their standard UTF-8.
    params.input.filePath = ripwell::StandardUtf8(sourcePath);
    params.output.filePath = ripwell::StandardUtf8(destPath);
    params.output.bitRate = config.bitrate;
    params.output.fileType = Parse4CharCode(config.fileType, "destFileType");
    if (!ParseStreamDescription(config.dataFormat, params.output.dataFormat)) return false;
    // The converted path is kept, so that the tag step opens the file under the same name the
    // converter was given.
    mDestPath = *params.output.filePath;
    mIsAdts = params.output.fileType == kAudioFileAAC_ADTSType;
    if (mTracks) mConverter->SetTrackInfo(mTracks->GetTrack(mTrackPosition));
    return true;
}

void AFConvertTool::Success() {
    // The header goes in before 100 percent is reported, so the listener hears of a finished track
    // once its file has its final form.
    if (mIsAdts) PrependId3Header();
    if (mController) mController->HandleProgress(0, mTrackPosition, 100, 0);
}

void AFConvertTool::PrependId3Header() {
    const CTrackInfo* track = mTracks ? mTracks->GetTrack(mTrackPosition) : nullptr;
    if (!track || !track->GetId3HdrBytes()) return;
    int error = PrependHeader(mDestPath.c_str(), track->GetId3HdrBytes(),
                              static_cast<std::size_t>(track->GetId3HdrBytesLength()));
    // The audio is complete either way; only the tag is missing.
    if (error != 0) Warning("couldn't write the ID3 header", error);
}
