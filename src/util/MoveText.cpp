#include "util/MoveText.h"

#include <algorithm>
#include <charconv>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"

namespace modUtilities {

namespace {

// Digits and the position of the decimal point of a number text, read exactly:
// value = 0.d1d2d3... x 10^pointPos, negative when `negative`.
struct Decimal {
    bool negative = false;
    std::string digits;  // without leading zeros; empty for zero
    int pointPos = 0;    // digits before the point
};

// The exponent of a number text ("+07", "-5", "12"). The text has been read as a number, so
// an exponent too long for an int is a negative one of a value that is 0 as a double: it
// becomes one far below any digit that a move keeps.
int ExponentValue(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    constexpr int kFarBelow = -1'000'000;
    int exponent = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (ec == std::errc::result_out_of_range) return kFarBelow;
    return std::max(exponent, kFarBelow);
}

Decimal ParseDecimal(const std::string& cText) {
    Decimal d;
    std::size_t i = 0;
    if (i < cText.size() && (cText[i] == '-' || cText[i] == '+')) d.negative = cText[i++] == '-';
    std::string mantissa;
    int pointPos = -1;
    for (; i < cText.size() && cText[i] != 'e' && cText[i] != 'E'; ++i) {
        if (cText[i] == '.') {
            pointPos = static_cast<int>(mantissa.size());
        } else {
            mantissa += cText[i];
        }
    }
    if (pointPos < 0) pointPos = static_cast<int>(mantissa.size());
    if (i < cText.size()) pointPos += ExponentValue(std::string_view(cText).substr(i + 1));
    // Drop leading zeros, moving the point with them.
    std::size_t lead = 0;
    while (lead < mantissa.size() && mantissa[lead] == '0') ++lead;
    d.digits = mantissa.substr(lead);
    d.pointPos = pointPos - static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
    return d;
}

// The number with exactly `decimals` digits after the point, rounded half away from zero,
// with at least `minIntDigits` digits before it.
std::string FormatFixed(const Decimal& d, int decimals, int minIntDigits) {
    // All digits of the number scaled by 10^decimals, as an integer digit string.
    const int keep = d.pointPos + decimals;  // how many of d.digits stay
    std::string scaled;
    bool roundUp = false;
    if (keep >= 0) {
        for (int k = 0; k < keep; ++k) {
            scaled +=
                k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
        }
        roundUp = keep < static_cast<int>(d.digits.size()) &&
                  d.digits[static_cast<std::size_t>(keep)] >= '5';
    }
    if (scaled.empty()) scaled = "0";
    if (roundUp) {
        int k = static_cast<int>(scaled.size()) - 1;
        while (k >= 0 && scaled[static_cast<std::size_t>(k)] == '9') {
            scaled[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) {
            scaled.insert(scaled.begin(), '1');
        } else {
            ++scaled[static_cast<std::size_t>(k)];
        }
    }
    const int width = decimals + minIntDigits;
    if (static_cast<int>(scaled.size()) < width) {
        scaled.insert(0, static_cast<std::size_t>(width - static_cast<int>(scaled.size())), '0');
    }
    std::string out = scaled.substr(0, scaled.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0)
        out += "." + scaled.substr(scaled.size() - static_cast<std::size_t>(decimals));
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    if (d.negative && !isZero) out.insert(out.begin(), '-');
    return out;
}

}  // namespace

std::string FixDecimalPoint(const std::string& sText) {
    // The separator is what stands between the digits of -1.1 in the regional format.
    const std::string sample = automation::CStr(automation::Variant(-1.1));
    const std::string separator = sample.substr(2, sample.size() - 3);
    std::string text = sText;
    if (const auto pos = text.find(separator); !separator.empty() && pos != std::string::npos) {
        text.replace(pos, separator.size(), ".");
    }
    return text;
}

std::string MoveValueText(const std::string& sValue, const std::string& sPattern) {
    // Text that is no number raises a type mismatch; a number's digits are used as written,
    // so rounding works on the decimal value and not on its binary approximation.
    automation::TextToNumber(sValue);
    std::string cText = FixDecimalPoint(sValue);
    cText.erase(0, cText.find_first_not_of(" \t"));
    cText.erase(cText.find_last_not_of(" \t") + 1);

    const auto point = sPattern.find('.');
    const int minIntDigits = static_cast<int>(point == std::string::npos ? sPattern.size() : point);
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(sPattern.size() - point - 1);
    std::string text = FormatFixed(ParseDecimal(cText), decimals, std::max(minIntDigits, 1));

    // Cut trailing zeros, and the point when nothing is left behind it.
    if (text.find('.') == std::string::npos) return text;
    std::size_t end = text.size();
    while (end > 1) {
        const char c = text[end - 1];
        if (c >= '1' && c <= '9') break;
        if (c == '.') {
            --end;
            break;
        }
        if (c != '0') break;
        --end;
    }
    return text.substr(0, end);
}

}  // namespace modUtilities
