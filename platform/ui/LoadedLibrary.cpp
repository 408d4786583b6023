#include "ui/LoadedLibrary.h"

#include <dlfcn.h>

namespace platform::ui {

namespace {

// RTLD_NOLOAD finds a library by its soname only when it is in the process already.
class LoadedHandle {
public:
    explicit LoadedHandle(const char* library)
        : handle_(dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {}
    ~LoadedHandle() {
        if (handle_) dlclose(handle_);  // drops only the count RTLD_NOLOAD took
    }
    LoadedHandle(const LoadedHandle&) = delete;
    LoadedHandle& operator=(const LoadedHandle&) = delete;

    void* get() const { return handle_; }

private:
    void* handle_;
};

}  // namespace

bool isLoaded(const char* library) {
    return LoadedHandle(library).get() != nullptr;
}

void* loadedSymbol(const char* library, const char* symbol) {
    LoadedHandle handle(library);
    return handle.get() ? dlsym(handle.get(), symbol) : nullptr;
}

}  // namespace platform::ui
