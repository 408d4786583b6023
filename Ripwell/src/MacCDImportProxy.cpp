// The library's one entry: MacCDImportJob.xy1 runs a whole import job in the call.
#include "src/MacCDImportProxy.h"

#include <cstdio>
#include <memory>

#include "afconvert.h"
#include "src/CCDImportController.h"
#include "src/TrackInfoManager.h"

namespace {

// Gives the lent source names back however the job ends.
class FilenameListsScope {
public:
    FilenameListsScope(JNIEnv* env, jobjectArray filenames, FilenameLists& lists)
        : mEnv(env), mFilenames(filenames), mLists(lists) {}
    FilenameListsScope(const FilenameListsScope&) = delete;
    FilenameListsScope& operator=(const FilenameListsScope&) = delete;
    ~FilenameListsScope() { Release(); }
    // May run early and again from the destructor, since releasing emptied lists has no effect.
    void Release() { ReleaseFilenameStrings(mEnv, mFilenames, mLists); }

private:
    JNIEnv* mEnv;
    jobjectArray mFilenames;
    // A reference, so the lists must be declared before the scope and outlive it.
    FilenameLists& mLists;
};

void LogStart(int count, const encoderConfig_s& config) {
    std::fprintf(stderr, "importing %i files (err=%i)\n", count, 0);
    std::fprintf(stderr, "file format: %s\n", config.fileType);
    std::fprintf(stderr, "data format: %s\n", config.dataFormat);
    std::fprintf(stderr, "bitrate    : %i\n", config.bitrate);
}

// Encodes the tracks in order and stops at the first nonzero result, leaving later tracks
// untouched and finished files in place. An empty list gives 0. Index i selects the names and also
// the track metadata, so both must follow the same order.
int EncodeTracks(CTrackInfoManager* tracks, CCDImportController& controller,
                 const FilenameLists& lists, const encoderConfig_s& config) {
    int result = 0;
    for (int i = 0; i < lists.count; ++i) {
        const char* source = lists.sourceNames[static_cast<std::size_t>(i)];
        const std::string& dest = lists.destNames[static_cast<std::size_t>(i)];
        std::fprintf(stderr, "import file no. %i... %s => %s\n", i + 1, source, dest.c_str());
        {
            // The inner block destroys the driver with its converter before the result is examined
            // and the closing progress call is made.
            AFConvertTool driver(tracks, &controller, i);
            result = driver.EncodeFile(source, dest.c_str(), config);
        }
        if (result != 0) break;
        // Follows the driver's own report, which gave 100 for the track but 0 for the total.
        controller.HandleProgress(0, i, 100, 100);
        std::fprintf(stderr, "import finished with %i\n", 0);
    }
    return result;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_vmq_melotrax_pc_io_discwright_MacCDImportJob_xy1(
    JNIEnv* env, jobject /*classOrInstance*/, jobject listener, jobjectArray filenames,
    jobjectArray trackInfos, jint formatCode, jstring destFolder) {
    if (!listener) {
        // Nobody could hear how the job ends, nor cancel it.
        std::fprintf(stderr, "*** ERROR *** invalid parameters, listener=0, import failed\n");
        return -5;
    }
    CCDImportController controller(env, listener);
    std::unique_ptr<CTrackInfoManager> tracks;
    if (CTrackInfoManager::CreateManager(env, trackInfos, tracks) != 0) {
        // Here the listener hears of the failure as well as the caller; the two exits below report
        // through the return value alone.
        controller.HandleError(0, kJobTrackInfoFailed);
        return kJobTrackInfoFailed;
    }
    encoderConfig_s config{};
    if (int error = GetEncoderConfig(formatCode, &config)) {
        std::fprintf(stderr, "*** ERROR *** unsupported format, err=%i\n", error);
        return -4;
    }
    FilenameLists lists;
    // A failed GetFilenames has already given back what it took, so the releasing scope starts
    // after this check.
    if (int error = GetFilenames(env, filenames, tracks.get(), destFolder, &config, lists)) {
        std::fprintf(stderr, "*** ERROR *** retrieving filenames failed, import failed, err=%i\n",
                     error);
        return -5;
    }
    FilenameListsScope names(env, filenames, lists);
    LogStart(lists.count, config);
    int result = EncodeTracks(tracks.get(), controller, lists, config);
    // The names go back to the VM before the listener hears that the job has ended.
    names.Release();
    // The listener gets the mapped status and the caller the raw result: a bad stream description
    // is 3 for one and -5 for the other. Success also passes through handleError, with status 0.
    controller.HandleError(0, JobStatusFor(result));
    return result;
}
