/*
 * Reads Java strings as booleans, ints and floats without ever reporting an error. The numeric
 * readers skip leading white space, take the longest prefix that looks like a number and ignore
 * the rest, so "12px" reads as 12. Text goes through getAsNativeString first, so a null string
 * arrives as "[null]" and reads as false or 0.
 */
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "JNIHelpers.h"

namespace {

bool isWhiteSpace(char16_t c) {
    switch (c) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::size_t skipWhiteSpace(const platform::String& text) {
    std::size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    return i;
}

int leadingInt(const platform::String& text) {
    std::size_t i = skipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - u'0');
        // The bound is one above INT_MAX so that -2147483648 is still read exactly. Leaving here
        // also keeps a long run of digits from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Collects the longest leading "[ws][sign]digits[.digits][e[sign]digits]" as ASCII.
float leadingFloat(const platform::String& text) {
    std::size_t i = skipWhiteSpace(text);
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // A plus sign is passed over but not collected, because from_chars does not accept one.
        if (text[i] == u'-') number += '-';
        ++i;
    }
    bool anyDigit = false;
    for (; i < text.size() && isDigit(text[i]); ++i, anyDigit = true) number += char(text[i]);
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, anyDigit = true)
            number += char(text[i]);
    }
    // A lone sign or point has no digits and reads as 0.
    if (!anyDigit) return 0.0f;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        // Held apart until a digit follows, so "2em" reads as 2 and "2e3" as 2000.
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent += char(text[j++]);
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j) exponent += char(text[j]);
            number += exponent;
        }
    }
    float value = 0.0f;
    const char* first = number.data();
    auto [ptr, ec] = std::from_chars(first, first + number.size(), value);
    // from_chars leaves value untouched when the result is out of range, so it is chosen here:
    // "1e50" gives infinity and "-1e-60" gives negative zero.
    if (ec == std::errc::result_out_of_range) {
        bool tiny = number.find("e-") != std::string::npos;
        float magnitude = tiny ? 0.0f : HUGE_VALF;
        return number[0] == '-' ? -magnitude : magnitude;
    }
    (void)ptr;
    return value;
}

}  // namespace

bool getJavaStringAsBoolean(JNIEnv* env, jstring text) {
    // Only the exact lower-case word counts; neither white space nor case is forgiven here.
    return getAsNativeString(env, text) == u"true";
}

int getJavaStringAsInt(JNIEnv* env, jstring text) {
    return leadingInt(getAsNativeString(env, text));
}

float getJavaStringAsFloat(JNIEnv* env, jstring text) {
    return leadingFloat(getAsNativeString(env, text));
}
