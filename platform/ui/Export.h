#pragma once
// The desktop is one shared library for the whole process; only its contract is
// visible to the libraries that link it.
#define DESKTOP_API __attribute__((visibility("default")))
