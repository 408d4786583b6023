// Source and destination names of an import job.
#include <cstdio>
#include <cstring>

#include "LogInt.h"
#include "Utility/CAAudioFileConverter.h"
#include "src/JniScope.h"
#include "src/MacCDImportProxy.h"
#include "src/TrackInfoManager.h"

namespace {

// The last '.' of the component that is neither its first nor its last character.
const char* ExtensionDot(const char* component) {
    std::size_t length = std::strlen(component);
    // Shorter names cannot have a dot between two characters, and for lengths below 2 the unsigned
    // subtraction below would wrap around.
    if (length < 3) return nullptr;
    // Starts at the last but one character and stops before index 0: "song.wav" gives the dot at
    // 4, while ".wav" and "song." give none.
    for (std::size_t i = length - 2; i > 0; --i) {
        if (component[i] == '.') return component + i;
    }
    return nullptr;
}

// Names of tracks 0..count-1; false (with the names got so far kept) on a null element.
bool TakeSourceNames(JNIEnv* env, jobjectArray filenames, FilenameLists& lists) {
    for (int i = 0; i < lists.count; ++i) {
        // The local reference ends with each round, so a long list does not fill the VM's
        // reference table. The characters stay lent, and the array still holds the string.
        LocalRef<jstring> name(env, static_cast<jstring>(env->GetObjectArrayElement(filenames, i)));
        const char* chars = name ? env->GetStringUTFChars(name.get(), nullptr) : nullptr;
        if (!chars) {
            std::fprintf(stderr, "*** ERROR *** file name no. %i is null\n", i + 1);
            return false;
        }
        // Stored at once, so that after a later failure the release routine finds each string
        // taken so far.
        lists.sourceNames[static_cast<std::size_t>(i)] = chars;
    }
    return true;
}

void MakeDestNames(const CTrackInfoManager* tracks, const char* folder,
                   const encoderConfig_s& config, FilenameLists& lists) {
    for (int i = 0; i < lists.count; ++i) {
        const CTrackInfo* track = tracks ? tracks->GetTrack(i) : nullptr;
        std::string& dest = lists.destNames[static_cast<std::size_t>(i)];
        // A name from Java is used as it stands, without the folder or the configured extension. A
        // missing manager, track or name leads to a derived one.
        if (track && track->GetFilename()) {
            dest = track->GetFilename();
            std::fprintf(stderr, "using name from Java side: %s\n", dest.c_str());
        } else {
            ConstructDestFilename(lists.sourceNames[static_cast<std::size_t>(i)], config.extension,
                                  folder, dest);
        }
        std::fprintf(stderr, "dest filename: %s\n", dest.c_str());
    }
}

}  // namespace

// With folder "/out" and extension ".aac", "/in/song.wav" becomes "/out/song.aac". A component of
// ".wav" has no usable dot and becomes "/out/.wav.aac".
void ConstructDestFilename(const char* sourcePath, const char* extension, const char* folder,
                           std::string& outName) {
    const char* slash = std::strrchr(sourcePath, '/');
    const char* component = slash ? slash + 1 : sourcePath;
    const char* dot = ExtensionDot(component);
    // Without a usable dot the whole component is the base name.
    std::size_t baseLength =
        dot ? static_cast<std::size_t>(dot - component) : std::strlen(component);
    outName = folder;
    // An empty folder leaves the name relative instead of putting it at the root.
    if (!outName.empty() && outName.back() != '/') outName += '/';
    outName.append(component, baseLength);
    outName += extension;
}

// Takes the source names first and derives the destinations from them. On success the caller owes
// a ReleaseFilenameStrings call with the same array; on failure nothing remains lent. An empty
// array succeeds with a count of 0.
int GetFilenames(JNIEnv* env, jobjectArray filenames, const CTrackInfoManager* tracks,
                 jstring destFolder, const encoderConfig_s* config, FilenameLists& lists) {
    lists = FilenameLists{};
    if (!env || !filenames || !destFolder) {
        std::fprintf(stderr,
                     "*** ERROR *** invalid parameters, env=%i, filenames=%i, destFolder=%i\n",
                     asLogInt(env), asLogInt(filenames), asLogInt(destFolder));
        return -1;
    }
    lists.count = env->GetArrayLength(filenames);
    // The null entries mark names not yet taken, which the release routine skips if
    // TakeSourceNames stops halfway.
    lists.sourceNames.assign(static_cast<std::size_t>(lists.count), nullptr);
    lists.destNames.assign(static_cast<std::size_t>(lists.count), std::string());
    ripwell::UtfChars folder(env, destFolder);
    if (!config || !config->extension || !folder.get()) {
        std::fprintf(stderr, "*** ERROR *** invalid parameters\n");
        // No source name has been taken yet, so resetting the lists is enough here.
        lists = FilenameLists{};
        return -2;
    }
    if (!TakeSourceNames(env, filenames, lists)) {
        ReleaseFilenameStrings(env, filenames, lists);
        return -3;
    }
    MakeDestNames(tracks, folder.get(), *config, lists);
    return 0;
}

void ReleaseFilenameStrings(JNIEnv* env, jobjectArray filenames, FilenameLists& lists) {
    for (int i = 0; i < lists.count; ++i) {
        const char* chars = lists.sourceNames[static_cast<std::size_t>(i)];
        if (!chars) continue;
        // The array is asked again for the string each name came from, so its elements must not
        // have been replaced since the names were taken.
        LocalRef<jstring> name(env, static_cast<jstring>(env->GetObjectArrayElement(filenames, i)));
        env->ReleaseStringUTFChars(name.get(), chars);
    }
    // With the count back at 0, a second call does nothing.
    lists = FilenameLists{};
}

int JobStatusFor(int encodeResult) {
    if (encodeResult == 0) return kJobDone;
    // Tested before the ranges, so a cancelled conversion keeps its own status whatever number
    // stands for it.
    if (encodeResult == kConversionCanceled) return kJobCancelled;
    if (encodeResult == -7) return kJobStatusOfResultMinus7;
    // The driver's -5 for a bad stream description lands here and becomes 3. Results such as 1 or
    // -50 fall through to 6.
    if (encodeResult >= -6 && encodeResult <= -1) return kJobFormatProblem;
    return kJobPlatformError;
}
