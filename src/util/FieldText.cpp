/*
 * Reads typed values from "|"-separated text. GetField does all the cutting, and the typed readers
 * convert its result. Each typed reader hands GetField its own default as text, so an empty or
 * missing field converts back to that default. ValueOrDefault turns any conversion error into the
 * default as well.
 */
#include "util/FieldText.h"

#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "platform/system/Text.h"

namespace modUtilities {

using automation::Variant;

namespace {

// The 1-based position of the first "|", 0 when there is none.
std::size_t BarPosition(const std::string& s) {
    // find gives a 0-based index, so adding 1 makes 0 free to mean "no bar" for the callers.
    const auto i = s.find('|');
    return i == std::string::npos ? 0 : i + 1;
}

}  // namespace

std::string GetField(const std::string& sText, int16_t nField, const std::string& sDefault) {
    std::string s = sText;
    std::size_t p = BarPosition(s);
    // Each pass drops the current field and its bar. For ("a|b|c", 2) the text goes "b|c" and then
    // "c". A negative nField skips the loop and reads field 0.
    for (int16_t i = 1; i <= nField; ++i) {
        // The field asked for lies past the last bar, so the result is empty and the default is
        // returned.
        if (p == 0) {
            s.clear();
            break;
        }
        s.erase(0, p);
        p = BarPosition(s);
    }
    // This cuts at the next bar, so only the wanted field is left. For field 0 of "a|b", p is 2
    // and the result is "a".
    if (p > 0) s.erase(p - 1);
    return s.empty() ? sDefault : s;
}

int32_t GetFieldLong(const std::string& sText, int16_t nField, int32_t lDefault) {
    return automation::ValueOrDefault(
        [&] {
            return automation::CLng(
                Variant(GetField(sText, nField, automation::CStr(Variant(lDefault)))));
        },
        lDefault);
}

int16_t GetFieldInt(const std::string& sText, int16_t nField, int16_t nDefault) {
    return automation::ValueOrDefault(
        [&] {
            return automation::CInt(
                Variant(GetField(sText, nField, automation::CStr(Variant(nDefault)))));
        },
        nDefault);
}

bool GetFieldBool(const std::string& sText, int16_t nField, bool bDefault) {
    // The default goes in as "True" or "False", so a missing field compares back to it.
    return platform::ToUpper(GetField(sText, nField, bDefault ? "True" : "False")) == "TRUE";
}

bool ToBoolean(const Variant& vValue) {
    // Null is answered before any conversion is tried.
    if (vValue.Type() == automation::VarType::Null) return false;
    return automation::ValueOrDefault([&] { return automation::CBool(vValue); }, false);
}

}  // namespace modUtilities
