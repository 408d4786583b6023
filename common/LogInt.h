#pragma once
// Log lines print references, method IDs and pointers as ints (0 for a null one).
#include <cstdint>

template <typename T>
int asLogInt(const T* pointer) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pointer));
}
