/*
 * Expands a printf-style format over a vector of typed arguments. Formatter walks the format once:
 * parseSpec() reads a conversion, taking '*' values from the arguments, and emit() takes the next
 * argument and prints it through snprintf. The format given to snprintf is rebuilt to suit the C++
 * type passed, so the conversion in the text and the kind of the argument need not agree. The
 * numeric FormatArg makers prepare for this by filling several views of one value.
 */
#include "log/Format.h"

#include <cstdio>

namespace platform::log {

// Fills the integer, floating and text views alike, so the same argument serves %d, %x, %f and %@.
FormatArg FormatArg::signedValue(long long v) {
    FormatArg arg;
    arg.kind = Kind::Signed;
    arg.sval = v;
    arg.uval = static_cast<unsigned long long>(v);
    arg.dval = static_cast<double>(v);
    arg.text = std::to_string(v);
    return arg;
}

FormatArg FormatArg::unsignedValue(unsigned long long v) {
    FormatArg arg;
    arg.kind = Kind::Unsigned;
    arg.sval = static_cast<long long>(v);
    arg.uval = v;
    arg.dval = static_cast<double>(v);
    arg.text = std::to_string(v);
    return arg;
}

FormatArg FormatArg::floating(double v) {
    FormatArg arg;
    arg.kind = Kind::Floating;
    arg.sval = static_cast<long long>(v);
    arg.uval = static_cast<unsigned long long>(arg.sval);
    arg.dval = v;
    char buf[64];
    // The text used by %@ and %s has six significant digits: 3.14159265 becomes 3.14159.
    std::snprintf(buf, sizeof buf, "%g", v);
    arg.text = buf;
    return arg;
}

FormatArg FormatArg::pointer(const void* p) {
    FormatArg arg;
    arg.kind = Kind::Pointer;
    arg.pval = p;
    // Lets integer conversions print the address too.
    arg.uval = reinterpret_cast<std::uintptr_t>(p);
    arg.sval = static_cast<long long>(arg.uval);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    arg.text = buf;
    return arg;
}

FormatArg FormatArg::object(std::string description) {
    FormatArg arg;
    arg.kind = Kind::Text;
    arg.text = std::move(description);
    return arg;
}

namespace {

// The size an integer argument is cut to before printing; Long64 keeps it whole.
enum class Length { None, Char, Short, Long64 };

struct Spec {
    std::string flagsWidthPrecision;  // as written, '*' already replaced by numbers
    Length length = Length::None;
    char conversion = 0;
};

// Good for one run(): out_ is moved out at the end. The format and arguments are only referred to,
// so they must outlive it.
class Formatter {
public:
    Formatter(const char* format, const std::vector<FormatArg>& args) : p_(format), args_(args) {}

    std::string run() {
        while (*p_) {
            if (*p_ != '%') {
                out_ += *p_++;
                continue;
            }
            ++p_;
            if (*p_ == '%') {
                out_ += *p_++;
                continue;
            }
            Spec spec = parseSpec();
            // The format ended inside a conversion; its beginning is dropped, so "50%" prints
            // "50".
            if (spec.conversion == 0) break;
            emit(spec);
        }
        return std::move(out_);
    }

private:
    // Shared by '*' and the conversions, so "%*.*f" takes width, precision and value in that
    // order; null once the arguments run out.
    const FormatArg* nextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

    Spec parseSpec() {
        Spec spec;
        while (*p_ && std::string_view("-+ #0'").find(*p_) != std::string_view::npos) {
            spec.flagsWidthPrecision += *p_++;
        }
        parseNumberOrStar(spec.flagsWidthPrecision);
        if (*p_ == '.') {
            spec.flagsWidthPrecision += *p_++;
            parseNumberOrStar(spec.flagsWidthPrecision);
        }
        spec.length = parseLength();
        spec.conversion = *p_ ? *p_++ : 0;
        return spec;
    }

    void parseNumberOrStar(std::string& into) {
        if (*p_ == '*') {
            ++p_;
            const FormatArg* arg = nextArg();
            // A negative width works as the '-' flag: -5 turns "%*d" into "%-5lld".
            into += std::to_string(arg ? static_cast<int>(arg->sval) : 0);
            return;
        }
        while (*p_ >= '0' && *p_ <= '9') into += *p_++;
    }

    Length parseLength() {
        Length length = Length::None;
        while (*p_) {
            switch (*p_) {
                case 'h':
                    // The first h means short, a second one makes it char.
                    length = length == Length::Short ? Length::Char : Length::Short;
                    break;
                case 'l':
                case 'q':
                case 'j':
                case 'z':
                case 't':
                    length = Length::Long64;
                    break;
                case 'L':
                    // Skipped, since floating arguments are held as double and emit() rebuilds the
                    // conversion without it.
                    break;
                default:
                    return length;
            }
            ++p_;
        }
        return length;
    }

    void emit(const Spec& spec) {
        const FormatArg* arg = nextArg();
        // Used when the arguments run out; its text is empty, so %s adds nothing but padding.
        static const FormatArg missing = FormatArg::object("");
        if (!arg) arg = &missing;
        std::string cspec = "%" + spec.flagsWidthPrecision;
        switch (spec.conversion) {
            case 'd':
            case 'i':
                // signedOf() has applied the length, so ll matches the long long passed: "%5hd"
                // with 70000 prints " 4464" through "%5lld".
                appendf((cspec + "ll" + spec.conversion).c_str(), signedOf(*arg, spec.length));
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                appendf((cspec + "ll" + spec.conversion).c_str(), unsignedOf(*arg, spec.length));
                break;
            case 'c':
                appendf((cspec + "c").c_str(), static_cast<int>(arg->sval));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                appendf((cspec + spec.conversion).c_str(), arg->dval);
                break;
            case 'p':
                appendf((cspec + "p").c_str(), arg->pval);
                break;
            case 's':
            case '@':
                appendf((cspec + "s").c_str(), arg->text.c_str());
                break;
            default:
                // An unknown conversion is copied to the output and never reaches snprintf.
                out_ += '%';
                out_ += spec.flagsWidthPrecision;
                out_ += spec.conversion;
                break;
        }
    }

    static long long signedOf(const FormatArg& arg, Length length) {
        switch (length) {
            case Length::Char:
                return static_cast<signed char>(arg.uval);
            case Length::Short:
                return static_cast<short>(arg.uval);
            case Length::None:
                // As in C, a plain %d reads an int, so 4294967295 prints as -1.
                return static_cast<int>(arg.uval);
            case Length::Long64:
                return arg.sval;
        }
        return arg.sval;
    }

    static unsigned long long unsignedOf(const FormatArg& arg, Length length) {
        switch (length) {
            case Length::Char:
                return static_cast<unsigned char>(arg.uval);
            case Length::Short:
                return static_cast<unsigned short>(arg.uval);
            case Length::None:
                // Cuts a negative argument to the size of an int: -1 under %x prints ffffffff.
                return static_cast<unsigned int>(arg.uval);
            case Length::Long64:
                return arg.uval;
        }
        return arg.uval;
    }

    template <typename T>
    void appendf(const char* cspec, T value) {
        char small[256];
        int n = std::snprintf(small, sizeof small, cspec, value);
        if (n < 0) return;
        // n leaves out the terminator, so 255 characters still fit and 256 need the second pass
        // with an exact buffer.
        if (static_cast<std::size_t>(n) < sizeof small) {
            out_.append(small, n);
            return;
        }
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), cspec, value);
        out_.append(big.data(), n);
    }

    const char* p_;
    const std::vector<FormatArg>& args_;
    std::size_t next_ = 0;
    std::string out_;
};

}  // namespace

std::string formatArgs(const char* format, const std::vector<FormatArg>& args) {
    // run() reads the first character at once, so null must stop here.
    if (!format) return {};
    return Formatter(format, args).run();
}

}  // namespace platform::log
