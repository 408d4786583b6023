#pragma once
// The disc service's property values: numbers (boolean, integer, real), strings, lists and
// dictionaries. Dictionaries keep their keys in insertion order so a printed dictionary
// reads in the order its entries were set.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/Types.h"

namespace platform {

class Dictionary;
class Value;
using ValueList = std::vector<Value>;

class Value {
public:
    static Value boolean(bool value);
    static Value integer(std::int64_t value);
    static Value real(double value);
    Value(String text);
    Value(Dictionary dictionary);
    Value(ValueList list);

    // A number of any kind (a boolean counts as 0 or 1); missing for strings and collections.
    std::optional<double> number() const;
    std::optional<std::int64_t> integer() const;
    std::optional<bool> boolean() const;
    const String* string() const;
    const Dictionary* dictionary() const;
    const ValueList* list() const;

    std::string description() const;

private:
    using Storage =
        std::variant<bool, std::int64_t, double, String, std::shared_ptr<const Dictionary>,
                     std::shared_ptr<const ValueList>>;
    explicit Value(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

class Dictionary {
public:
    // Replaces the value of a key already there (keeping its place) or appends it.
    void set(std::string_view key, Value value);
    const Value* find(std::string_view key) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

    // Typed reads; missing when the key is absent or holds another kind of value.
    std::optional<String> string(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    const Dictionary* dictionary(std::string_view key) const;
    const ValueList* list(std::string_view key) const;

    // One line: "{key = value; key = {nested = 1}; list = (1, 2)}".
    std::string description() const;

private:
    std::vector<std::pair<std::string, Value>> entries_;
};

}  // namespace platform
