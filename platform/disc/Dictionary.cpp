/*
 * Implements a variant value and an insertion-ordered dictionary of such values, with typed reads
 * and a printed form. The dictionary's typed reads find the entry and then ask the value to
 * convert itself, so a missing key and a wrong kind look the same to the caller. Printing recurses
 * between the two description methods through nested dictionaries and lists.
 */
#include "disc/Dictionary.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/Text.h"

namespace platform {

Value Value::boolean(bool value) {
    return Value(Storage(value));
}
Value Value::integer(std::int64_t value) {
    return Value(Storage(value));
}
Value Value::real(double value) {
    return Value(Storage(value));
}
Value::Value(String text) : storage_(std::move(text)) {}
// Collections sit behind a shared pointer to const, so copying a value shares the collection
// instead of duplicating it, and no copy can change what another sees.
Value::Value(Dictionary dictionary)
    : storage_(std::make_shared<const Dictionary>(std::move(dictionary))) {}
Value::Value(ValueList list) : storage_(std::make_shared<const ValueList>(std::move(list))) {}

std::optional<double> Value::number() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1.0 : 0.0;
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&storage_)) return *d;
    return std::nullopt;
}

std::optional<std::int64_t> Value::integer() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
    // Integers are returned directly rather than through number(), because a double cannot hold
    // every integer above 2^53 exactly.
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* d = std::get_if<double>(&storage_)) return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

std::optional<bool> Value::boolean() const {
    // Any nonzero number counts as true, 0.5 included.
    auto n = number();
    if (!n) return std::nullopt;
    return *n != 0.0;
}

const String* Value::string() const {
    return std::get_if<String>(&storage_);
}

const Dictionary* Value::dictionary() const {
    auto* d = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
    // The pointer is borrowed: it stays good only while some value still shares the dictionary.
    return d ? d->get() : nullptr;
}

const ValueList* Value::list() const {
    auto* l = std::get_if<std::shared_ptr<const ValueList>>(&storage_);
    return l ? l->get() : nullptr;
}

namespace {

std::string realText(double value) {
    char buf[64];
    // Whole numbers below 1e15 print without a decimal point or exponent, so 44100.0 reads 44100.
    // The rest get six significant digits, so 1234567.5 reads 1.23457e+06.
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
    } else {
        std::snprintf(buf, sizeof buf, "%g", value);
    }
    return buf;
}

bool needsQuotes(const std::string& text) {
    if (text.empty()) return true;
    // The unsigned type matters: isalnum is undefined for the negative values a plain char can
    // give for UTF-8 bytes.
    for (unsigned char c : text) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '/')) return true;
    }
    return false;
}

}  // namespace

std::string Value::description() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b ? "1" : "0";
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&storage_)) return realText(*d);
    if (auto* s = std::get_if<String>(&storage_)) {
        std::string text = toUtf8(*s);
        return needsQuotes(text) ? "\"" + text + "\"" : text;
    }
    if (auto* dict = dictionary()) return dict->description();
    std::string text = "(";
    // Every other kind has returned by now, so the list pointer cannot be null.
    const ValueList& items = *list();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) text += ", ";
        text += items[i].description();
    }
    return text + ")";
}

void Dictionary::set(std::string_view key, Value value) {
    // The linear search keeps each key unique and leaves a replaced entry in its place.
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(key), std::move(value));
}

// The pointer goes into the entry vector, so a later set that appends may invalidate it.
const Value* Dictionary::find(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

std::optional<String> Dictionary::string(std::string_view key) const {
    const Value* v = find(key);
    if (!v || !v->string()) return std::nullopt;
    return *v->string();
}

std::optional<double> Dictionary::number(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->number() : std::nullopt;
}

std::optional<std::int64_t> Dictionary::integer(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->integer() : std::nullopt;
}

std::optional<bool> Dictionary::boolean(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->boolean() : std::nullopt;
}

const Dictionary* Dictionary::dictionary(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->dictionary() : nullptr;
}

const ValueList* Dictionary::list(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->list() : nullptr;
}

std::string Dictionary::description() const {
    std::string text = "{";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i) text += " ";
        text += entries_[i].first + " = " + entries_[i].second.description() + ";";
    }
    return text + "}";
}

}  // namespace platform
