/*
 * Implements the automation-object proxy over a COM IDispatch. invoke resolves the member name to
 * a DISPID, cached per proxy, packs Args into DISPPARAMS through CallArgs, and calls
 * IDispatch::Invoke. It then copies by-reference arguments back into Args and converts the result.
 * A failed HRESULT becomes an AutomationError: from the EXCEPINFO the object filled in, from a
 * table of DISP_E codes, or through ForeignError. A per-thread table of weak pointers keyed by COM
 * identity makes Wrap return the same proxy for the same object while that proxy exists.
 */
#include "com/RemoteDispatch.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "automation/AutomationError.h"
#include "com/VariantCodec.h"
#include "platform/system/Utf16.h"

namespace com {

using automation::AutomationError;
namespace err = automation::err;

namespace {

// SysStringLen gives the length, so a BSTR with an embedded NUL converts whole; a null BSTR is
// empty text.
std::string TextOf(BSTR text) {
    if (text == nullptr) return {};
    return platform::Utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
}

// The system's text of an HRESULT, without its line end; empty when it has none.
std::string SystemText(HRESULT hr) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, which LocalFree releases
    // below; length 0 means the system has no text for hr.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    // System messages end in a line break and sometimes a space; both are stripped so the text can
    // follow ": " on one line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return platform::Utf8FromWide(text);
}

// The error that an EXCEPINFO reports.
AutomationError ErrorOf(EXCEPINFO& info) {
    // A deferred fill-in completes the fields before any of them is read.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    int32_t number;
    // Example: scode 0x800A000D has facility FACILITY_CONTROL and yields 13, the reverse of
    // ScodeOf in DispatchObject.cpp; scode 0x80004005 with wCode 0 stays as that negative number.
    if (info.scode != 0 && HRESULT_FACILITY(info.scode) == FACILITY_CONTROL)
        number = HRESULT_CODE(info.scode);
    else if (info.wCode != 0)
        number = info.wCode;
    else if (info.scode != 0)
        number = static_cast<int32_t>(info.scode);
    else
        number = 440;  // an automation error that says no more
    std::string source = TextOf(info.bstrSource);
    std::string description = TextOf(info.bstrDescription);
    // The strings belong to the caller's EXCEPINFO; they are freed and info is reset, so the same
    // struct can be passed to another Invoke.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
    // An object that gave no description gets the standard text for the number.
    if (description.empty()) description = automation::StandardDescription(number);
    return AutomationError(number, std::move(source), std::move(description));
}

[[noreturn]] void RaiseFailure(HRESULT hr, EXCEPINFO& info) {
    // Each listed DISP_E code maps to its automation run-time error, and any other HRESULT goes
    // through ForeignError.
    switch (hr) {
        case DISP_E_EXCEPTION:
            throw ErrorOf(info);
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            automation::RaiseMemberNotSupported();
        case DISP_E_TYPEMISMATCH:
            automation::RaiseError(err::TypeMismatch);
        case DISP_E_BADPARAMCOUNT:
            automation::RaiseError(err::WrongArgumentCount);
        case DISP_E_PARAMNOTOPTIONAL:
            automation::RaiseError(err::ArgumentNotOptional);
        case DISP_E_OVERFLOW:
            automation::RaiseError(err::Overflow);
        case DISP_E_BADINDEX:
            automation::RaiseError(err::SubscriptOutOfRange);
        default:
            throw ForeignError(hr);
    }
}

// The arguments of one call: each value in a VARIANT of its own, passed by reference.
class CallArgs {
  public:
    // m_Values is sized once here and never resized, because each by-reference entry in m_Refs
    // points into it.
    CallArgs(const automation::Args& args, bool lastByValue) : m_Values(args.size()) {
        const std::size_t n = args.size();
        m_Refs.resize(n);
        // Every entry is initialised before any conversion, so clearing all of them after a failed
        // conversion is valid for the entries not yet converted too.
        for (std::size_t i = 0; i < n; ++i) {
            VariantInit(&m_Values[i]);
            VariantInit(&m_Refs[i]);
        }
        try {
            Convert(args, lastByValue);
        } catch (...) {
            for (VARIANT& v : m_Values) VariantClear(&v);
            throw;
        }
    }
    ~CallArgs() {
        for (VARIANT& v : m_Values) VariantClear(&v);
    }
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    // With no arguments rgvarg is null, which matches cArgs 0.
    VARIANT* Refs() { return m_Refs.empty() ? nullptr : m_Refs.data(); }
    const VARIANT& Value(std::size_t i) const { return m_Values[i]; }

  private:
    void Convert(const automation::Args& args, bool lastByValue) {
        const std::size_t n = args.size();
        for (std::size_t i = 0; i < n; ++i) {
            ToVariant(args[i], &m_Values[i]);
            // DISPPARAMS lists arguments in reverse: with three arguments, Args[0] goes to
            // m_Refs[2] and Args[2] to m_Refs[0].
            VARIANT& ref = m_Refs[n - 1 - i];
            if (lastByValue && i == n - 1) {
                ref = m_Values[i];  // a put's value goes by value; it is cleared through m_Values
            } else {
                // The callee receives a VARIANT pointer it may write through; what it writes lands
                // in m_Values, which invoke reads back.
                ref.vt = VT_BYREF | VT_VARIANT;
                ref.pvarVal = &m_Values[i];
            }
        }
    }

    std::vector<VARIANT> m_Values;  // in call order
    std::vector<VARIANT> m_Refs;    // in DISPPARAMS order (reversed)
};

}  // namespace

// Maps three HRESULTs to their run-time errors and every other one to ServerUnavailable. The
// source is the HRESULT as text, such as "0x80070005", and the description gets the system's text
// appended when it has one.
AutomationError ForeignError(HRESULT hr) {
    int32_t number = err::ServerUnavailable;
    if (hr == E_ACCESSDENIED)
        number = err::PermissionDenied;
    else if (hr == E_INVALIDARG)
        number = err::InvalidProcedureCall;
    else if (hr == RPC_E_DISCONNECTED)
        number = err::ObjectDisconnected;
    char source[16];
    std::snprintf(source, sizeof source, "0x%08lX", static_cast<unsigned long>(hr));
    std::string description = automation::StandardDescription(number);
    const std::string text = SystemText(hr);
    if (!text.empty()) description += ": " + text;
    return AutomationError(number, source, description);
}

namespace {

// The proxy of each COM object (by its IUnknown, its identity) while the proxy exists, per
// apartment: the same object always comes back as the same automation object.
std::unordered_map<IUnknown*, std::weak_ptr<RemoteDispatch>>& Proxies() {
    // Never destroyed: an object released while the thread or the process ends still finds it.
    thread_local auto* table = new std::unordered_map<IUnknown*, std::weak_ptr<RemoteDispatch>>();
    return *table;
}

IUnknown* IdentityOf(IDispatch* dispatch) {
    IUnknown* identity = nullptr;
    // Different IDispatch pointers can belong to one object, and its IUnknown is its COM identity,
    // so the table compares objects rather than interfaces; if the query fails, the dispatch
    // pointer itself serves as the identity.
    if (FAILED(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) ||
        identity == nullptr)
        return dispatch;
    identity->Release();  // the object keeps it while the proxy keeps the object
    return identity;
}

}  // namespace

std::shared_ptr<RemoteDispatch> RemoteDispatch::Wrap(IDispatch* dispatch) {
    IUnknown* identity = IdentityOf(dispatch);
    auto& proxies = Proxies();
    auto it = proxies.find(identity);
    if (it != proxies.end()) {
        // An entry whose proxy has expired is overwritten below by the new proxy.
        if (auto proxy = it->second.lock()) return proxy;
    }
    std::shared_ptr<RemoteDispatch> proxy(new RemoteDispatch(dispatch, identity));
    proxies[identity] = proxy;
    return proxy;
}

RemoteDispatch::RemoteDispatch(IDispatch* dispatch, IUnknown* identity)
    : m_pDispatch(dispatch), m_pIdentity(identity) {
    // The proxy's own reference, released in the destructor; it also keeps the uncounted identity
    // pointer valid.
    m_pDispatch->AddRef();
}

RemoteDispatch::~RemoteDispatch() {
    auto& proxies = Proxies();
    auto it = proxies.find(m_pIdentity);
    // While this proxy is being destroyed its own weak pointer has expired, so an entry that has
    // not expired belongs to a newer proxy of the same object and stays.
    if (it != proxies.end() && it->second.expired()) proxies.erase(it);
    m_pDispatch->Release();
}

DISPID RemoteDispatch::IdOf(std::string_view member) {
    std::string folded = automation::FoldName(member);
    auto it = m_Ids.find(folded);
    // Names are cached folded, so "Value" and "VALUE" cost one GetIDsOfNames call.
    if (it != m_Ids.end()) return it->second;
    std::wstring wide = platform::WideFromUtf8(member);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = m_pDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // An unknown name becomes the automation error for a member that is not supported.
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
        automation::RaiseMemberNotSupported();
    if (FAILED(hr)) throw ForeignError(hr);
    // Only successful lookups are cached, so a name that failed is asked for again on its next
    // use.
    m_Ids.emplace(std::move(folded), id);
    return id;
}

automation::Variant RemoteDispatch::invoke(std::string_view member, automation::Kind kind,
                                           automation::Args& args) {
    const DISPID id = IdOf(member);
    const bool put = kind == automation::Kind::PropertyPut;
    // A put needs at least its value, which is the last argument.
    if (put && args.empty()) automation::RaiseError(err::WrongArgumentCount);
    CallArgs call(args, put);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {call.Refs(), put ? &named : nullptr, static_cast<UINT>(args.size()),
                         put ? 1u : 0u};
    // A method call also reads a property of that name, as late-bound VB calls members.
    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (kind == automation::Kind::PropertyGet) flags = DISPATCH_PROPERTYGET;
    // An object value is assigned with PUTREF, and any other value with PUT.
    if (put)
        flags = args.back().Type() == automation::VarType::Object ? DISPATCH_PROPERTYPUTREF
                                                                  : DISPATCH_PROPERTYPUT;
    ComVariant result;
    EXCEPINFO info = {};
    UINT argumentError = 0;
    HRESULT hr = m_pDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                     result.get(), &info, &argumentError);
    if ((hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_TYPEMISMATCH) &&
        flags == DISPATCH_PROPERTYPUTREF) {
        // An object that takes its object property by PUT only.
        VariantClear(result.get());
        // The retry passes the same DISPPARAMS, so the arguments are not converted a second time.
        hr = m_pDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                                 result.get(), &info, &argumentError);
    }
    // The code below runs only after the call has succeeded.
    if (FAILED(hr)) RaiseFailure(hr, info);
    // By-reference arguments come back changed.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The put's value went by value and is not read back.
        if (put && i == args.size() - 1) break;
        // Each other argument is replaced by what the callee left in it, even when the callee left
        // it unchanged.
        args[i] = FromVariant(call.Value(i));
    }
    return FromVariant(*result);
}

}  // namespace com
