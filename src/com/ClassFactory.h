#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/Variant.h"

namespace com {

// The class object of one automation class for COM: CreateInstance makes the object with make
// (the class registry's factory) and hands out com::DispatchObject::Wrap of it, queried for the
// asked interface: IUnknown or IDispatch (anything else is E_NOINTERFACE, before any object is
// made); an outer object (aggregation) is CLASS_E_NOAGGREGATION; an automation error of make is
// E_FAIL with the error's text on standard error. LockServer counts in Locks().
class ClassFactory final : public IClassFactory {
  public:
    using Maker = std::function<automation::ObjectRef()>;
    // A new class object with one reference for the caller.
    static ClassFactory* Create(std::string name, Maker make);
    // How many LockServer(TRUE) are not yet matched by LockServer(FALSE), in this process.
    static long Locks();
    // How many objects the class objects of this process have handed out so far.
    static long Created();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    ClassFactory(std::string name, Maker make);
    ~ClassFactory() = default;
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    std::string m_Name;
    Maker m_Make;
    LONG m_lReferences = 1;
};

// The class objects of a server process, registered with COM while it exists.
class RegisteredClassObjects {
  public:
    RegisteredClassObjects() = default;
    ~RegisteredClassObjects() { Revoke(); }
    RegisteredClassObjects(const RegisteredClassObjects&) = delete;
    RegisteredClassObjects& operator=(const RegisteredClassObjects&) = delete;

    // CoRegisterClassObject of a class object for classId ("{...}") with CLSCTX_LOCAL_SERVER
    // and the given REGCLS flags; false with the reason in problem when COM refuses it.
    bool Register(const std::string& classId, std::string name, ClassFactory::Maker make,
                  DWORD flags, std::string* problem);
    // CoRevokeClassObject of each registered one (done once).
    void Revoke();

  private:
    std::vector<DWORD> m_Cookies;
};

}  // namespace com
