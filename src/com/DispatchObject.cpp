/*
 * Implements the IDispatch wrapper over an automation object. The constructor builds a
 * name-to-DISPID table; GetIDsOfNames looks names up in it, or extends it for objects that do not
 * list their members; Invoke turns a DISPID and its DISPPARAMS into an automation invoke call,
 * then turns the result or the error back into COM form. A per-thread table maps each automation
 * object to its live wrapper, so Wrap keeps one COM identity per object, and Unwrap recognizes its
 * own wrappers through a private interface id. An atomic count of live wrappers across the process
 * feeds Count().
 */
#include "com/DispatchObject.h"

#include <atomic>
#include <exception>
#include <string>

#include "automation/AutomationError.h"
#include "com/VariantCodec.h"
#include "platform/system/Utf16.h"

namespace com {

namespace {

// The interface that only our DispatchObjects answer, with the object itself: how an object that
// comes back in an argument is known as ours ({5C0B2E7A-8F41-4D3B-9A6E-2B7C1D0F4A93}).
const IID kIidDispatchObject = {
    0x5c0b2e7a, 0x8f41, 0x4d3b, {0x9a, 0x6e, 0x2b, 0x7c, 0x1d, 0x0f, 0x4a, 0x93}};

// The DispatchObject of each automation object while it exists, per apartment: a
// single-threaded apartment is its thread, and COM calls an object on its apartment's thread.
std::unordered_map<automation::Dispatch*, DispatchObject*>& Live() {
    // Never destroyed: an object released while the thread or the process ends still finds it.
    thread_local auto* table = new std::unordered_map<automation::Dispatch*, DispatchObject*>();
    return *table;
}

// Incremented in the constructor and decremented in the destructor, so it counts live wrappers
// across all threads.
std::atomic<long> g_lCount{0};

// The scode that stands for an automation error number.
SCODE ScodeOf(int32_t number) {
    // Example: error 13 becomes 0x800A000D (the error severity bit, facility 10, code 13); ErrorOf
    // in RemoteDispatch.cpp turns it back into 13.
    if (number > 0 && number <= 0xFFFF)
        return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, static_cast<unsigned>(number));
    // A negative number already has the severity bit set, so it passes unchanged as an HRESULT.
    if (number < 0) return static_cast<SCODE>(number);
    // Zero and numbers above 65535 fit neither form and become 440, that is 0x800A01B8.
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 440);
}

BSTR NewBstr(const std::string& text) {
    const std::wstring wide = platform::WideFromUtf8(text);
    // The length is passed explicitly, so a NUL inside the text is kept.
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

HRESULT Raise(const automation::AutomationError& e, EXCEPINFO* exception) {
    if (exception != nullptr) {
        *exception = EXCEPINFO{};
        exception->wCode = 0;
        exception->scode = ScodeOf(e.Number());
        exception->bstrSource = NewBstr(e.Source());
        exception->bstrDescription = NewBstr(e.Description());
    }
    // The client owns the two new BSTRs; DISP_E_EXCEPTION tells it to read them from EXCEPINFO.
    return DISP_E_EXCEPTION;
}

}  // namespace

DispatchObject::DispatchObject(automation::ObjectRef obj) : m_Object(std::move(obj)) {
    const std::vector<std::string> names = m_Object->MemberNames();
    // An empty list marks an object that does not list its members; GetIDsOfNames then assigns
    // DISPIDs on demand.
    m_bListed = !names.empty();
    std::vector<automation::PropertyInfo> properties = m_Object->Properties();
    for (const std::string& name : names) {
        const std::string folded = automation::FoldName(name);
        // Names that fold to the same key keep the first one's DISPID: MemberNames {"Value",
        // "Text", "value"} gives Value 1 and Text 2, and the third is skipped.
        if (m_Ids.count(folded) != 0) continue;
        m_Names.push_back(name);
        bool readable = false;
        for (const auto& p : properties)
            if (p.readable && automation::NamesEqual(p.name, name)) readable = true;
        m_Properties.push_back(readable);
        // The DISPID is the new size, so DISPIDs start at 1 and DISPID d names m_Names[d - 1].
        m_Ids.emplace(folded, static_cast<DISPID>(m_Names.size()));
    }
    Live().emplace(m_Object.get(), this);
    ++g_lCount;
}

DispatchObject::~DispatchObject() {
    auto it = Live().find(m_Object.get());
    // Erases only its own entry, so an entry that points to another wrapper stays.
    if (it != Live().end() && it->second == this) Live().erase(it);
    --g_lCount;
}

IDispatch* DispatchObject::Wrap(const automation::ObjectRef& obj) {
    if (!obj) return nullptr;
    auto it = Live().find(obj.get());
    if (it != Live().end()) {
        // The reused wrapper gets one more reference for the caller, just as a new one starts with
        // one.
        it->second->AddRef();
        return it->second;
    }
    return new DispatchObject(obj);
}

automation::ObjectRef DispatchObject::Unwrap(IUnknown* unknown) {
    if (unknown == nullptr) return {};
    void* ours = nullptr;
    // DispatchObject::QueryInterface answers kIidDispatchObject with the object itself and a new
    // reference, which is released below once m_Object has been copied.
    if (FAILED(unknown->QueryInterface(kIidDispatchObject, &ours)) || ours == nullptr) return {};
    auto* object = static_cast<DispatchObject*>(ours);
    automation::ObjectRef result = object->m_Object;
    object->Release();
    return result;
}

long DispatchObject::Count() {
    return g_lCount;
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, kIidDispatchObject)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_lReferences));
}

ULONG DispatchObject::Release() {
    const LONG left = InterlockedDecrement(&m_lReferences);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // riid is reserved and must be IID_NULL, here and in Invoke.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // With no names asked for, there is nothing to resolve and no id is written.
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr || names[0] == nullptr) return E_INVALIDARG;
    const std::string name = platform::Utf8FromWide(names[0]);
    const std::string folded = automation::FoldName(name);
    HRESULT hr = S_OK;
    auto it = m_Ids.find(folded);
    if (it != m_Ids.end()) {
        ids[0] = it->second;
    } else if (!m_bListed && !name.empty()) {
        m_Names.push_back(name);
        m_Properties.push_back(false);
        const DISPID id = static_cast<DISPID>(m_Names.size());
        m_Ids.emplace(folded, id);
        ids[0] = id;
    } else {
        ids[0] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    // Named arguments are not served: their names are unknown.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // Valid DISPIDs run from 1 to m_Names.size(); 0 (DISPID_VALUE), negative ids and unassigned
    // ids are rejected.
    if (id < 1 || static_cast<std::size_t>(id) > m_Names.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string& name = m_Names[static_cast<std::size_t>(id - 1)];
    // A null params is treated as a call with no arguments.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (params == nullptr) params = &none;
    if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;

    automation::Kind kind;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        kind = automation::Kind::PropertyPut;
        if (params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
        // A put must carry exactly one named argument, DISPID_PROPERTYPUT; as rgvarg[0] it becomes
        // the last element of Args.
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
    } else if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
        if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
        const bool property = m_Properties[static_cast<std::size_t>(id - 1)];
        // GET alone reads and METHOD alone calls; METHOD|PROPERTYGET reads only a member marked as
        // a readable property, so on an unlisted name it becomes a Method call.
        if (!(flags & DISPATCH_METHOD) || (property && (flags & DISPATCH_PROPERTYGET)))
            kind = automation::Kind::PropertyGet;
        else
            kind = automation::Kind::Method;
    } else {
        return E_INVALIDARG;
    }

    // Keeps this object while the member runs: the member may release the caller's last
    // reference through a call of its own.
    AddRef();
    HRESULT hr = S_OK;
    try {
        const UINT n = params->cArgs;
        automation::Args args;
        args.reserve(n);
        for (UINT i = 0; i < n; ++i) {
            try {
                // rgvarg holds the arguments in reverse: with n = 3, Args[0] comes from rgvarg[2]
                // and Args[2] from rgvarg[0].
                args.push_back(FromVariant(params->rgvarg[n - 1 - i]));
            } catch (...) {
                // argumentError receives the rgvarg index of the argument that could not be read.
                if (argumentError != nullptr) *argumentError = n - 1 - i;
                throw;
            }
        }
        // This local reference also keeps the automation object alive during the member's call.
        automation::ObjectRef keep = m_Object;
        automation::Variant value = keep->invoke(name, kind, args);
        // By-reference arguments take what the member left in them.
        for (UINT i = 0; i < n; ++i) WriteBack(args[i], &params->rgvarg[n - 1 - i]);
        if (result != nullptr) {
            // VariantInit drops whatever the caller left in result without freeing it, before
            // ToVariant writes the value.
            VariantInit(result);
            ToVariant(value, result);
        }
    } catch (const automation::AutomationError& e) {
        hr = Raise(e, exception);
    } catch (const std::exception& e) {
        // Any other C++ exception becomes error 51 with its what() text, so no exception leaves
        // Invoke.
        hr = Raise(automation::AutomationError(51, "DispatchObject",
                                               std::string("Internal error: ") + e.what()),
                   exception);
    }
    // Balances the AddRef above and may delete this, so no member is touched after it.
    Release();
    return hr;
}

}  // namespace com
