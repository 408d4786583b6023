#pragma once
// The bodies of a page's form POSTs. The backend tells a navigation's method and URL but not
// its body, so a script in a world of our own reads every form's entry list as the backend
// builds it (the page's own formdata listeners do not run, so none can change it
// afterwards) and posts it here before the navigation is asked about. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "web/FormEncoding.h"

typedef struct _JSCValue JSCValue;

namespace platform::web {

inline constexpr const char* kFormCaptureWorld = "melotrax-forms";
inline constexpr const char* kFormCaptureHandler = "melotraxForm";

// The script, for every frame at its document's start.
const char* formCaptureScript();

// A form's POST as the script saw it: the URL it goes to, the form's character encoding
// and its entry list.
struct SubmittedForm {
    std::string action;
    std::string encoding;
    std::vector<FormEntry> entries;
};

// The script's message; none when it is not one.
std::optional<SubmittedForm> submittedFormFrom(JSCValue* message);

// Kept until the POST to its URL is asked about (the newest for a URL wins).
void rememberSubmittedForm(SubmittedForm form);
std::optional<SubmittedForm> takeSubmittedForm(const std::string& url);

// The URL without its fragment, as a request sends it.
std::string withoutFragment(const std::string& url);

}  // namespace platform::web
