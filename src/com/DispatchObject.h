#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oaidl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "automation/Dispatch.h"

namespace com {

// A COM object (IUnknown, IDispatch) over an automation object, for late-bound clients.
//
// GetIDsOfNames finds a member by name, case-insensitively. When the object lists its members
// (MemberNames()), they get the DISPIDs 1, 2, ... in that order and any other name is
// DISP_E_UNKNOWNNAME; an object that does not list them gets a new DISPID for each new name on
// first ask (the object itself answers 438 on Invoke when the member does not exist). A DISPID
// keeps its name for the object's life.
//
// Invoke serves DISPATCH_METHOD, DISPATCH_PROPERTYGET (with DISPATCH_METHOD too, as scripts
// send them: a listed property is then read, anything else called), DISPATCH_PROPERTYPUT and
// DISPATCH_PROPERTYPUTREF with the value as the named argument DISPID_PROPERTYPUT. Arguments
// arrive in reverse order; by-reference arguments get the values the member left in its Args.
// An automation error of the member, or of an argument that cannot be read, is
// DISP_E_EXCEPTION with an EXCEPINFO: scode MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL,
// number) for the run-time errors 1..65535, the number itself for the negative ones (object
// errors, vbObjectError + n, already HRESULTs), 440 (automation error) for any other number;
// wCode 0; the source and the description exact. An unknown DISPID is DISP_E_MEMBERNOTFOUND.
//
// It lives in the single-threaded apartment of the loop's thread; COM brings calls of other
// apartments there.
class DispatchObject final : public IDispatch {
  public:
    // The COM object over obj, with one reference for the caller: the one of this apartment
    // that exists while it does (the same object keeps one identity), else a new one.
    static IDispatch* Wrap(const automation::ObjectRef& obj);
    // The automation object when unknown is one of ours in this apartment, else empty. An
    // object that went to another apartment or process and comes back is unmarshalled as the
    // original pointer, so it is found; a proxy of another apartment's object is not ours.
    static automation::ObjectRef Unwrap(IUnknown* unknown);
    // How many DispatchObjects exist now in this process (for tests of reference counting).
    static long Count();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

  private:
    explicit DispatchObject(automation::ObjectRef obj);
    ~DispatchObject();
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    automation::ObjectRef m_Object;
    LONG m_lReferences = 1;
    bool m_bListed = false;                         // the object lists its members
    std::unordered_map<std::string, DISPID> m_Ids;  // folded name -> DISPID
    std::vector<std::string> m_Names;               // DISPID - 1 -> name
    std::vector<bool> m_Properties;                 // DISPID - 1 -> a readable property
};

}  // namespace com
