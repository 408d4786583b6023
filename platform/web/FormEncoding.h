#pragma once
// application/x-www-form-urlencoded, as browsers write a form's fields into a POST body.
#include <string>
#include <utility>
#include <vector>

#include "foundation/Types.h"

namespace platform::web {

using FormFields = std::vector<std::pair<std::string, std::string>>;  // UTF-8 names, values

// The body a browser sends for these fields.
Data encodeFormBody(const FormFields& fields);

// The fields that give this body back: split at '&' and the first '=', '+' and %XX
// decoded. encodeFormBody of the result equals the body when the body is in the
// canonical form browsers write.
FormFields decodeFormBody(const Data& body);

}  // namespace platform::web
