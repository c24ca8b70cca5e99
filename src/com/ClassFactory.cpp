/*
 * Implements the COM class object that makes one automation object per CreateInstance and hands it
 * out through DispatchObject::Wrap, and the list of class objects that a server process registers
 * with COM. Every ClassFactory shares two process-wide counters: the LockServer locks not yet
 * undone, and the objects handed out so far. The server loop reads them through Locks() and
 * Created() to decide when to revoke its class objects and stop. Register keeps the cookie of each
 * registration, and Revoke withdraws all of them.
 */
#include "com/ClassFactory.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "com/DispatchObject.h"
#include "platform/system/Utf16.h"

namespace com {

namespace {
// Changed only through Interlocked calls, so class objects called on different threads share one
// count; LockServer(FALSE) decrements only while the count is above zero.
LONG g_lLocks = 0;
// Counts only successful CreateInstance calls; a Maker that throws or returns an empty reference
// leaves it unchanged.
LONG g_lCreated = 0;
}  // namespace

ClassFactory* ClassFactory::Create(std::string name, Maker make) {
    return new ClassFactory(std::move(name), std::move(make));
}

ClassFactory::ClassFactory(std::string name, Maker make)
    : m_Name(std::move(name)), m_Make(std::move(make)) {}

long ClassFactory::Locks() {
    return g_lLocks;
}

long ClassFactory::Created() {
    return g_lCreated;
}

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ClassFactory::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_lReferences));
}

ULONG STDMETHODCALLTYPE ClassFactory::Release() {
    const LONG left = InterlockedDecrement(&m_lReferences);
    // The count starts at 1 for the creator, so the Release that balances Create and every AddRef
    // deletes the object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID riid,
                                                       void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Checked before m_Make runs, so an unsupported interface never makes an object.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return E_NOINTERFACE;
    automation::ObjectRef made;
    try {
        made = m_Make();
    } catch (const std::exception& error) {
        std::cerr << "jantrel: " << m_Name << " cannot be made: " << error.what() << '\n';
        return E_FAIL;
    }
    if (!made) return E_FAIL;
    // Wrap returns one reference, to a new or an existing wrapper; QueryInterface adds the
    // caller's, and the Release below drops Wrap's.
    IDispatch* dispatch = DispatchObject::Wrap(made);
    const HRESULT hr = dispatch->QueryInterface(riid, object);
    dispatch->Release();
    if (SUCCEEDED(hr)) InterlockedIncrement(&g_lCreated);
    return hr;
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL lock) {
    if (lock) {
        InterlockedIncrement(&g_lLocks);
    } else if (g_lLocks > 0) {
        InterlockedDecrement(&g_lLocks);
    }
    return S_OK;
}

bool RegisteredClassObjects::Register(const std::string& classId, std::string name,
                                      ClassFactory::Maker make, DWORD flags, std::string* problem) {
    CLSID clsid;
    std::wstring wide = platform::WideFromUtf8(classId);
    // classId must have its braces, as "{...}", or the conversion fails.
    if (FAILED(CLSIDFromString(wide.data(), &clsid))) {
        if (problem) *problem = "the class id " + classId + " of " + name + " is not valid";
        return false;
    }
    ClassFactory* factory = ClassFactory::Create(name, std::move(make));
    DWORD cookie = 0;
    const HRESULT hr = CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, flags, &cookie);
    // COM keeps its own reference while the class object is registered.
    factory->Release();
    // The Release above has dropped Create's reference in both cases, so on failure nothing here
    // still holds the factory.
    if (FAILED(hr)) {
        if (problem) {
            char code[16];
            // The HRESULT as eight uppercase hex digits, zero-padded, after the "0x" written in
            // the message.
            std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
            *problem =
                "COM does not take the class object of " + name + " (HRESULT 0x" + code + ")";
        }
        return false;
    }
    m_Cookies.push_back(cookie);
    return true;
}

void RegisteredClassObjects::Revoke() {
    // Clearing the cookies makes a second Revoke do nothing, such as the destructor's after an
    // explicit call.
    for (DWORD cookie : m_Cookies) CoRevokeClassObject(cookie);
    m_Cookies.clear();
}

}  // namespace com
