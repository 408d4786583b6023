/*
 * Starts a row every 32 bytes, so byte 32 opens the row labelled 00000032.
 */
#include "JNIHelpers.h"

void DumpHex(const unsigned char* bytes, int length, FILE* out) {
    for (int i = 0; i < length; ++i) {
        if (i % 32 == 0) std::fprintf(out, "\r\n%08i: ", i);
        std::fprintf(out, "%02X ", bytes[i]);
    }
    std::fputs("\r\n\r\n", out);
}
