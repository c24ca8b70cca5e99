// IDispatch over an automation object: DISPIDs by name, Invoke of every kind with its arguments
// in reverse order, by-reference arguments written back, errors as EXCEPINFO, reference counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComTestSupport_win.h"
#include "com/DispatchObject.h"
#include "com/VariantCodec.h"

namespace {

using automation::Variant;
using com::ComVariant;
using com::DispatchObject;
using com_testing::EchoObject;
using com_testing::Same;

// A COM reference that releases itself.
struct Released {
    // Gives back the one reference held. Once every DispatchPtr is gone, the fixture's TearDown
    // can see whether any wrapper was left.
    void operator()(IUnknown* p) const {
        if (p != nullptr) p->Release();
    }
};
using DispatchPtr = std::unique_ptr<IDispatch, Released>;

DISPID IdOf(IDispatch* dispatch, const wchar_t* name, HRESULT* hr = nullptr) {
    // GetIDsOfNames takes a non-const array of names but only reads it.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // Starts at a value the lookup replaces. A failed lookup is expected to write DISPID_UNKNOWN.
    DISPID id = 12345;
    const HRESULT result = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // The HRESULT is optional. The id is returned either way, so a caller can check both for an
    // unknown name.
    if (hr != nullptr) *hr = result;
    return id;
}

// Invoke with the arguments given in call order (put into DISPPARAMS reversed).
struct Call {
    HRESULT hr = S_OK;
    ComVariant result;
    // Zeroed so the destructor's SysFreeString calls do nothing on fields that Invoke left null.
    EXCEPINFO exception = {};
    // Starts nonzero, so a test can tell which index Invoke wrote, such as 1 for the first of two
    // arguments.
    UINT argumentError = 99;
    // On DISP_E_EXCEPTION, Invoke allocates the EXCEPINFO strings for the caller, which must free
    // them.
    ~Call() {
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
};

void Invoke(IDispatch* dispatch, DISPID id, WORD flags, std::vector<VARIANT> args, Call& call,
            bool put = false) {
    // DISPPARAMS keeps the last argument first, so Join(1, 2, 3) is sent as rgvarg {3, 2, 1}. The
    // VARIANTs are struct copies: their BSTRs and pointers stay owned by the test, which clears
    // them itself.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // For a put, the one named argument DISPID_PROPERTYPUT marks rgvarg[0] as the value to assign.
    // After the reversal, rgvarg[0] is the last argument in call order.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr,
                         static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    call.hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, call.result.get(),
                               &call.exception, &call.argumentError);
}

// VT_I4 holds no resource, so these values need no VariantClear.
VARIANT Long(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

class DispatchObjectTest : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so the apartment is still up. Every wrapper the test
    // made must have been released by then.
    void TearDown() override { EXPECT_EQ(DispatchObject::Count(), 0) << "an object leaked"; }
    com_testing::Apartment m_Apartment;
};

TEST_F(DispatchObjectTest, NamesHaveFixedIdsCaseInsensitively) {
    // Both kinds of object must give DISPIDs the same way.
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed members" : "members handed out on first ask");
        auto echo = std::make_shared<EchoObject>(listed);
        DispatchPtr dispatch(DispatchObject::Wrap(echo));
        const DISPID echo_id = IdOf(dispatch.get(), L"Echo");
        const DISPID value_id = IdOf(dispatch.get(), L"VALUE");
        // Echo's id is positive, and the two names get different ids.
        EXPECT_GT(echo_id, 0);
        EXPECT_NE(echo_id, value_id);
        // Any spelling of a name gets the same id.
        EXPECT_EQ(IdOf(dispatch.get(), L"eCHO"), echo_id);
        EXPECT_EQ(IdOf(dispatch.get(), L"value"), value_id);
        HRESULT hr = S_OK;
        const DISPID unknown = IdOf(dispatch.get(), L"NoSuchMember", &hr);
        if (listed) {
            EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
            EXPECT_EQ(unknown, DISPID_UNKNOWN);
        } else {
            // The object itself says on Invoke that it has no such member.
            ASSERT_EQ(hr, S_OK);
            Call call;
            // The id handed out for an unknown name reaches the object, which raises 438. It comes
            // back as the scode with FACILITY_CONTROL and 438, which is 0x800A01B6.
            Invoke(dispatch.get(), unknown, DISPATCH_METHOD, {}, call);
            EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(call.exception.scode, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 438));
        }
        // The id stays fixed after the other lookups, including the unknown one.
        EXPECT_EQ(IdOf(dispatch.get(), L"Echo"), echo_id);
    }
}

TEST_F(DispatchObjectTest, ArgumentsArriveInCallOrder) {
    auto echo = std::make_shared<EchoObject>();
    DispatchPtr dispatch(DispatchObject::Wrap(echo));
    Call call;
    Invoke(dispatch.get(), IdOf(dispatch.get(), L"Join"), DISPATCH_METHOD,
           {Long(1), Long(2), Long(3)}, call);
    ASSERT_EQ(call.hr, S_OK);
    // Joined in call order this gives "1,2,3". Without the reversal in Invoke it would be "3,2,1".
    EXPECT_TRUE(Same(com::FromVariant(*call.result), Variant("1,2,3")));
}

TEST_F(DispatchObjectTest, EachInvokeKindReachesTheMember) {
    auto echo = std::make_shared<EchoObject>();
    DispatchPtr dispatch(DispatchObject::Wrap(echo));
    const DISPID value = IdOf(dispatch.get(), L"Value");
    const DISPID add = IdOf(dispatch.get(), L"Add");
    struct Row {
        const char* name;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        bool put;
        automation::Kind kind;
    };
    // The rows run in order against one object. The put stores 5 and the put by reference stores
    // 6, so the later get reads 6.
    const Row rows[] = {
        {"put", value, DISPATCH_PROPERTYPUT, {Long(5)}, true, automation::Kind::PropertyPut},
        {"put by reference",
         value,
         DISPATCH_PROPERTYPUTREF,
         {Long(6)},
         true,
         automation::Kind::PropertyPut},
        {"get", value, DISPATCH_PROPERTYGET, {}, false, automation::Kind::PropertyGet},
        {"a property read as scripts read it",
         value,
         DISPATCH_METHOD | DISPATCH_PROPERTYGET,
         {},
         false,
         automation::Kind::PropertyGet},
        {"method", add, DISPATCH_METHOD, {Long(2), Long(3)}, false, automation::Kind::Method},
        {"a method called as scripts call it",
         add,
         DISPATCH_METHOD | DISPATCH_PROPERTYGET,
         {Long(2), Long(3)},
         false,
         automation::Kind::Method},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Call call;
        Invoke(dispatch.get(), row.id, row.flags, row.args, call, row.put);
        ASSERT_EQ(call.hr, S_OK);
        // The flags alone don't decide the kind. With METHOD|PROPERTYGET, Value arrives as
        // PropertyGet and Add as Method, chosen by the member.
        EXPECT_EQ(echo->lastKind, row.kind);
    }
    Call get;
    Invoke(dispatch.get(), value, DISPATCH_PROPERTYGET, {}, get);
    // Reads 6, from the put by reference, the last put in the rows.
    EXPECT_TRUE(Same(com::FromVariant(*get.result), Variant(int32_t{6})));
    Call sum;
    Invoke(dispatch.get(), add, DISPATCH_METHOD, {Long(2), Long(3)}, sum);
    EXPECT_TRUE(Same(com::FromVariant(*sum.result), Variant(int32_t{5})));
    // A put needs its value as the named argument DISPID_PROPERTYPUT.
    Call unnamed;
    Invoke(dispatch.get(), value, DISPATCH_PROPERTYPUT, {Long(7)}, unnamed, false);
    EXPECT_EQ(unnamed.hr, DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(DispatchObjectTest, ByReferenceArgumentsComeBackChanged) {
    auto echo = std::make_shared<EchoObject>();
    DispatchPtr dispatch(DispatchObject::Wrap(echo));
    LONG number = 21;
    VARIANT by_long;
    // The argument points at the test's local, so Twice's write to args[0] must land in number: 21
    // becomes 42.
    by_long.vt = VT_BYREF | VT_I4;
    by_long.plVal = &number;
    Call twice;
    Invoke(dispatch.get(), IdOf(dispatch.get(), L"Twice"), DISPATCH_METHOD, {by_long}, twice);
    ASSERT_EQ(twice.hr, S_OK);
    EXPECT_EQ(number, 42);

    VARIANT slot;
    // Starts as VT_EMPTY, so the write back has nothing to free.
    VariantInit(&slot);
    VARIANT by_variant;
    by_variant.vt = VT_BYREF | VT_VARIANT;
    by_variant.pvarVal = &slot;
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"given back");
    Call set;
    // The call order is (by_variant, text). SetArg copies text into its first argument, which goes
    // back into slot through the reference.
    Invoke(dispatch.get(), IdOf(dispatch.get(), L"SetArg"), DISPATCH_METHOD, {by_variant, text},
           set);
    ASSERT_EQ(set.hr, S_OK);
    EXPECT_TRUE(Same(com::FromVariant(slot), Variant("given back")));
    // Both are cleared: the string written into slot is separate from text's.
    VariantClear(&slot);
    VariantClear(&text);
}

TEST_F(DispatchObjectTest, ErrorsCrossAsExceptionInfo) {
    auto echo = std::make_shared<EchoObject>();
    DispatchPtr dispatch(DispatchObject::Wrap(echo));
    const DISPID fail = IdOf(dispatch.get(), L"Fail");
    struct Row {
        LONG number;
        const wchar_t* source;
        const wchar_t* description;
        SCODE scode;
    };
    // A number's scode is MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number). 438 is 0x1B6,
    // giving 0x800A01B6, and 65535 gives 0x800AFFFF. A number at ObjectErrorBase + 7 is used as
    // the scode unchanged.
    const Row rows[] = {
        {5, L"Jantrel", L"Invalid procedure call or argument", (SCODE)0x800A0005},
        {438, L"", L"Object doesn't support this property or method", (SCODE)0x800A01B6},
        {65535, L"s", L"the largest run-time number", (SCODE)0x800AFFFF},
        {automation::err::ObjectErrorBase + 7, L"Jantrel.RecordMove", L"Grüße\nzwei Zeilen",
         (SCODE)(automation::err::ObjectErrorBase + 7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        VARIANT source;
        source.vt = VT_BSTR;
        source.bstrVal = SysAllocString(row.source);
        VARIANT description;
        description.vt = VT_BSTR;
        description.bstrVal = SysAllocString(row.description);
        Call call;
        Invoke(dispatch.get(), fail, DISPATCH_METHOD, {Long(row.number), source, description},
               call);
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(call.exception.scode, row.scode);
        // wCode stays 0, since the number is carried in scode.
        EXPECT_EQ(call.exception.wCode, 0);
        // EXPECT_STREQ treats null and "" as different, so an empty source must come back as an
        // empty BSTR, not null.
        EXPECT_STREQ(call.exception.bstrSource, row.source);
        EXPECT_STREQ(call.exception.bstrDescription, row.description);
        // DISPPARAMS held only struct copies, so the test frees the BSTRs it allocated.
        VariantClear(&source);
        VariantClear(&description);
    }
    // An argument of the wrong type is error 13; a DISPID that was never handed out is none.
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"not a number");
    Call mismatch;
    Invoke(dispatch.get(), IdOf(dispatch.get(), L"Add"), DISPATCH_METHOD, {text, Long(1)},
           mismatch);
    EXPECT_EQ(mismatch.hr, DISP_E_EXCEPTION);
    // CLng inside Add raises 13 on "not a number", so this call reaches the object and is counted.
    EXPECT_EQ(mismatch.exception.scode, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 13));
    VariantClear(&text);
    // An argument that has no automation value: error 13, and which argument it was (DISPPARAMS
    // order: the first of two is the last there).
    VARIANT date;
    // VT_DATE has no automation value in this layer, so conversion fails before the object is
    // called.
    date.vt = VT_DATE;
    date.date = 45000.5;
    Call unreadable;
    Invoke(dispatch.get(), IdOf(dispatch.get(), L"Add"), DISPATCH_METHOD, {date, Long(1)},
           unreadable);
    EXPECT_EQ(unreadable.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(unreadable.exception.scode, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 13));
    // The date was first in call order, which is index 1 of two in DISPPARAMS.
    EXPECT_EQ(unreadable.argumentError, 1u);
    EXPECT_EQ(echo->calls, 5);  // the four failing calls and Add with text; not this one
    Call unknown;
    Invoke(dispatch.get(), 999, DISPATCH_METHOD, {}, unknown);
    // A DISPID never handed out fails with its own HRESULT rather than as an exception.
    EXPECT_EQ(unknown.hr, DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchObjectTest, ReleasingTheLastReferenceFreesTheObject) {
    auto echo = std::make_shared<EchoObject>();
    std::weak_ptr<EchoObject> watch = echo;
    IDispatch* dispatch = DispatchObject::Wrap(echo);
    // The test's shared_ptr is dropped, leaving the wrapper's hold as the only thing keeping echo
    // alive.
    echo.reset();
    EXPECT_EQ(DispatchObject::Count(), 1);
    // One object per automation object while it lives.
    IDispatch* again = DispatchObject::Wrap(watch.lock());
    EXPECT_EQ(again, dispatch);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // Counts go down from 3 to 2, then to 1. The last Release, to 0, frees the wrapper and with it
    // echo.
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(dispatch->Release(), 0u);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(DispatchObject::Count(), 0);
}

}  // namespace
