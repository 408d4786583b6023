#pragma once
// File references by path: locating, deleting and splitting paths the way the import
// engine needs them, on plain POSIX calls. Failures come back as platform statuses.
#include <string>

#include "foundation/Status.h"

// A reference to an object that existed when it was made.
struct FSRef {
    std::string path;
};

// Makes a reference to the existing object at path; *outIsDirectory may be null.
OSStatus FSPathMakeRef(const char* path, FSRef* outRef, bool* outIsDirectory);

// Deletes the file (or empty folder) the reference names.
OSStatus FSDeleteObject(const FSRef* ref);

// Splits path into a reference to its existing parent folder and its last component.
OSStatus FSPathMakeParentRef(const char* path, FSRef* outParent, std::string* outName);
