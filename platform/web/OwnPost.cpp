#include "web/OwnPost.h"

#include <cstdio>

namespace platform::web {
namespace {

// A JavaScript string literal holding exactly these bytes as UTF-16 code units of
// their UTF-8 reading; every character outside printable ASCII is escaped.
std::string jsString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '<') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

}  // namespace

std::string ownPostScript(const std::string& url, const FormFields& fields) {
    // Bytes above 0x7f were percent-decoded from the body; decodeURIComponent turns
    // their UTF-8 back into characters that the form writes as the same bytes.
    std::string script =
        "(function(){var d=document;var f=d.createElement('form');"
        "f.method='post';f.enctype='application/x-www-form-urlencoded';"
        "f.acceptCharset='UTF-8';f.action=" +
        jsString(url) +
        ";function u(s){try{return decodeURIComponent(escape(s));}catch(e){return s;}}"
        "function add(n,v){var i=d.createElement('input');i.type='hidden';i.name=u(n);"
        "i.value=u(v);f.appendChild(i);}";
    for (const auto& [name, value] : fields) {
        script += "add(" + jsString(name) + "," + jsString(value) + ");";
    }
    script +=
        "(d.body||d.documentElement).appendChild(f);"
        "HTMLFormElement.prototype.submit.call(f);})();";
    return script;
}

}  // namespace platform::web
