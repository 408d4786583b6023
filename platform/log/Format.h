/*
 * Turns each argument of a printf-style call into a FormatArg tagged with its kind, so the text is
 * built from known types rather than from raw varargs. format() picks a makeFormatArg overload per
 * argument at compile time and hands the collected values to formatArgs, which returns the string.
 * An argument type that no overload accepts does not compile.
 */
#pragma once
// printf-style formatting with type-checked arguments, plus "%@" for an object's
// description and the 64-bit length "q" ("%qi"). A mismatch never reads garbage:
// every argument is converted to what its conversion asks for.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Text.h"

namespace platform::log {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Floating, Text, Pointer };
    Kind kind = Kind::Text;
    long long sval = 0;
    unsigned long long uval = 0;
    double dval = 0;
    const void* pval = nullptr;
    std::string text;  // Text: the text itself; every other kind: its description

    static FormatArg signedValue(long long v);
    static FormatArg unsignedValue(unsigned long long v);
    static FormatArg floating(double v);
    static FormatArg pointer(const void* p);
    static FormatArg object(std::string description);
};

template <typename T>
concept HasDescription = requires(const T& v) {
    { v.description() } -> std::convertible_to<std::string>;
};

inline FormatArg makeFormatArg(const char* text) {
    return FormatArg::object(text ? text : "(null)");
}
inline FormatArg makeFormatArg(char* text) {
    return makeFormatArg(static_cast<const char*>(text));
}
inline FormatArg makeFormatArg(const std::string& text) {
    return FormatArg::object(text);
}
// A view need not end in a NUL, so it is copied by its length.
inline FormatArg makeFormatArg(std::string_view text) {
    return FormatArg::object(std::string(text));
}
inline FormatArg makeFormatArg(const std::u16string& text) {
    return FormatArg::object(toUtf8(text));
}
// Without this overload a plain nullptr would be ambiguous between the two char pointer overloads.
inline FormatArg makeFormatArg(std::nullptr_t) {
    return FormatArg::pointer(nullptr);
}

// Enums go round once more as their underlying type: an enumerator 3 over unsigned char ends in
// unsignedValue(3). bool counts as unsigned, so true becomes 1.
template <typename T>
requires std::is_integral_v<T> || std::is_enum_v<T> FormatArg makeFormatArg(T value) {
    if constexpr (std::is_enum_v<T>) {
        return makeFormatArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_signed_v<T>) {
        return FormatArg::signedValue(value);
    } else {
        return FormatArg::unsignedValue(value);
    }
}

template <typename T>
requires std::is_floating_point_v<T> FormatArg makeFormatArg(T value) {
    return FormatArg::floating(static_cast<double>(value));
}

// Char pointers are kept out and taken as text above; an int* passes on its address, not the int.
template <typename T>
requires(std::is_pointer_v<T> &&
         !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) FormatArg
    makeFormatArg(T value) {
    return FormatArg::pointer(static_cast<const void*>(value));
}

template <HasDescription T>
FormatArg makeFormatArg(const T& value) {
    return FormatArg::object(value.description());
}

// An empty optional becomes the text "(null)" even when T is a number; one holding 5 is treated as
// a plain 5.
template <typename T>
FormatArg makeFormatArg(const std::optional<T>& value) {
    return value ? makeFormatArg(*value) : FormatArg::object("(null)");
}

std::string formatArgs(const char* format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(const char* format, const Args&... args) {
    // Braces evaluate the pack left to right, so element i belongs to argument i.
    return formatArgs(format, std::vector<FormatArg>{makeFormatArg(args)...});
}

}  // namespace platform::log
