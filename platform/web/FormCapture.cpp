#include "web/FormCapture.h"

#include <jsc/jsc.h>

#include <deque>

#include "ui/ProcessLifetime.h"

namespace platform::web {
namespace {

// In the isolated world: the page's scripts can neither see nor stop it. A formdata event
// that the backend fires (for a submission or a page's new FormData(form)) is taken here
// first and goes no further; the submit event before it names the submitter, whose
// formaction and formmethod override the form's.
const char* const kScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.melotraxForm;
  let lastSubmit = null;
  addEventListener('submit', e => {
    lastSubmit = e;
    setTimeout(() => { if (lastSubmit === e) lastSubmit = null; }, 0);
  }, true);
  const encodingName = label => {
    const name = new TextDecoder(label).encoding;
    return name.startsWith('utf-16') ? 'utf-8' : name;
  };
  const formEncoding = form => {
    for (const label of form.acceptCharset.split(/[\s,]+/)) {
      if (!label) continue;
      try { return encodingName(label); } catch (e) {}
    }
    return encodingName(document.characterSet);
  };
  addEventListener('formdata', e => {
    if (!e.isTrusted) return;
    e.stopImmediatePropagation();
    const form = e.target;
    const submit = lastSubmit && lastSubmit.target === form && !lastSubmit.defaultPrevented
        ? lastSubmit : null;
    const submitter = submit ? submit.submitter : null;
    const overrides = name => submitter && submitter.hasAttribute(name);
    const method = overrides('formmethod') ? submitter.formMethod : form.method;
    if (method !== 'post') return;
    const entries = [];
    for (const [name, value] of e.formData) {
      entries.push(typeof value === 'string' ? [name, value]
                                             : [name, value.name, value.type, value.size]);
    }
    handler.postMessage({
      action: overrides('formaction') ? submitter.formAction : form.action,
      encoding: formEncoding(form),
      entries,
    });
  }, true);
})();)JS";

constexpr std::size_t kFormsKept = 32;

std::deque<SubmittedForm>& submittedForms() {
    static ui::ProcessLifetime<std::deque<SubmittedForm>> forms;
    return forms.get();
}

// A string value, or none; takes over the reference to the value.
std::optional<std::string> takeString(JSCValue* value) {
    std::optional<std::string> text;
    if (jsc_value_is_string(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    g_object_unref(value);
    return text;
}

std::optional<std::string> stringProperty(JSCValue* object, const char* name) {
    return takeString(jsc_value_object_get_property(object, name));
}

std::optional<std::string> stringAt(JSCValue* array, guint index) {
    return takeString(jsc_value_object_get_property_at_index(array, index));
}

int lengthOf(JSCValue* array) {
    JSCValue* length = jsc_value_object_get_property(array, "length");
    int count = jsc_value_is_number(length) ? jsc_value_to_int32(length) : -1;
    g_object_unref(length);
    return count;
}

// [name, value] or [name, fileName, type, size].
std::optional<FormEntry> entryFrom(JSCValue* array) {
    if (!jsc_value_is_array(array)) return std::nullopt;
    int length = lengthOf(array);
    std::optional<std::string> name = stringAt(array, 0);
    std::optional<std::string> value = stringAt(array, 1);
    if (!name || !value || (length != 2 && length != 4)) return std::nullopt;
    if (length == 2) return FormEntry(*name, *value);
    JSCValue* size = jsc_value_object_get_property_at_index(array, 3);
    // A size that is not a number counts as content.
    double bytes = jsc_value_is_number(size) ? jsc_value_to_double(size) : 1;
    g_object_unref(size);
    return FormEntry::file(*name, *value, stringAt(array, 2).value_or(""),
                           bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0);
}

}  // namespace

const char* formCaptureScript() {
    return kScript;
}

std::optional<SubmittedForm> submittedFormFrom(JSCValue* message) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    std::optional<std::string> action = stringProperty(message, "action");
    std::optional<std::string> encoding = stringProperty(message, "encoding");
    JSCValue* entries = jsc_value_object_get_property(message, "entries");
    std::optional<SubmittedForm> form;
    if (action && encoding && jsc_value_is_array(entries)) {
        form = SubmittedForm{*action, *encoding, {}};
        int count = lengthOf(entries);
        for (int i = 0; form && i < count; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(entries, static_cast<guint>(i));
            std::optional<FormEntry> entry = entryFrom(item);
            g_object_unref(item);
            if (entry) {
                form->entries.push_back(std::move(*entry));
            } else {
                form.reset();
            }
        }
    }
    g_object_unref(entries);
    return form;
}

void rememberSubmittedForm(SubmittedForm form) {
    std::deque<SubmittedForm>& forms = submittedForms();
    form.action = withoutFragment(form.action);
    forms.push_back(std::move(form));
    if (forms.size() > kFormsKept) forms.pop_front();
}

std::optional<SubmittedForm> takeSubmittedForm(const std::string& url) {
    std::deque<SubmittedForm>& forms = submittedForms();
    const std::string target = withoutFragment(url);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if (it->action != target) continue;
        SubmittedForm form = std::move(*it);
        // Older ones for the same URL were never sent, or were sent already.
        std::erase_if(forms, [&](const SubmittedForm& f) { return f.action == target; });
        return form;
    }
    return std::nullopt;
}

std::string withoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

}  // namespace platform::web
