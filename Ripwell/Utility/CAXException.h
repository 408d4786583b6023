#pragma once
// The conversion engine's error: the step that failed and the platform status it gave.
// Warnings (failures the engine can live with) go to one process-wide handler.
#include <string>

#include "audio/AudioTypes.h"

class CAXException {
public:
    using WarningHandler = void (*)(const char* message, OSStatus error);

    CAXException(const char* operation, OSStatus error) : mOperation(operation), mError(error) {}

    const char* Operation() const { return mOperation.c_str(); }
    OSStatus Error() const { return mError; }

    static void SetWarningHandler(WarningHandler handler);
    static void Warning(const char* message, OSStatus error);

    // 'abcd' when all four bytes are printable, else the signed decimal number.
    static std::string FormatError(OSStatus error);

private:
    std::string mOperation;
    OSStatus mError;
};

// Throws a CAXException for a failed platform call.
inline void XThrowIfError(OSStatus error, const char* operation) {
    if (error != noErr) throw CAXException(operation, error);
}
