// The service's entry points: handles are the file objects themselves.
#include "audio/ExtAudioFile.h"

#include <memory>
#include <mutex>

#include "audio/ExtAudioFileReader.h"
#include "audio/ExtAudioFileWriter.h"

namespace {

// FFmpeg's chatter (encoder statistics) would mix into the callers' own log lines;
// its warnings and errors still come through.
void QuietFFmpegLog() {
    static std::once_flag once;
    // The level holds for the whole process, so other FFmpeg users in it are quieted too. Setting
    // it once means a level chosen later by other code is not overwritten at the next open.
    std::call_once(once, [] { av_log_set_level(AV_LOG_WARNING); });
}

}  // namespace

// A null argument returns before the output is touched; after that check, a failure leaves the
// output null, so a caller never sees a stale handle.
OSStatus ExtAudioFileOpen(const FSRef* inFSRef, ExtAudioFileRef* outExtAudioFile) {
    if (!inFSRef || !outExtAudioFile) return paramErr;
    *outExtAudioFile = nullptr;
    QuietFFmpegLog();
    std::unique_ptr<extaudio::ExtAudioFileReader> file;
    OSStatus status = extaudio::ExtAudioFileReader::open(inFSRef->path, file);
    // Ownership passes to the caller here, and ExtAudioFileDispose takes it back. On failure the
    // unique_ptr frees whatever the reader left in it.
    if (status == noErr) *outExtAudioFile = file.release();
    return status;
}

OSStatus ExtAudioFileCreateNew(const FSRef* inParentDir, const char* inFileName,
                               AudioFileTypeID inFileType,
                               const AudioStreamBasicDescription* inStreamDesc,
                               const AudioChannelLayout* inChannelLayout, UInt32 inFlags,
                               ExtAudioFileRef* outExtAudioFile) {
    if (!inParentDir || !inFileName || !*inFileName || !inStreamDesc || !outExtAudioFile)
        return paramErr;
    *outExtAudioFile = nullptr;
    // The layout serves as a check against the stream description: a stereo tag with
    // mChannelsPerFrame 1 is refused before the writer is asked to create anything.
    if (inChannelLayout) {
        UInt32 channels =
            AudioChannelLayoutTag_GetNumberOfChannels(inChannelLayout->mChannelLayoutTag);
        // This tag leaves the channels to the list of descriptions, so the tag itself holds no
        // count to compare.
        if (inChannelLayout->mChannelLayoutTag != kAudioChannelLayoutTag_UseChannelDescriptions &&
            channels != inStreamDesc->mChannelsPerFrame) {
            return kExtAudioFileError_InvalidChannelMap;
        }
    }
    QuietFFmpegLog();
    std::string path = inParentDir->path;
    // Adds a separator only where one is lacking: "/music" and "/music/" both lead to
    // "/music/a.m4a". An empty parent gives a path from the root.
    if (path.empty() || path.back() != '/') path += '/';
    path += inFileName;
    std::unique_ptr<extaudio::ExtAudioFileWriter> file;
    OSStatus status =
        extaudio::ExtAudioFileWriter::create(path, inFileType, *inStreamDesc, inFlags, file);
    if (status == noErr) *outExtAudioFile = file.release();
    return status;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef inExtAudioFile) {
    if (!inExtAudioFile) return paramErr;
    // Takes the object back, so it is deleted on return whatever finish() reports. The handle is
    // dead even after an error, and a second dispose would free it twice. The delete goes through
    // the base type, which needs a virtual destructor for readers and writers to be destroyed
    // whole.
    std::unique_ptr<OpaqueExtAudioFile> file(inExtAudioFile);
    // Runs before the delete, so the caller still learns of a failure in finishing the file.
    return file->finish();
}

OSStatus ExtAudioFileRead(ExtAudioFileRef inExtAudioFile, UInt32* ioNumberFrames,
                          AudioBufferList* ioData) {
    // The handle does not tell a reader from a writer here; the call goes to the object, whose own
    // read() answers for its kind.
    return inExtAudioFile ? inExtAudioFile->read(ioNumberFrames, ioData) : paramErr;
}

OSStatus ExtAudioFileWrite(ExtAudioFileRef inExtAudioFile, UInt32 inNumberFrames,
                           const AudioBufferList* ioData) {
    return inExtAudioFile ? inExtAudioFile->write(inNumberFrames, ioData) : paramErr;
}

OSStatus ExtAudioFileTell(ExtAudioFileRef inExtAudioFile, SInt64* outFrameOffset) {
    return inExtAudioFile ? inExtAudioFile->tell(outFrameOffset) : paramErr;
}

OSStatus ExtAudioFileGetPropertyInfo(ExtAudioFileRef inExtAudioFile,
                                     ExtAudioFilePropertyID inPropertyID, UInt32* outSize,
                                     bool* outWritable) {
    return inExtAudioFile ? inExtAudioFile->getPropertyInfo(inPropertyID, outSize, outWritable)
                          : paramErr;
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef inExtAudioFile,
                                 ExtAudioFilePropertyID inPropertyID, UInt32* ioPropertyDataSize,
                                 void* outPropertyData) {
    return inExtAudioFile
               ? inExtAudioFile->getProperty(inPropertyID, ioPropertyDataSize, outPropertyData)
               : paramErr;
}

OSStatus ExtAudioFileSetProperty(ExtAudioFileRef inExtAudioFile,
                                 ExtAudioFilePropertyID inPropertyID, UInt32 inPropertyDataSize,
                                 const void* inPropertyData) {
    return inExtAudioFile
               ? inExtAudioFile->setProperty(inPropertyID, inPropertyDataSize, inPropertyData)
               : paramErr;
}

OSStatus ExtAudioConverterSetProperty(ExtAudioConverterRef inConverter,
                                      AudioConverterPropertyID inPropertyID,
                                      UInt32 inPropertyDataSize, const void* inPropertyData) {
    // A converter handle only leads to its file, which does the work, so the file must still be
    // open when a property is set.
    if (!inConverter || !inConverter->file) return paramErr;
    return inConverter->file->setEncoderProperty(inPropertyID, inPropertyDataSize, inPropertyData);
}
