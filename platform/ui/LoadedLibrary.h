#pragma once
// Libraries this process has loaded already (never loading one): the JVM's, JAWT, GTK 2.

namespace platform::ui {

bool isLoaded(const char* library);

// The symbol from the loaded library, or null when the library is not loaded or lacks it.
void* loadedSymbol(const char* library, const char* symbol);

}  // namespace platform::ui
