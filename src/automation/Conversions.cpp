#include "automation/Conversions.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "automation/AutomationError.h"
#include "platform/Locale.h"
#include "platform/Text.h"

namespace automation {

using platform::EqualsIgnoreCase;
using platform::Trim;

namespace {

double RoundHalfEven(double d) {
    // nearbyint rounds in the current rounding mode, which is round-to-nearest-even.
    return std::nearbyint(d);
}

}  // namespace

std::string NumberToText(double value, int significantDigits) {
    if (value == 0.0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
    std::string text(buffer);
    const std::string separator = platform::DecimalSeparator();
    if (const auto dot = text.find('.'); dot != std::string::npos && separator != ".") {
        text.replace(dot, 1, separator);
    }
    return text;
}

double TextToNumber(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) RaiseError(err::TypeMismatch);

    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(t.c_str() + 2, &end, 16);
        if (*end != '\0') RaiseError(err::TypeMismatch);
        if (errno == ERANGE || v > 0xFFFFFFFFull) RaiseError(err::Overflow);
        // &H values are 16-bit when they fit, else 32-bit, and wrap to signed as automation does.
        if (v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(v));
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }

    // Bring the text into the C locale's form, accepting only the regional separator.
    const std::string separator = platform::DecimalSeparator();
    std::string c;
    bool seenPoint = false;
    for (std::size_t i = 0; i < t.size();) {
        if (!seenPoint && t.compare(i, separator.size(), separator) == 0) {
            c += '.';
            seenPoint = true;
            i += separator.size();
            continue;
        }
        const char ch = t[i];
        const bool ok = std::isdigit(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-' ||
                        ch == 'e' || ch == 'E';
        if (!ok) RaiseError(err::TypeMismatch);
        c += ch;
        ++i;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(c.c_str(), &end);
    if (end == c.c_str() || *end != '\0') RaiseError(err::TypeMismatch);
    if (errno == ERANGE && std::isinf(v)) RaiseError(err::Overflow);
    return v;
}

double CDbl(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Null:
            RaiseError(err::InvalidUseOfNull);
        case VarType::Boolean:
            return v.AsBoolean() ? -1.0 : 0.0;
        case VarType::Integer:
            return v.AsInteger();
        case VarType::Long:
            return v.AsLong();
        case VarType::Single:
            return v.AsSingle();
        case VarType::Double:
            return v.AsDouble();
        case VarType::String:
            return TextToNumber(v.AsString());
        default:
            RaiseError(err::TypeMismatch);
    }
}

int16_t CInt(const Variant& v) {
    const double r = RoundHalfEven(CDbl(v));
    if (!(r >= -32768.0 && r <= 32767.0)) RaiseError(err::Overflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(const Variant& v) {
    const double r = RoundHalfEven(CDbl(v));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseError(err::Overflow);
    return static_cast<int32_t>(r);
}

float CSng(const Variant& v) {
    if (v.Type() == VarType::Single) return v.AsSingle();
    const double d = CDbl(v);
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) RaiseError(err::Overflow);
    return static_cast<float>(d);
}

bool CBool(const Variant& v) {
    switch (v.Type()) {
        case VarType::Boolean:
            return v.AsBoolean();
        case VarType::String:
            if (EqualsIgnoreCase(Trim(v.AsString()), "True")) return true;
            if (EqualsIgnoreCase(Trim(v.AsString()), "False")) return false;
            return TextToNumber(v.AsString()) != 0.0;
        default:
            return CDbl(v) != 0.0;
    }
}

std::string CStr(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
            return {};
        case VarType::Null:
            RaiseError(err::InvalidUseOfNull);
        case VarType::Boolean:
            return v.AsBoolean() ? "True" : "False";
        case VarType::Integer:
            return std::to_string(v.AsInteger());
        case VarType::Long:
            return std::to_string(v.AsLong());
        case VarType::Single:
            return NumberToText(v.AsSingle(), 7);
        case VarType::Double:
            return NumberToText(v.AsDouble(), 15);
        case VarType::String:
            return v.AsString();
        default:
            RaiseError(err::TypeMismatch);
    }
}

ObjectRef CObj(const Variant& v) {
    if (v.Type() != VarType::Object) RaiseError(err::TypeMismatch);
    return v.AsObject();
}

}  // namespace automation
