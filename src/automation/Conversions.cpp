#include "automation/Conversions.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "automation/AutomationError.h"
#include "platform/system/Locale.h"
#include "platform/system/Text.h"

namespace automation {

using platform::EqualsIgnoreCase;
using platform::Trim;

namespace {

double RoundHalfEven(double d) {
    // nearbyint rounds in the current rounding mode, which is round-to-nearest-even.
    return std::nearbyint(d);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <class Integer>
std::string IntegerText(Integer value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Whether a number text in the form that std::from_chars reads ("-12.5E+3"), whose value does
// not fit a double, lies beyond the largest double rather than between 0 and the smallest.
bool IsBeyondLargest(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const auto e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        const auto [ptr, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // An exponent too long to hold is far beyond either end of the range.
        if (ec == std::errc::result_out_of_range) exponent = 1'000'000'000;
        if (negative) exponent = -exponent;
    }
    // The power of ten of the first significant digit, plus one: 123 -> 3, 0.001 -> -2.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return false;  // zero always fits
    const long long order = first < point ? static_cast<long long>(point - first)
                                          : -static_cast<long long>(first - point - 1);
    return order + exponent > 0;
}

}  // namespace

std::string NumberToText(double value, int significantDigits) {
    if (value == 0.0) return "0";
    // At most that many significant digits without trailing zeros, exponent form for very
    // small or large values, as "%G" writes it in the C locale: 1234.568, 1E-07, 1E+15, INF.
    // to_chars writes "." whatever the locale; the regional separator is put in below.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                      std::clamp(significantDigits, 1, 17));
    std::string text = platform::ToUpper(std::string_view(buffer, result.ptr - buffer));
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
        uint64_t v = 0;
        const char* const end = t.data() + t.size();
        const auto [ptr, ec] = std::from_chars(t.data() + 2, end, v, 16);
        if (ec == std::errc::invalid_argument || ptr != end) RaiseError(err::TypeMismatch);
        if (ec == std::errc::result_out_of_range || v > 0xFFFFFFFFull) RaiseError(err::Overflow);
        // &H values are 16-bit when they fit, else 32-bit, and wrap to signed as automation does.
        if (v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(v));
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }

    // Bring the text into the form that std::from_chars reads, with "." as the decimal point,
    // accepting only the regional separator. A leading "+" is dropped, as from_chars takes none.
    const std::string separator = platform::DecimalSeparator();
    std::string c;
    bool seenPoint = false;
    std::size_t i = t[0] == '+' && t.size() > 1 && t[1] != '+' && t[1] != '-' ? 1 : 0;
    while (i < t.size()) {
        if (!seenPoint && t.compare(i, separator.size(), separator) == 0) {
            c += '.';
            seenPoint = true;
            i += separator.size();
            continue;
        }
        const char ch = t[i];
        const bool ok = IsDigit(ch) || ch == '+' || ch == '-' || ch == 'e' || ch == 'E';
        if (!ok) RaiseError(err::TypeMismatch);
        c += ch;
        ++i;
    }
    double v = 0.0;
    const char* const end = c.data() + c.size();
    const auto [ptr, ec] = std::from_chars(c.data(), end, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument || ptr != end) RaiseError(err::TypeMismatch);
    if (ec == std::errc::result_out_of_range) {
        if (IsBeyondLargest(c)) RaiseError(err::Overflow);
        return c[0] == '-' ? -0.0 : 0.0;  // too close to zero for a double
    }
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
    // Infinity and NaN are beyond the single range too: automation's own arithmetic raises
    // an overflow before it would make one, so they can only come from another component.
    if (v.Type() == VarType::Single) {
        if (!std::isfinite(v.AsSingle())) RaiseError(err::Overflow);
        return v.AsSingle();
    }
    const double d = CDbl(v);
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) RaiseError(err::Overflow);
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
            return IntegerText(v.AsInteger());
        case VarType::Long:
            return IntegerText(v.AsLong());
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
