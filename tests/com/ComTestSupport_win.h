/*
 * Gives the COM tests a single-threaded apartment per test, an automation object to call, a
 * Variant comparison and a table of values to send through. Apartment is held as a fixture member,
 * so it lives around each test. EchoObject records each call's count, kind and thread before it
 * picks a member, so tests can check what arrived even when the call raised. Same compares what
 * came back with what was sent, recursing into arrays. ValuesOfEveryKind feeds the round-trip
 * tests with edge values of each kind.
 */
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "automation/VariantArray.h"

// What the COM tests share: the apartment of the test's thread, an automation object whose
// members echo, change and fail on request, and a comparison of Variants.
namespace com_testing {

// The test's thread in a single-threaded apartment for the scope's life.
class Apartment {
  public:
    // The HRESULT is kept, not checked, so a test can read it through Result(). S_FALSE, returned
    // when the thread already had COM, also counts as success and is balanced in the destructor.
    Apartment() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        // Only a successful CoInitializeEx may be balanced by CoUninitialize. A failed one, such
        // as on a thread already in another apartment mode, must not be.
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    // Not copyable, so each initialize is balanced once.
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT Result() const { return m_hr; }

  private:
    HRESULT m_hr;
};

// Members: Echo(x) returns x; Value is a property (read and written); Twice(x) doubles its
// by-reference argument; SetArg(x, v) assigns v to x; Add(a, b) is CLng(a) + CLng(b);
// Join(...) joins the CStr of its arguments with ","; Fail(number, source, description)
// raises that error. A listed object tells its members (MemberNames()), another one does not.
class EchoObject : public automation::Dispatch {
  public:
    // Unlisted objects report no members or properties. The tests expect their DISPIDs to be
    // handed out for any name on first ask, with an unknown name failing only when invoked.
    explicit EchoObject(bool listed = true) : m_bListed(listed) {}

    // The argument at index, Missing included; error 450 when there are too few.
    static automation::Variant& Arg(automation::Args& args, std::size_t index) {
        if (index >= args.size()) automation::RaiseError(automation::err::WrongArgumentCount);
        return args[index];
    }

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override {
        using automation::Kind;
        using automation::NamesEqual;
        // Recorded before the member is chosen, so calls that then raise are still counted,
        // including wrong counts, unknown members and Fail. One test expects five calls from four
        // Fail calls and an Add with text.
        ++calls;
        lastKind = kind;
        callThread = GetCurrentThreadId();
        // Value is checked before the PropertyPut test below, so it is the only member that
        // accepts a put. Any other kind reads it, Method included.
        if (NamesEqual(member, "Value")) {
            if (kind == Kind::PropertyPut) {
                automation::CheckArgCount(args, 1);
                m_Value = Arg(args, 0);
                return {};
            }
            automation::CheckArgCount(args, 0);
            return m_Value;
        }
        // A put on any other member raises instead of running that member as a method.
        if (kind == Kind::PropertyPut) automation::RaiseMemberNotSupported();
        if (NamesEqual(member, "Echo")) {
            automation::CheckArgCount(args, 1);
            return Arg(args, 0);
        }
        if (NamesEqual(member, "Twice")) {
            automation::CheckArgCount(args, 1);
            // The result goes into args[0], which the caller sees as its by-reference argument.
            // CLng makes it a Long, so an Integer 21 comes back as a Long 42.
            args[0] = automation::CLng(Arg(args, 0)) * 2;
            return {};
        }
        if (NamesEqual(member, "SetArg")) {
            automation::CheckArgCount(args, 2);
            // Copies the second argument into the first slot, which a test reads back through a
            // by-reference argument.
            args[0] = Arg(args, 1);
            return {};
        }
        if (NamesEqual(member, "Add")) {
            automation::CheckArgCount(args, 2);
            // CLng raises for an argument it cannot convert, such as text, which the tests expect
            // as error 13.
            return automation::CLng(Arg(args, 0)) + automation::CLng(Arg(args, 1));
        }
        if (NamesEqual(member, "Join")) {
            // There is no count check: zero arguments give an empty string. 1, 2, 3 give "1,2,3",
            // so the result shows the order the arguments arrived in.
            std::string joined;
            for (std::size_t i = 0; i < args.size(); ++i)
                joined += (i ? "," : "") + automation::CStr(args[i]);
            return joined;
        }
        if (NamesEqual(member, "Fail")) {
            automation::CheckArgCount(args, 3);
            Arg(args, 2);
            // Raises with the number, source and description the caller passed, so tests can check
            // that each crosses unchanged.
            throw automation::AutomationError(automation::CLng(args[0]), automation::CStr(args[1]),
                                              automation::CStr(args[2]));
        }
        automation::RaiseMemberNotSupported();
    }

    // Value appears here and also as the only entry of Properties().
    std::vector<std::string> MemberNames() const override {
        if (!m_bListed) return {};
        return {"Echo", "Value", "Twice", "SetArg", "Add", "Join", "Fail"};
    }
    std::vector<automation::PropertyInfo> Properties() const override {
        if (!m_bListed) return {};
        return {{"Value", true, true}};
    }

    int calls = 0;
    // This is the kind as this object received it. It can differ from the kind the caller used: a
    // Method call of Value arrives here as PropertyGet.
    automation::Kind lastKind = automation::Kind::Method;
    DWORD callThread = 0;  // the thread of the last call

  private:
    bool m_bListed;
    automation::Variant m_Value;
};

// Whether two Variants hold the same kind and value (objects: the same object; arrays: the same
// bounds and elements).
inline ::testing::AssertionResult Same(const automation::Variant& a, const automation::Variant& b) {
    using automation::VarType;
    // A kind mismatch fails before any value is read, so an Integer 21 against a Long 42 fails
    // here.
    if (a.Type() != b.Type())
        return ::testing::AssertionFailure()
               << automation::TypeName(a.Type()) << " vs " << automation::TypeName(b.Type());
    // Matching cases return success. A differing Boolean or number breaks out to the generic
    // message after the switch.
    switch (a.Type()) {
        case VarType::Empty:
        case VarType::Null:
        case VarType::Missing:
            return ::testing::AssertionSuccess();
        case VarType::Boolean:
            if (a.AsBoolean() == b.AsBoolean()) return ::testing::AssertionSuccess();
            break;
        case VarType::Integer:
            if (a.AsInteger() == b.AsInteger()) return ::testing::AssertionSuccess();
            break;
        case VarType::Long:
            if (a.AsLong() == b.AsLong()) return ::testing::AssertionSuccess();
            break;
        case VarType::Single:
            // Exact equality, so a Single or Double that was rounded on the way fails.
            if (a.AsSingle() == b.AsSingle()) return ::testing::AssertionSuccess();
            break;
        case VarType::Double:
            if (a.AsDouble() == b.AsDouble()) return ::testing::AssertionSuccess();
            break;
        case VarType::String:
            if (a.AsString() == b.AsString()) return ::testing::AssertionSuccess();
            // Reports only sizes, so a 100000-byte text or one holding NULs stays out of the
            // failure message.
            return ::testing::AssertionFailure() << "texts of " << a.AsString().size() << " and "
                                                 << b.AsString().size() << " bytes differ";
        case VarType::Object:
            // Compares the object references themselves, not their contents.
            if (a.AsObject() == b.AsObject()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "different objects";
        case VarType::Array: {
            const auto& x = a.AsArray();
            const auto& y = b.AsArray();
            if (x.Dimensions() != y.Dimensions()) return ::testing::AssertionFailure() << "dims";
            // Dimensions are numbered from 1. Every bound must match, so an array from -3 differs
            // from one from 0 even with equal elements.
            for (int d = 1; d <= x.Dimensions(); ++d)
                if (x.LBound(d) != y.LBound(d) || x.UBound(d) != y.UBound(d))
                    return ::testing::AssertionFailure() << "bounds of dimension " << d;
            if (x.Dimensions() == 1) {
                for (int32_t i = x.LBound(1); i <= x.UBound(1); ++i)
                    if (auto r = Same(x.At(i), y.At(i)); !r) return r << " at (" << i << ")";
            } else {
                for (int32_t i = x.LBound(1); i <= x.UBound(1); ++i)
                    for (int32_t j = x.LBound(2); j <= x.UBound(2); ++j)
                        if (auto r = Same(x.At(i, j), y.At(i, j)); !r)
                            return r << " at (" << i << ", " << j << ")";
            }
            return ::testing::AssertionSuccess();
        }
    }
    // Reached when a Boolean or numeric value differs.
    return ::testing::AssertionFailure()
           << "values differ: " << automation::CStr(a) << " vs " << automation::CStr(b);
}

// The values of every kind, in rows at large, exact and one-short sizes.
inline std::vector<std::pair<std::string, automation::Variant>> ValuesOfEveryKind() {
    using automation::Bounds;
    using automation::Variant;
    using automation::VariantArray;
    // Each row pairs a label for SCOPED_TRACE with the value to send.
    std::vector<std::pair<std::string, Variant>> rows = {
        {"Empty", Variant()},
        {"Null", Variant::Null()},
        {"Missing", Variant::Missing()},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"Integer min", Variant(int16_t{-32768})},
        {"Integer max", Variant(int16_t{32767})},
        {"Long min", Variant(int32_t{-2147483647 - 1})},
        {"Long max", Variant(int32_t{2147483647})},
        {"Single", Variant(1.5f)},
        {"Single tiny", Variant(1e-40f)},
        {"Double", Variant(-1234.5678)},
        {"Double max", Variant(1.7976931348623157e308)},
        {"empty text", Variant(std::string())},
        {"text with NULs", Variant(std::string("a\0b\0", 4))},
        {"only a NUL", Variant(std::string(1, '\0'))},
        {"accents and euro", Variant("Grüße, 5 €")},
        {"outside the BMP", Variant("clef \xF0\x9D\x84\x9E end")},
        {"large text", Variant(std::string(100000, 'x') + "\xC3\xA9")},
        {"Nothing", Variant(automation::ObjectRef())},
    };
    // Six elements, -3 To 2, holding -30 through 20 as Longs.
    VariantArray one(Bounds{-3, 2});
    for (int32_t i = -3; i <= 2; ++i) one.At(i) = Variant(i * 10);
    // Replacing index 0 with a 6-byte text containing a NUL makes the array mix kinds.
    one.At(0) = Variant(std::string("zero\0!", 6));
    rows.emplace_back("1-D array from -3", Variant(one));
    // Three rows by two columns of text "i:j", such as "1:5". One cell is then replaced by a
    // Boolean.
    VariantArray two(Bounds{1, 3}, Bounds{5, 6});
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 5; j <= 6; ++j)
            two.At(i, j) = Variant(std::to_string(i) + ":" + std::to_string(j));
    two.At(2, 6) = Variant(true);
    rows.emplace_back("2-D array (1 To 3, 5 To 6)", Variant(two));
    // The upper bound is below the lower, giving one dimension with zero elements.
    rows.emplace_back("empty array", Variant(VariantArray(Bounds{0, -1})));
    VariantArray one_element(Bounds{7, 7});
    // Its one element, at index 7, is itself the 2-D array, so a comparison must recurse.
    one_element.At(7) = Variant(two);
    rows.emplace_back("array in an array", Variant(one_element));
    return rows;
}

}  // namespace com_testing
