/*
 * Reads an array of Java track objects into CTrackInfo copies. CreateManager looks up the getters
 * once, has ReadTrack call them on each element, and hands over a manager only when the whole
 * array was read. Positions in the array are kept, so GetTrack(i) answers for element i and gives
 * null where the array had none. The first getter that throws ends the whole read.
 */
#include "src/TrackInfoManager.h"

#include <cstdio>

#include "JavaCall.h"
#include "MethodTable.h"
#include "src/JniScope.h"

namespace {

using ripwell::UtfChars;

constexpr const char* kTrackInfoClass = "com/vmq/melotrax/pc/io/discwright/CDImportTrackInfo";

// The getters, in this order.
enum Getter {
    // The values index kGetters and the method table built from it, so a new getter needs the same
    // place in both lists.
    kGetIndex,
    kGetArtist,
    kGetTitle,
    kGetAlbum,
    kGetGenre,
    kGetFilename,
    kGetCoverBytes,
    kGetCoverMimeType,
    kGetGnTagId,
    kGetGnExtendedDataId,
    kGetID3Header,
    kGetterCount
};

constexpr const char* kString = "()Ljava/lang/String;";
constexpr JavaMethod kGetters[] = {
    {"getIndex", "()I"},       {"getArtist", kString},
    {"getTitle", kString},     {"getAlbum", kString},
    {"getGenre", kString},     {"getFilename", kString},
    {"getCoverBytes", "()[B"}, {"getCoverMimeType", kString},
    {"getGnTagId", kString},   {"getGnExtendedDataId", kString},
    {"getID3Header", "()[B"},
};
// Catches a missing or surplus entry at compile time, though not two entries in the wrong order.
static_assert(std::size(kGetters) == kGetterCount);

using TrackInfoMethods = MethodTable<kGetterCount>;

int LookUpMethods(JNIEnv* env, TrackInfoMethods& methods) {
    LocalRef<jclass> trackInfoClass(env, env->FindClass(kTrackInfoClass));
    if (!trackInfoClass) {
        // A failed FindClass leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared. The job still calls the listener after this failure.
        env->ExceptionClear();
        std::fprintf(stderr, "*** ERROR *** class %s not found\n", kTrackInfoClass);
        return -1;
    }
    methods = TrackInfoMethods(env, trackInfoClass.get(), kGetters);
    if (const JavaMethod* missing = methods.firstMissing()) {
        std::fprintf(stderr, "*** ERROR *** %s has no method %s%s\n", kTrackInfoClass,
                     missing->name, missing->signature);
        return -2;
    }
    return 0;
}

// One call of an object getter; false when it threw.
template <typename T>
bool CallObject(JNIEnv* env, jobject object, jmethodID method, T& out) {
    // An optional that holds null is a success and passes the null on; an empty one is the
    // failure.
    std::optional<T> answer = JavaCall(env).call<T>(object, method);
    out = answer.value_or(nullptr);
    return answer.has_value();
}

std::vector<std::uint8_t> CopyArray(JNIEnv* env, jbyteArray array) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(env->GetArrayLength(array)));
    // Copies straight into the vector, so there are no array elements to release afterwards. An
    // empty array gives an empty vector.
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<jbyte*>(bytes.data()));
    return bytes;
}

// Reads one element in the documented call order; null when a getter threw.
std::unique_ptr<CTrackInfo> ReadTrack(JNIEnv* env, jobject element, const TrackInfoMethods& m) {
    std::optional<jint> index = JavaCall(env).call<jint>(element, m[kGetIndex]);
    if (!index) return nullptr;
    jstring texts[5];
    // Title comes before artist here, unlike in the enum; the order must match the unpacking of
    // texts into named references below.
    jmethodID textGetters[] = {m[kGetTitle], m[kGetArtist], m[kGetAlbum], m[kGetGenre],
                               m[kGetFilename]};
    for (int i = 0; i < 5; ++i) {
        if (!CallObject(env, element, textGetters[i], texts[i])) {
            // The texts have no owners until all five are read, so the earlier ones are deleted by
            // hand. Entry i is null after a failed call.
            for (int j = 0; j < i; ++j) env->DeleteLocalRef(texts[j]);
            return nullptr;
        }
    }
    LocalRef<jstring> title(env, texts[0]), artist(env, texts[1]), album(env, texts[2]),
        genre(env, texts[3]), filename(env, texts[4]);
    jbyteArray coverArray = nullptr;
    if (!CallObject(env, element, m[kGetCoverBytes], coverArray)) return nullptr;
    // From here on each reference gets its owner right after its call, so a later early return
    // releases it.
    LocalRef<jbyteArray> cover(env, coverArray);
    jstring mimeText = nullptr;
    // The MIME type is asked for only when there is a cover; otherwise it stays null and ends as
    // an empty field.
    if (cover && !CallObject(env, element, m[kGetCoverMimeType], mimeText)) return nullptr;
    LocalRef<jstring> mime(env, mimeText);
    jstring tagText = nullptr, extendedText = nullptr;
    if (!CallObject(env, element, m[kGetGnTagId], tagText)) return nullptr;
    LocalRef<jstring> tagId(env, tagText);
    if (!CallObject(env, element, m[kGetGnExtendedDataId], extendedText)) return nullptr;
    LocalRef<jstring> extendedId(env, extendedText);
    jbyteArray id3Array = nullptr;
    if (!CallObject(env, element, m[kGetID3Header], id3Array)) return nullptr;
    LocalRef<jbyteArray> id3(env, id3Array);

    std::vector<std::uint8_t> coverBytes =
        cover ? CopyArray(env, cover.get()) : std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> id3Bytes =
        id3 ? CopyArray(env, id3.get()) : std::vector<std::uint8_t>{};
    // Declared after the string references and so destroyed before them, which means the
    // characters are released while their strings are still referenced. They live until CTrackInfo
    // has made its copies.
    UtfChars titleChars(env, title.get()), artistChars(env, artist.get()),
        albumChars(env, album.get()), genreChars(env, genre.get()),
        filenameChars(env, filename.get()), mimeChars(env, mime.get()), tagChars(env, tagId.get()),
        extendedChars(env, extendedId.get());
    return std::make_unique<CTrackInfo>(
        *index, titleChars.get(), artistChars.get(), albumChars.get(), genreChars.get(),
        filenameChars.get(), mimeChars.get(), coverBytes.data(),
        static_cast<std::int32_t>(coverBytes.size()), tagChars.get(), extendedChars.get(),
        id3Bytes.data(), static_cast<std::int32_t>(id3Bytes.size()));
}

}  // namespace

// The count comes from mTracks because the parameter has been moved from. This needs mTracks to be
// declared before mCount.
CTrackInfoManager::CTrackInfoManager(std::vector<std::unique_ptr<CTrackInfo>> tracks)
    : mTracks(std::move(tracks)), mCount(static_cast<std::int32_t>(mTracks.size())) {}

const CTrackInfo* CTrackInfoManager::GetTrack(std::int32_t position) const {
    // A position outside the array gives null, just like an element without metadata, so callers
    // need a single check.
    if (position < 0 || position >= mCount) return nullptr;
    return mTracks[static_cast<std::size_t>(position)].get();
}

int CTrackInfoManager::CreateManager(JNIEnv* env, jobjectArray trackInfos,
                                     std::unique_ptr<CTrackInfoManager>& out) {
    // Emptied first, so each failure leaves the caller without a manager.
    out.reset();
    TrackInfoMethods methods;
    // The lookup comes before the array check, so a missing class or method is reported even when
    // the array is null.
    if (int error = LookUpMethods(env, methods)) return error;
    if (!trackInfos) {
        std::fprintf(stderr, "*** ERROR *** no track info array\n");
        return -3;
    }
    jsize count = env->GetArrayLength(trackInfos);
    std::vector<std::unique_ptr<CTrackInfo>> tracks(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        LocalRef<jobject> element(env, env->GetObjectArrayElement(trackInfos, i));
        // The entry stays null and keeps its place: in an array of three with the second null,
        // GetTrack(1) gives null and GetTrack(2) the third track.
        if (!element) continue;  // no metadata for this track
        tracks[static_cast<std::size_t>(i)] = ReadTrack(env, element.get(), methods);
        if (!tracks[static_cast<std::size_t>(i)]) {
            std::fprintf(stderr, "*** ERROR *** reading track info %i failed\n",
                         static_cast<int>(i));
            // The tracks read so far are freed with the local vector.
            return -4;
        }
    }
    out = std::make_unique<CTrackInfoManager>(std::move(tracks));
    return 0;
}
