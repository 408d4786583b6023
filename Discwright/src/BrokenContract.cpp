#include "BrokenContract.h"

#include <errno.h>

#include <cstdio>
#include <string_view>

namespace {

// The source path from the library's own folder on, as the build names it.
std::string_view sourcePath(std::string_view file) {
    auto at = file.rfind("Discwright/src/");
    return at == std::string_view::npos ? file : file.substr(at);
}

}  // namespace

void reportBrokenContract(const char* expression, std::source_location where) {
    std::string_view file = sourcePath(where.file_name());
    std::fprintf(stderr, "%s: %.*s:%u: %s: Assertion `%s' failed.\n", program_invocation_short_name,
                 static_cast<int>(file.size()), file.data(), static_cast<unsigned>(where.line()),
                 where.function_name(), expression);
    std::fflush(stderr);
}
