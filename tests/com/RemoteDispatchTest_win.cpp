// An automation object over an IDispatch: calls of every kind through Invoke, by-reference
// arguments back in the caller's Args, errors and foreign HRESULTs as automation errors,
// references released; and a DispatchObject called from another apartment through COM.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "../LoopUntil.h"
#include "ComTestSupport_win.h"
#include "com/DispatchObject.h"
#include "com/RemoteDispatch.h"
#include "com/VariantCodec.h"
#include "platform/system/Events.h"

namespace {

using automation::AutomationError;
using automation::Kind;
using automation::Variant;
using com::DispatchObject;
using com::RemoteDispatch;
using com_testing::EchoObject;
using com_testing::Same;

class RemoteDispatchTest : public ::testing::Test {
  protected:
    // Every DispatchObject built under a test's proxies must be gone once those proxies are.
    void TearDown() override { EXPECT_EQ(DispatchObject::Count(), 0) << "an object leaked"; }

    // A proxy over a DispatchObject over echo: every call goes through IDispatch::Invoke.
    std::shared_ptr<RemoteDispatch> ProxyOf(const std::shared_ptr<EchoObject>& echo) {
        // Wrap returns one reference the test owns, and the proxy takes its own. Releasing this
        // one leaves the proxy as the only holder, so the whole chain goes when the proxy does.
        IDispatch* dispatch = DispatchObject::Wrap(echo);
        auto proxy = RemoteDispatch::Wrap(dispatch);
        dispatch->Release();
        return proxy;
    }

    com_testing::Apartment m_Apartment;
};

// Returns the AutomationError the call threw. A call that throws none gives number 0, so a test's
// number check fails. Other exception types pass through.
AutomationError ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AutomationError& e) {
        return e;
    }
    return AutomationError(0, "", "no error");
}

TEST_F(RemoteDispatchTest, EveryKindGoesAndComesBack) {
    auto echo = std::make_shared<EchoObject>();
    auto proxy = ProxyOf(echo);
    // Each value is converted to a VARIANT for IDispatch::Invoke and back to a Variant for
    // EchoObject. The result takes the same two steps back.
    for (const auto& [name, value] : com_testing::ValuesOfEveryKind()) {
        SCOPED_TRACE(name);
        automation::Args args = {value};
        // The lower-case "echo" reaches Echo, so the lookup on this path ignores case. Echoing
        // must also leave args[0] as it was.
        EXPECT_TRUE(Same(proxy->invoke("echo", Kind::Method, args), value));
        EXPECT_TRUE(Same(args[0], value));
        automation::Args put = {value};
        // The put arrives as a real PropertyPut, and the get reads what it stored. So each value
        // also survives being kept by the object.
        proxy->invoke("Value", Kind::PropertyPut, put);
        EXPECT_EQ(echo->lastKind, Kind::PropertyPut);
        automation::Args none;
        EXPECT_TRUE(Same(proxy->invoke("Value", Kind::PropertyGet, none), value));
        EXPECT_EQ(echo->lastKind, Kind::PropertyGet);
    }
}

TEST_F(RemoteDispatchTest, ByReferenceChangesComeBackToTheCaller) {
    auto echo = std::make_shared<EchoObject>();
    auto proxy = ProxyOf(echo);
    automation::Args args = {Variant(int16_t{21})};
    proxy->invoke("Twice", Kind::Method, args);
    // Integer in, Long out: Twice doubles the CLng of its argument, and the new kind comes back
    // into the caller's slot.
    EXPECT_TRUE(Same(args[0], Variant(int32_t{42})));
    EXPECT_EQ(echo->lastKind, Kind::Method);
    // A property called as a method is read, as a late-bound call of VB reads it.
    automation::Args none;
    proxy->invoke("Value", Kind::Method, none);
    EXPECT_EQ(echo->lastKind, Kind::PropertyGet);
    // Bounds are (1 To 2, 0 To 1), so the write back must keep the lower bounds and both
    // dimensions.
    automation::VariantArray array(automation::Bounds{1, 2}, automation::Bounds{0, 1});
    array.At(2, 1) = Variant("moved");
    automation::Args set = {Variant(false), Variant(array)};
    proxy->invoke("SetArg", Kind::Method, set);
    // The Boolean first argument is replaced by the whole array, bounds and elements.
    EXPECT_TRUE(Same(set[0], Variant(array)));
}

TEST_F(RemoteDispatchTest, ObjectsPassedThroughComeBackAsThemselves) {
    auto echo = std::make_shared<EchoObject>();
    auto proxy = ProxyOf(echo);
    auto other = std::make_shared<EchoObject>();
    automation::Args args = {Variant(automation::ObjectRef(other))};
    // other crosses as a DispatchObject's IDispatch and comes back unwrapped to the same
    // shared_ptr, not a proxy of it.
    EXPECT_EQ(proxy->invoke("Echo", Kind::Method, args).AsObject(), other);
    // The proxy itself, handed to the object it stands for, arrives as that object.
    automation::Args self = {Variant(automation::ObjectRef(proxy))};
    // The proxy is sent as the IDispatch it wraps, and the receiving side unwraps that to echo.
    EXPECT_EQ(proxy->invoke("Echo", Kind::Method, self).AsObject(), echo);
}

TEST_F(RemoteDispatchTest, ErrorsKeepNumberSourceAndDescription) {
    auto echo = std::make_shared<EchoObject>();
    auto proxy = ProxyOf(echo);
    struct Row {
        int32_t number;
        std::string source;
        std::string description;
    };
    // The third description is 12 bytes with an embedded NUL, so the text must cross with its
    // length rather than up to a terminator.
    const Row rows[] = {
        {5, "Jantrel", "Invalid procedure call or argument"},
        {91, "", "Object variable or With block variable not set"},
        {automation::err::ObjectErrorBase + 1, "Jantrel.RecordMove",
         std::string("Gr\xC3\xBC\xC3\x9F"
                     "e\0zwei",
                     12)},
        {automation::err::ObjectDisconnected, "bus", "gone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        automation::Args args = {Variant(row.number), Variant(row.source),
                                 Variant(row.description)};
        const AutomationError e = ErrorOf([&] { proxy->invoke("Fail", Kind::Method, args); });
        EXPECT_EQ(e.Number(), row.number);
        EXPECT_EQ(e.Source(), row.source);
        EXPECT_EQ(e.Description(), row.description);
    }
    automation::Args none;
    // An unknown member reaches the caller as 438 through the proxy too.
    EXPECT_EQ(ErrorOf([&] { proxy->invoke("NoSuchMember", Kind::Method, none); }).Number(), 438);
    automation::Args text = {Variant("x"), Variant(int32_t{1})};
    EXPECT_EQ(ErrorOf([&] { proxy->invoke("Add", Kind::Method, text); }).Number(), 13);
    automation::Args one = {Variant(int32_t{1})};
    // One argument where Add needs two raises 450 in the object.
    EXPECT_EQ(ErrorOf([&] { proxy->invoke("Add", Kind::Method, one); }).Number(), 450);
}

// An IDispatch whose Invoke fails with a given HRESULT and EXCEPINFO.
class FailingDispatch : public IDispatch {
  public:
    // The HRESULT Invoke returns. info is copied out only when hr is DISP_E_EXCEPTION.
    HRESULT hr = E_FAIL;
    EXCEPINFO info = {};
    // Starts at 1 for the test's own hold. Release never frees, since the object lives on the
    // test's stack, so tests read this count to see references given back.
    ULONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Every name gets id 1, so any call reaches Invoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
        ids[0] = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO* exception, UINT*) override {
        // Fresh BSTRs go to the caller, which frees them, while the test keeps and frees its
        // originals.
        if (hr == DISP_E_EXCEPTION) {
            *exception = info;
            exception->bstrSource = SysAllocString(info.bstrSource);
            exception->bstrDescription = SysAllocString(info.bstrDescription);
        }
        return hr;
    }
};

TEST_F(RemoteDispatchTest, ForeignFailuresMapAsTheBusMapsForeignErrors) {
    struct Row {
        const char* name;
        HRESULT hr;
        int32_t number;
        std::string source;  // empty: not checked
    };
    // Dispatch errors map to run-time numbers. The other HRESULTs also carry their hex value as
    // source, such as E_ACCESSDENIED as "0x80070005" with number 70. E_FAIL becomes 462, like the
    // RPC failures.
    const Row rows[] = {
        {"DISP_E_UNKNOWNNAME", DISP_E_UNKNOWNNAME, 438, ""},
        {"DISP_E_MEMBERNOTFOUND", DISP_E_MEMBERNOTFOUND, 438, ""},
        {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH, 13, ""},
        {"DISP_E_BADPARAMCOUNT", DISP_E_BADPARAMCOUNT, 450, ""},
        {"DISP_E_PARAMNOTOPTIONAL", DISP_E_PARAMNOTOPTIONAL, 449, ""},
        {"DISP_E_OVERFLOW", DISP_E_OVERFLOW, 6, ""},
        {"E_ACCESSDENIED", E_ACCESSDENIED, 70, "0x80070005"},
        {"E_INVALIDARG", E_INVALIDARG, 5, "0x80070057"},
        {"RPC_E_DISCONNECTED", RPC_E_DISCONNECTED, automation::err::ObjectDisconnected,
         "0x80010108"},
        {"RPC_E_SERVER_DIED", RPC_E_SERVER_DIED, 462, "0x80010007"},
        {"RPC_S_SERVER_UNAVAILABLE", HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), 462,
         "0x800706BA"},
        {"E_FAIL", E_FAIL, 462, "0x80004005"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FailingDispatch failing;
        failing.hr = row.hr;
        {
            // The block ends the proxy before the reference count is checked.
            auto proxy = RemoteDispatch::Wrap(&failing);
            automation::Args args = {Variant(int32_t{1})};
            const AutomationError e = ErrorOf([&] { proxy->invoke("M", Kind::Method, args); });
            EXPECT_EQ(e.Number(), row.number);
            if (!row.source.empty()) {
                EXPECT_EQ(e.Source(), row.source);
            }
            // rfind(..., 0) is 0 only when the description begins with the standard text for that
            // number.
            EXPECT_EQ(e.Description().rfind(automation::StandardDescription(row.number), 0), 0u)
                << e.Description();
        }
        EXPECT_EQ(failing.references, 1u);  // the proxy gave its reference back
    }
    // EXCEPINFO: the number from a FACILITY_CONTROL scode, else from wCode, else the scode.
    struct InfoRow {
        WORD wCode;
        SCODE scode;
        int32_t number;
    };
    // 1004 is taken from the FACILITY_CONTROL scode, and with scode 0, wCode 1234 is used.
    // 0x80040201 is neither, so the scode itself is the number, equal to ObjectErrorBase.
    const InfoRow infos[] = {
        {0, MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 1004), 1004},
        {1234, 0, 1234},
        {0, (SCODE)0x80040201, automation::err::ObjectErrorBase},  // vbObjectError + 513
    };
    for (const InfoRow& row : infos) {
        SCOPED_TRACE(row.number);
        FailingDispatch failing;
        failing.hr = DISP_E_EXCEPTION;
        failing.info.wCode = row.wCode;
        failing.info.scode = row.scode;
        failing.info.bstrSource = SysAllocString(L"Host.Macro");
        failing.info.bstrDescription = SysAllocString(L"Die Maschine antwortet nicht");
        auto proxy = RemoteDispatch::Wrap(&failing);
        automation::Args args;
        const AutomationError e = ErrorOf([&] { proxy->invoke("M", Kind::Method, args); });
        EXPECT_EQ(e.Number(), row.number);
        EXPECT_EQ(e.Source(), "Host.Macro");
        EXPECT_EQ(e.Description(), "Die Maschine antwortet nicht");
        // Frees the originals. The copies Invoke handed out were the proxy's to free.
        SysFreeString(failing.info.bstrSource);
        SysFreeString(failing.info.bstrDescription);
    }
}

TEST_F(RemoteDispatchTest, AForeignUnknownThatAnswersIDispatchIsAnObject) {
    FailingDispatch foreign;
    foreign.hr = DISP_E_TYPEMISMATCH;
    {
        VARIANT v;
        v.vt = VT_UNKNOWN;
        v.punkVal = &foreign;
        // v borrows the test's reference without AddRef and is never cleared. So the count of 2 is
        // the test's 1 plus the proxy's.
        const Variant object = com::FromVariant(v);
        ASSERT_EQ(object.Type(), automation::VarType::Object);
        EXPECT_EQ(foreign.references, 2u);  // the proxy's
        automation::Args none;
        // The call reaches FailingDispatch, whose DISP_E_TYPEMISMATCH becomes 13.
        EXPECT_EQ(ErrorOf([&] { object.AsObject()->invoke("M", Kind::Method, none); }).Number(),
                  13);
    }
    // object ends with the block, and the proxy's reference goes with it.
    EXPECT_EQ(foreign.references, 1u);
}

TEST_F(RemoteDispatchTest, TheProxyReleasesTheObject) {
    auto echo = std::make_shared<EchoObject>();
    std::weak_ptr<EchoObject> watch = echo;
    auto proxy = ProxyOf(echo);
    echo.reset();
    // The same COM object, through IDispatch or another pointer of it, has one proxy.
    EXPECT_EQ(RemoteDispatch::Wrap(proxy->Get()), proxy);
    EXPECT_FALSE(watch.expired());
    // The last proxy reference drops the IDispatch, which frees the DispatchObject and, with it,
    // echo.
    proxy.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(DispatchObject::Count(), 0);
}

// A DispatchObject marshalled to a second single-threaded apartment of this process: the other
// thread's calls come through COM's proxy and run on the loop's thread.
TEST_F(RemoteDispatchTest, AnotherApartmentCallsThroughCom) {
    auto echo = std::make_shared<EchoObject>();
    // Wrapped on the test thread, the loop's thread, whose apartment the object belongs to.
    IDispatch* dispatch = DispatchObject::Wrap(echo);
    IStream* stream = nullptr;
    // The stream holds its own marshalled reference, so the test's reference can be released right
    // after.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, dispatch, &stream), S_OK);
    dispatch->Release();

    const DWORD loop_thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::string failure;
    int32_t doubled = 0;
    AutomationError error(0, "", "");
    std::thread caller([&] {
        // The caller thread needs its own STA before it can unmarshal.
        com_testing::Apartment apartment;
        IDispatch* remote = nullptr;
        // Unmarshals a COM proxy for this apartment and releases the stream in one call.
        if (FAILED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch,
                                                  reinterpret_cast<void**>(&remote)))) {
            failure = "the stream did not give the object";
        } else {
            {
                // The inner block ends the proxy before the thread's Apartment uninitializes COM,
                // so the release is sent while COM is still up.
                auto proxy = RemoteDispatch::Wrap(remote);
                remote->Release();
                try {
                    automation::Args args = {Variant(int32_t{21})};
                    proxy->invoke("Twice", Kind::Method, args);
                    doubled = args[0].AsLong();
                    automation::Args fail = {Variant(int32_t{1004}), Variant("Source"),
                                             Variant("Beschreibung")};
                    // The error crosses as EXCEPINFO from the DispatchObject, through COM's
                    // marshalling, and is turned back into an AutomationError by the proxy.
                    error = ErrorOf([&] { proxy->invoke("Fail", Kind::Method, fail); });
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
        }
        // Set before the post, so the loop woken by the post sees done as true.
        done = true;
        platform::PostToLoop([] {});  // wakes the loop's wait
    });
    // The test thread must keep running its loop, because calls into its STA from the other
    // apartment are delivered there.
    EXPECT_TRUE(testing_support::LoopUntil([&] { return done.load(); }));
    // Joined only after done, when the thread body has finished.
    caller.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(doubled, 42);
    EXPECT_EQ(echo->calls, 2);
    EXPECT_EQ(error.Number(), 1004);
    EXPECT_EQ(error.Source(), "Source");
    EXPECT_EQ(error.Description(), "Beschreibung");
    EXPECT_EQ(echo->callThread, loop_thread);  // the object's calls ran on the loop's thread
    // The other apartment's proxy is gone with its thread: our object is released.
    EXPECT_TRUE(testing_support::LoopUntil([] { return DispatchObject::Count() == 0; }));
}

}  // namespace
