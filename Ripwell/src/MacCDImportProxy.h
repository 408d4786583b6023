#pragma once
// The import job behind MacCDImportJob.xy1: the name lists of a job and the routines
// that build, derive and release them.
#include <jni.h>

#include <string>
#include <vector>

#include "src/EncoderConfig.h"

class CTrackInfoManager;

// The names of one job, entry i for track i. Source names are the VM's own string
// contents, lent until ReleaseFilenameStrings.
struct FilenameLists {
    std::vector<const char*> sourceNames;
    std::vector<std::string> destNames;
    int count = 0;
};

// 0, -1 (null environment, file-name array or folder), -2 (no extension in the
// configuration) or -3 (a null file name); on failure `lists` holds nothing.
int GetFilenames(JNIEnv* env, jobjectArray filenames, const CTrackInfoManager* tracks,
                 jstring destFolder, const encoderConfig_s* config, FilenameLists& lists);

// folder + '/' + the source's last component with `extension` in place of its own.
void ConstructDestFilename(const char* sourcePath, const char* extension, const char* folder,
                           std::string& outName);

// Gives the source names back to the VM and empties both lists.
void ReleaseFilenameStrings(JNIEnv* env, jobjectArray filenames, FilenameLists& lists);

// The statuses the listener's handleError gets at the end of a job.
enum JobStatus : int {
    kJobDone = 0,
    kJobStatusOfResultMinus7 = 2,  // a driver result of -7 (none of today's paths gives it)
    kJobFormatProblem = 3,         // -6 to -1: format problems, bad stream description
    kJobTrackInfoFailed = 4,       // the track-info set could not be built; no track started
    kJobPlatformError = 6,         // a platform status, or 1 for an unexpected failure
    kJobCancelled = 7,             // the listener cancelled
};

// The status the listener's handleError gets for a failed track's result.
int JobStatusFor(int encodeResult);
