// VARIANTs and automation values: round trips of every kind, the VARIANT types that stand for
// them, the other numeric types that scripts send, by-reference arguments read and written
// back, and malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ComTestSupport_win.h"
#include "com/DispatchObject.h"
#include "com/RemoteDispatch.h"
#include "com/VariantCodec.h"
#include "platform/system/Locale.h"
#include "platform/system/Utf16.h"

namespace {

using automation::AutomationError;
using automation::Bounds;
using automation::Variant;
using automation::VariantArray;
using com::ComVariant;
using com::FromVariant;
using com::ToVariant;
using com_testing::Same;

// The number of the automation error that fn raises, and its description; 0 when none.
std::pair<int32_t, std::string> ErrorOf(const std::function<void()>& fn) {
    // Only AutomationError is caught; any other exception escapes ErrorOf and fails the test
    // instead of reading as number 0.
    try {
        fn();
    } catch (const AutomationError& e) {
        return {e.Number(), e.Description()};
    }
    return {0, {}};
}

// Arrays in arrays, levels deep.
Variant Nested(int levels) {
    // Starts from the Long 1 at depth 0, and each pass wraps the value so far as the one element
    // of an array bounded 0 To 0. For example, Nested(2) is an array holding an array holding 1,
    // and Nested(0) is the bare Long.
    Variant value(int32_t{1});
    for (int level = 0; level < levels; ++level) {
        VariantArray wrapper(Bounds{0, 0});
        wrapper.At(0) = value;
        value = Variant(wrapper);
    }
    return value;
}

// Each test holds a com_testing::Apartment for its whole run: it is built before the test body and
// destroyed after it.
class VariantCodecTest : public ::testing::Test {
  protected:
    com_testing::Apartment m_Apartment;
};

// Each value goes out through ToVariant and comes back through FromVariant. Same compares the
// result with the original, and SCOPED_TRACE names the kind that differed.
TEST_F(VariantCodecTest, EveryKindComesBackAsItWent) {
    for (const auto& [name, value] : com_testing::ValuesOfEveryKind()) {
        SCOPED_TRACE(name);
        ComVariant v;
        ToVariant(value, v.get());
        EXPECT_TRUE(Same(FromVariant(*v), value));
    }
}

TEST_F(VariantCodecTest, EachKindHasItsVariantType) {
    struct Row {
        Variant value;
        VARTYPE vt;
    };
    const Row rows[] = {
        {Variant(), VT_EMPTY},
        {Variant::Null(), VT_NULL},
        {Variant::Missing(), VT_ERROR},
        {Variant(true), VT_BOOL},
        {Variant(int16_t{1}), VT_I2},
        {Variant(int32_t{1}), VT_I4},
        {Variant(1.0f), VT_R4},
        {Variant(1.0), VT_R8},
        {Variant("x"), VT_BSTR},
        {Variant(automation::ObjectRef()), VT_DISPATCH},
        {Variant(VariantArray(Bounds{0, 0})), VT_ARRAY | VT_VARIANT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(automation::TypeName(row.value.Type()));
        ComVariant v;
        ToVariant(row.value, v.get());
        EXPECT_EQ((*v).vt, row.vt);
    }
    // The type alone does not show the stored bit pattern: true must be stored as VARIANT_TRUE, -1
    // with every bit set, not as 1.
    ComVariant t;
    ToVariant(Variant(true), t.get());
    EXPECT_EQ((*t).boolVal, -1);  // VARIANT_TRUE
    // Missing is told apart from other VT_ERROR values by DISP_E_PARAMNOTFOUND in scode. The
    // malformed-input rows show that any other scode is refused with error 13.
    ComVariant missing;
    ToVariant(Variant::Missing(), missing.get());
    EXPECT_EQ((*missing).scode, DISP_E_PARAMNOTFOUND);
}

TEST_F(VariantCodecTest, TextKeepsItsNulsAndItsUtf16) {
    ComVariant v;
    // The length 8 is passed explicitly because the literal holds a NUL after 'a', which would
    // otherwise end the string there.
    ToVariant(Variant(std::string("a\0\xC3\xA9\xF0\x9D\x84\x9E", 8)), v.get());
    // SysStringLen counts UTF-16 units, not bytes, and does not stop at the embedded NUL, so 8
    // UTF-8 bytes give 5.
    ASSERT_EQ(SysStringLen((*v).bstrVal), 5u);  // a, NUL, é, a surrogate pair
    const wchar_t expected[] = {L'a', 0, 0xE9, 0xD834, 0xDD1E};
    // sizeof expected is 5 wchar_t, or 10 bytes, so every unit is compared, including the NUL.
    EXPECT_EQ(std::memcmp((*v).bstrVal, expected, sizeof expected), 0);
    // A null BSTR is the empty text, by the convention of automation.
    VARIANT null_text;
    // null_text owns nothing, so it is never cleared.
    null_text.vt = VT_BSTR;
    null_text.bstrVal = nullptr;
    EXPECT_TRUE(Same(FromVariant(null_text), Variant(std::string())));
}

TEST_F(VariantCodecTest, ArraysKeepTheirBoundsAndIndexOrder) {
    // i runs over 3 values, -2 To 0, and j over 4 values, 4 To 7, giving 12 elements. Each element
    // holds i * 100 + j, for example (-2, 4) holds -196.
    VariantArray two(Bounds{-2, 0}, Bounds{4, 7});
    for (int32_t i = -2; i <= 0; ++i)
        for (int32_t j = 4; j <= 7; ++j) two.At(i, j) = Variant(i * 100 + j);
    ComVariant v;
    ToVariant(Variant(two), v.get());
    SAFEARRAY* array = (*v).parray;
    ASSERT_EQ(SafeArrayGetDim(array), 2u);
    LONG bound = 0;
    // SafeArrayGetLBound numbers dimensions from 1, so dimension 1 is the first Bounds passed: the
    // i range, -2 To 0.
    SafeArrayGetLBound(array, 1, &bound);
    EXPECT_EQ(bound, -2);
    SafeArrayGetUBound(array, 1, &bound);
    EXPECT_EQ(bound, 0);
    SafeArrayGetLBound(array, 2, &bound);
    EXPECT_EQ(bound, 4);
    SafeArrayGetUBound(array, 2, &bound);
    EXPECT_EQ(bound, 7);
    // The element (i, j) as the system's array calls index it (as a script's a(i, j) does).
    LONG index[2] = {-1, 6};
    VARIANT element;
    VariantInit(&element);
    ASSERT_EQ(SafeArrayGetElement(array, index, &element), S_OK);
    EXPECT_EQ(element.vt, VT_I4);
    EXPECT_EQ(element.lVal, -100 + 6);
    // The element read is a copy owned by the test, so it is cleared here.
    VariantClear(&element);
}

TEST_F(VariantCodecTest, OtherNumericTypesReadAsAutomationConvertsThem) {
    struct Row {
        const char* name;
        std::function<void(VARIANT&)> make;
        Variant expected;
    };
    // Across these rows, VT_UI1 and VT_I1 read as Integer and VT_UI2 as Long. VT_UI4, VT_UINT and
    // VT_I8 read as Long while the value fits and as Double beyond: 2147483647 stays Long, while
    // 2147483648 becomes 2147483648.0. CY is an integer scaled by 10^4, so 12345 reads as 1.2345.
    const Row rows[] = {
        {"VT_UI1", [](VARIANT& v) { v.vt = VT_UI1, v.bVal = 255; }, Variant(int16_t{255})},
        {"VT_I1", [](VARIANT& v) { v.vt = VT_I1, v.cVal = -128; }, Variant(int16_t{-128})},
        {"VT_UI2", [](VARIANT& v) { v.vt = VT_UI2, v.uiVal = 65535; }, Variant(int32_t{65535})},
        {"VT_UI4 small", [](VARIANT& v) { v.vt = VT_UI4, v.ulVal = 7; }, Variant(int32_t{7})},
        {"VT_UI4 large", [](VARIANT& v) { v.vt = VT_UI4, v.ulVal = 4000000000u; },
         Variant(4000000000.0)},
        {"VT_INT", [](VARIANT& v) { v.vt = VT_INT, v.intVal = -5; }, Variant(int32_t{-5})},
        {"VT_UINT", [](VARIANT& v) { v.vt = VT_UINT, v.uintVal = 2147483648u; },
         Variant(2147483648.0)},
        {"VT_I8 Long max", [](VARIANT& v) { v.vt = VT_I8, v.llVal = 2147483647; },
         Variant(int32_t{2147483647})},
        {"VT_I8 one beyond", [](VARIANT& v) { v.vt = VT_I8, v.llVal = 2147483648LL; },
         Variant(2147483648.0)},
        {"VT_I8 2^53", [](VARIANT& v) { v.vt = VT_I8, v.llVal = 9007199254740992LL; },
         Variant(9007199254740992.0)},
        {"VT_UI8", [](VARIANT& v) { v.vt = VT_UI8, v.ullVal = 3; }, Variant(int32_t{3})},
        {"VT_CY", [](VARIANT& v) { v.vt = VT_CY, v.cyVal.int64 = 12345; }, Variant(1.2345)},
        {"VT_DECIMAL",
         [](VARIANT& v) {
             DECIMAL d;
             VarDecFromR8(-2.5, &d);
             // vt is set after decVal because a DECIMAL fills the whole VARIANT, with its first
             // field sharing storage with vt. Setting vt first would be overwritten by the copy.
             v.decVal = d;
             v.vt = VT_DECIMAL;
         },
         Variant(-2.5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VARIANT v;
        VariantInit(&v);
        row.make(v);
        EXPECT_TRUE(Same(FromVariant(v), row.expected));
    }
}

TEST_F(VariantCodecTest, ArraysOfOtherElementTypesReadAsArraysOfVariants) {
    // SAFEARRAYBOUND is {count, lower bound}: {2, -1} is -1 To 0, and {1, 3} is 3 To 3.
    SAFEARRAYBOUND bounds[2] = {{2, -1}, {1, 3}};  // (-1 To 0, 3 To 3)
    SAFEARRAY* longs = SafeArrayCreate(VT_I4, 2, bounds);
    // texts uses only the first bound, so it runs -1 To 0.
    SAFEARRAY* texts = SafeArrayCreate(VT_BSTR, 1, bounds);
    // For the two-dimensional longs this names (0, 3). For the one-dimensional texts only the 0 is
    // read.
    LONG at[2] = {0, 3};
    LONG seven = 7;
    ASSERT_EQ(SafeArrayPutElement(longs, at, &seven), S_OK);
    BSTR text = SysAllocStringLen(L"t\0u", 3);
    // For a VT_BSTR array, SafeArrayPutElement takes the BSTR itself and stores a copy, so text
    // can be freed right after.
    ASSERT_EQ(SafeArrayPutElement(texts, at, text), S_OK);
    SysFreeString(text);
    VariantArray expected_longs(Bounds{-1, 0}, Bounds{3, 3});
    // SafeArrayCreate zeroes its data, so the unwritten elements read as the Long 0 and, from a
    // null BSTR, as the empty string.
    expected_longs.At(-1, 3) = Variant(int32_t{0});
    expected_longs.At(0, 3) = Variant(int32_t{7});
    VariantArray expected_texts(Bounds{-1, 0});
    expected_texts.At(-1) = Variant(std::string());
    expected_texts.At(0) = Variant(std::string("t\0u", 3));
    VARIANT v;
    v.vt = VT_ARRAY | VT_I4;
    v.parray = longs;
    EXPECT_TRUE(Same(FromVariant(v), Variant(expected_longs)));
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = texts;
    EXPECT_TRUE(Same(FromVariant(v), Variant(expected_texts)));
    // The arrays are destroyed here by the test, because v is never cleared.
    SafeArrayDestroy(longs);
    SafeArrayDestroy(texts);
}

// A COM object that answers IUnknown only.
class PlainUnknown : public IUnknown {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count is never acted on at zero: the object lives on the stack, and the count is only
    // read back to check that every AddRef was matched.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // The count starts at 1 for the owner on the stack.
    ULONG references = 1;
};

TEST_F(VariantCodecTest, MalformedInputIsAnErrorNeverACrash) {
    PlainUnknown plain;
    // cube has three dimensions of 2 elements each, one more than the two dimensions read back in
    // ArraysKeepTheirBoundsAndIndexOrder.
    SAFEARRAYBOUND three[3] = {{2, 0}, {2, 0}, {2, 0}};
    SAFEARRAY* cube = SafeArrayCreate(VT_VARIANT, 3, three);
    SAFEARRAY* huge = nullptr;
    // huge and past_end get a descriptor with bounds but no data block. That is why they are freed
    // with SafeArrayDestroyDescriptor at the end rather than SafeArrayDestroy.
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_VARIANT, 1, &huge), S_OK);
    huge->cbElements = sizeof(VARIANT);
    huge->rgsabound[0] = {0x7FFFFFFF, 0};  // 2^31 - 1 elements, and no data
    SAFEARRAY* past_end = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_VARIANT, 1, &past_end), S_OK);
    past_end->cbElements = sizeof(VARIANT);
    // The last index is 0x7FFFFFF8 + 15 = 0x80000007, which is past 0x7FFFFFFF.
    past_end->rgsabound[0] = {16, 0x7FFFFFF8};  // the last index beyond the largest Long
    SAFEARRAYBOUND four = {4, 0};
    // longs is a real four-element VT_I4 array; a row passes it under VT_ARRAY | VT_VARIANT, so
    // the declared element size disagrees with its 4-byte elements.
    SAFEARRAY* longs = SafeArrayCreate(VT_I4, 1, &four);
    // Arrays nested one deeper than the limit.
    ComVariant too_deep;
    ToVariant(Nested(com::kMaxNesting + 1), too_deep.get());

    struct Row {
        const char* name;
        std::function<void(VARIANT&)> make;
        int32_t number;
    };
    // In these rows, refused kinds give 13, broken structure or a null reference gives 5, and an
    // I8 of 2^53 + 1, which a Double cannot hold exactly, gives 6.
    const Row rows[] = {
        {"VT_DATE", [](VARIANT& v) { v.vt = VT_DATE, v.date = 1.0; }, 13},
        {"VT_ERROR that is no missing argument",
         [](VARIANT& v) { v.vt = VT_ERROR, v.scode = E_FAIL; }, 13},
        {"a type number that does not exist", [](VARIANT& v) { v.vt = 0x7F; }, 13},
        {"VT_BYREF | VT_BSTR to nowhere",
         [](VARIANT& v) { v.vt = VT_BYREF | VT_BSTR, v.pbstrVal = nullptr; }, 5},
        {"VT_BYREF | VT_VARIANT to nowhere",
         [](VARIANT& v) { v.vt = VT_BYREF | VT_VARIANT, v.pvarVal = nullptr; }, 5},
        {"VT_BYREF | VT_I4 to nowhere",
         [](VARIANT& v) { v.vt = VT_BYREF | VT_I4, v.plVal = nullptr; }, 5},
        {"an array VARIANT without an array",
         [](VARIANT& v) { v.vt = VT_ARRAY | VT_VARIANT, v.parray = nullptr; }, 5},
        {"three dimensions", [&](VARIANT& v) { v.vt = VT_ARRAY | VT_VARIANT, v.parray = cube; }, 5},
        {"2^31 - 1 elements", [&](VARIANT& v) { v.vt = VT_ARRAY | VT_VARIANT, v.parray = huge; },
         5},
        {"bounds beyond the largest index",
         [&](VARIANT& v) { v.vt = VT_ARRAY | VT_VARIANT, v.parray = past_end; }, 5},
        {"an array of Longs declared as one of Variants",
         [&](VARIANT& v) { v.vt = VT_ARRAY | VT_VARIANT, v.parray = longs; }, 5},
        {"nesting beyond the limit", [&](VARIANT& v) { v = *too_deep; }, 5},
        {"VT_UNKNOWN without IDispatch", [&](VARIANT& v) { v.vt = VT_UNKNOWN, v.punkVal = &plain; },
         13},
        {"VT_I8 beyond 2^53", [](VARIANT& v) { v.vt = VT_I8, v.llVal = 9007199254740993LL; }, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VARIANT v;
        VariantInit(&v);
        row.make(v);
        // The value FromVariant returns is discarded; each row must raise, and the description
        // must not be empty.
        const auto [number, description] = ErrorOf([&] { FromVariant(v); });
        EXPECT_EQ(number, row.number);
        EXPECT_FALSE(description.empty());
    }
    EXPECT_EQ(plain.references, 1u);  // nothing kept of the object that was refused
    // Cleanup waits until after the loop because the rows' lambdas refer to these arrays by
    // reference.
    SafeArrayDestroy(cube);
    SafeArrayDestroy(longs);
    SafeArrayDestroyDescriptor(huge);
    SafeArrayDestroyDescriptor(past_end);
}

TEST_F(VariantCodecTest, TheLimitsAreExactAndOneBeyondIsRefused) {
    struct Row {
        const char* name;
        ULONG elements;  // of a one-dimensional array of Longs
        int nesting;
        bool accepted;
    };
    const Row rows[] = {
        {"kMaxElements", static_cast<ULONG>(com::kMaxElements), 0, true},
        {"one element more", static_cast<ULONG>(com::kMaxElements) + 1, 0, false},
        {"kMaxNesting arrays in arrays", 1, com::kMaxNesting, true},
        {"one level more", 1, com::kMaxNesting + 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComVariant v;
        if (row.nesting > 0) {
            ToVariant(Nested(row.nesting), v.get());
        } else {
            // This gives an array 1 To elements, so the kMaxElements + 1 row yields bounds 1 To
            // kMaxElements + 1.
            SAFEARRAYBOUND bound = {row.elements, 1};
            (*v.get()).parray = SafeArrayCreate(VT_I4, 1, &bound);
            // vt is set to VT_ARRAY only once an array exists.
            ASSERT_NE((*v).parray, nullptr);
            (*v.get()).vt = VT_ARRAY | VT_I4;
        }
        // The bounds are checked inside ErrorOf, so they are read only when FromVariant returned;
        // a refused row raises 5 before reaching them.
        const auto [number, description] = ErrorOf([&] {
            const Variant value = FromVariant(*v);
            if (row.nesting == 0) {
                EXPECT_EQ(value.AsArray().LBound(), 1);
                EXPECT_EQ(value.AsArray().UBound(), static_cast<int32_t>(row.elements));
            }
        });
        EXPECT_EQ(number, row.accepted ? 0 : 5) << description;
    }
}

TEST_F(VariantCodecTest, ByReferenceValuesReadAsTheValue) {
    SHORT i2 = -7;
    LONG i4 = 123456;
    FLOAT r4 = 0.25f;
    DOUBLE r8 = 1e300;
    VARIANT_BOOL b = VARIANT_TRUE;
    BSTR text = SysAllocStringLen(L"x\0y", 3);
    VARIANT inner;
    VariantInit(&inner);
    ToVariant(Variant("inside"), &inner);
    SAFEARRAYBOUND bound = {2, 1};
    // SafeArrayCreate zeroes both elements, and zero is VT_EMPTY.
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    VariantArray expected_array(Bounds{1, 2});
    struct Row {
        VARTYPE vt;
        void* ref;
        Variant expected;
    };
    // For VT_ARRAY the reference is to the SAFEARRAY pointer itself (&array), one level above
    // parray.
    const Row rows[] = {
        {VT_I2, &i2, Variant(int16_t{-7})},
        {VT_I4, &i4, Variant(int32_t{123456})},
        {VT_R4, &r4, Variant(0.25f)},
        {VT_R8, &r8, Variant(1e300)},
        {VT_BOOL, &b, Variant(true)},
        {VT_BSTR, &text, Variant(std::string("x\0y", 3))},
        {VT_VARIANT, &inner, Variant("inside")},
        {VT_ARRAY | VT_VARIANT, &array, Variant(expected_array)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vt);
        VARIANT v;
        v.vt = VT_BYREF | row.vt;
        // byref shares storage with every typed pointer member, so one assignment serves each
        // row's type.
        v.byref = row.ref;
        EXPECT_TRUE(Same(FromVariant(v), row.expected));
    }
    SysFreeString(text);
    VariantClear(&inner);
    SafeArrayDestroy(array);
}

TEST_F(VariantCodecTest, WriteBackStoresInTheReferencedType) {
    SHORT i2 = 0;
    LONG i4 = 0;
    VARIANT_BOOL b = VARIANT_FALSE;
    BYTE ui1 = 0;
    BSTR text = SysAllocString(L"old");
    VARIANT any;
    VariantInit(&any);
    ToVariant(Variant(int16_t{1}), &any);
    auto ref = [](VARTYPE vt, void* p) {
        VARIANT v;
        v.vt = VT_BYREF | vt;
        v.byref = p;
        return v;
    };
    VARIANT target = ref(VT_I2, &i2);
    com::WriteBack(Variant(2.5), &target);  // rounds half to even
    EXPECT_EQ(i2, 2);
    target = ref(VT_I4, &i4);
    // Text that reads as a number converts into the referenced Long: "41" gives 41.
    com::WriteBack(Variant("41"), &target);
    EXPECT_EQ(i4, 41);
    target = ref(VT_BOOL, &b);
    com::WriteBack(Variant(true), &target);
    EXPECT_EQ(b, VARIANT_TRUE);
    target = ref(VT_UI1, &ui1);
    // 200 fits a Byte; the refused rows below try 256, one past 255.
    com::WriteBack(Variant(int32_t{200}), &target);
    EXPECT_EQ(ui1, 200);
    target = ref(VT_BSTR, &text);
    com::WriteBack(Variant(std::string("n\0w", 3)), &target);
    // Length 3 shows that the embedded NUL survives into the referenced BSTR.
    EXPECT_EQ(SysStringLen(text), 3u);
    // A number written into a text reference is in the regional format, as CStr writes it.
    com::WriteBack(Variant(2.5), &target);
    // The expected text is built from the current decimal separator, so the check holds under any
    // regional setting.
    EXPECT_EQ(platform::Utf8FromWide(std::wstring_view(text, SysStringLen(text))),
              "2" + platform::DecimalSeparator() + "5");
    target = ref(VT_VARIANT, &any);
    com::WriteBack(Variant("now text"), &target);
    EXPECT_TRUE(Same(FromVariant(any), Variant("now text")));
    // A value that the referenced type cannot hold: an error, and the old value stays.
    struct Row {
        VARIANT target;
        Variant value;
        int32_t number;
    };
    // 40000 is past an Integer's 32767, and 256 is past a Byte's 255. VT_DATE is refused as a
    // target, as it is in FromVariant.
    const Row refused[] = {
        {ref(VT_I2, &i2), Variant(int32_t{40000}), 6},
        {ref(VT_UI1, &ui1), Variant(int32_t{256}), 6},
        {ref(VT_I4, &i4), Variant("no number"), 13},
        {ref(VT_DATE, &i4), Variant(1.0), 13},
    };
    // Each Row is copied so that WriteBack gets a non-const pointer to row.target.
    for (Row row : refused) {
        SCOPED_TRACE(row.target.vt);
        EXPECT_EQ(ErrorOf([&] { com::WriteBack(row.value, &row.target); }).first, row.number);
    }
    // Each refused write left the value from the last successful write to the same variable.
    EXPECT_EQ(i2, 2);
    EXPECT_EQ(ui1, 200);
    EXPECT_EQ(i4, 41);
    SysFreeString(text);
    VariantClear(&any);
}

TEST_F(VariantCodecTest, ObjectsCrossAsTheObjectTheyAre) {
    // echo is held only here, so a use_count of 1 at the end shows that nothing kept a reference
    // to it.
    auto echo = std::make_shared<com_testing::EchoObject>();
    {
        ComVariant v;
        ToVariant(Variant(automation::ObjectRef(echo)), v.get());
        ASSERT_EQ((*v).vt, VT_DISPATCH);
        // The count is 1 while v holds the object, and 0 once the block ends and v is destroyed.
        EXPECT_EQ(com::DispatchObject::Count(), 1);
        // Ours comes back as the original object, through IDispatch and IUnknown alike.
        EXPECT_EQ(FromVariant(*v).AsObject(), echo);
        VARIANT unknown;
        unknown.vt = VT_UNKNOWN;
        // punkVal takes pdispVal without an AddRef; IDispatch derives from IUnknown, and unknown
        // is never cleared, so no Release is owed.
        unknown.punkVal = (*v).pdispVal;
        EXPECT_EQ(FromVariant(unknown).AsObject(), echo);
        // A proxy goes back as the IDispatch it stands for.
        auto proxy = com::RemoteDispatch::Wrap((*v).pdispVal);
        ComVariant again;
        ToVariant(Variant(automation::ObjectRef(proxy)), again.get());
        // The same pointer means the proxy was unwrapped, with no new wrapper built around it.
        EXPECT_EQ((*again).pdispVal, (*v).pdispVal);
    }
    EXPECT_EQ(com::DispatchObject::Count(), 0);
    EXPECT_EQ(echo.use_count(), 1);
}

}  // namespace
