/*
 * Connects a conversion to its import controller and writes the track's tags. The base class calls
 * these overrides from its copy loop and once before it, when the output file is already open.
 * Without a controller the conversion runs unreported and cannot be cancelled from here.
 */
#include "CAQXAudioFileConverter.h"

#include "Utility/CAXException.h"
#include "src/CCDImportController.h"
#include "src/StandardUtf8.h"
#include "src/TrackInfo.h"

CAQXAudioFileConverter::CAQXAudioFileConverter(CCDImportController* controller, int trackPosition)
    : mController(controller), mTrackPosition(trackPosition) {}

CAQXAudioFileConverter::~CAQXAudioFileConverter() = default;

bool CAQXAudioFileConverter::Progress(SInt64 framesRead, SInt64 totalFrames) {
    // An empty source has nothing to count; it reads as not yet begun.
    SInt64 percent = totalFrames > 0 ? framesRead * 100 / totalFrames : 0;
    // 50 of 200 frames are sent as 25; a result of 100 is not sent from here.
    if (mController && percent <= 99)
        mController->HandleProgress(0, mTrackPosition, static_cast<int>(percent), 0);
    // Cancelling goes through ShouldTerminateConversion, so this hook does not stop the copy.
    return false;
}

bool CAQXAudioFileConverter::ShouldTerminateConversion() {
    return mController ? mController->WasCancelled() : false;
}

void CAQXAudioFileConverter::BeginConversion() {
    if (!mTrack || Parameters().output.fileType != kAudioFileMPEG4Type) return;
    WriteTextTag("title", mTrack->GetTitle());
    WriteTextTag("artist", mTrack->GetArtist());
    WriteTextTag("album", mTrack->GetAlbum());
    WriteTextTag("genre", mTrack->GetGenre());
    if (mTrack->GetCoverBytes()) WriteCoverArt();
}

// An empty value writes no tag. A failed write throws and so ends the conversion, unlike failed
// cover art.
void CAQXAudioFileConverter::WriteTextTag(const char* key, const char* value) {
    if (!value[0]) return;
    // The tag holds a bare pointer into this string, which must live until the property is set.
    std::string text = ripwell::StandardUtf8(value);
    ExtAudioFileMetadataTag tag{key, text.c_str()};
    XThrowIfError(
        ExtAudioFileSetProperty(OutputFile(), kExtAudioFileProperty_MetadataTag, sizeof tag, &tag),
        "Couldn't set file's metadata");
}

void CAQXAudioFileConverter::WriteCoverArt() {
    ExtAudioFileCoverArt art{mTrack->GetCoverBytes(),
                             static_cast<UInt32>(mTrack->GetCoverBytesLength())};
    OSStatus error =
        ExtAudioFileSetProperty(OutputFile(), kExtAudioFileProperty_CoverArt, sizeof art, &art);
    // A picture the file cannot carry leaves the track without cover art, nothing more.
    if (error != noErr) CAXException::Warning("cover art not written", error);
}
