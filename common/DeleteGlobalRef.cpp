/*
 * Offers dropGlobalRef under an int signature; the result never reports failure.
 */
#include "GlobalRef.h"
#include "JNIHelpers.h"

int deleteGlobalRef(jobject globalRef) {
    dropGlobalRef(globalRef);
    return 0;
}
