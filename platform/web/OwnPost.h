#pragma once
// A POST with a body the owner chose, which the backend cannot send from a plain load
// request: a script builds a form with the body's fields in the current document and
// submits it.
#include <string>

#include "web/FormEncoding.h"

namespace platform::web {

std::string ownPostScript(const std::string& url, const FormFields& fields);

}  // namespace platform::web
