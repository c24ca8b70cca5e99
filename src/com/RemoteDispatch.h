#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oaidl.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"

namespace com {

// An automation object over an IDispatch (another apartment's, another process's, or a script's
// object). invoke() finds the member's DISPID (GetIDsOfNames, kept per name) and calls
// IDispatch::Invoke: a method as DISPATCH_METHOD | DISPATCH_PROPERTYGET (as late-bound VB calls
// a member whose result it uses), a get as DISPATCH_PROPERTYGET, a put as
// DISPATCH_PROPERTYPUT (DISPATCH_PROPERTYPUTREF for an object, PUT again when the object does
// not take that) with the value as the named argument DISPID_PROPERTYPUT. The arguments go as
// VT_BYREF | VT_VARIANT, so what the callee changes comes back into the caller's Args.
//
// Errors: DISP_E_EXCEPTION is the EXCEPINFO's error (its number from scode when that is of
// FACILITY_CONTROL, else wCode, else scode itself; source and description exact);
// DISP_E_UNKNOWNNAME and DISP_E_MEMBERNOTFOUND are 438, DISP_E_TYPEMISMATCH 13,
// DISP_E_BADPARAMCOUNT 450, DISP_E_PARAMNOTOPTIONAL 449, DISP_E_OVERFLOW 6, DISP_E_BADINDEX 9;
// any other failure maps as the D-Bus bridge maps a foreign error (ForeignError()).
class RemoteDispatch final : public automation::Dispatch {
  public:
    // The automation object over dispatch (one reference added, released by the proxy): the one
    // of this apartment that exists for the same COM object (the same IUnknown), else a new one.
    static std::shared_ptr<RemoteDispatch> Wrap(IDispatch* dispatch);
    ~RemoteDispatch() override;
    RemoteDispatch(const RemoteDispatch&) = delete;
    RemoteDispatch& operator=(const RemoteDispatch&) = delete;

    // The IDispatch, without a reference added.
    IDispatch* Get() const { return m_pDispatch; }

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;

  private:
    RemoteDispatch(IDispatch* dispatch, IUnknown* identity);
    DISPID IdOf(std::string_view member);

    IDispatch* m_pDispatch;
    IUnknown* m_pIdentity;  // the object's IUnknown, the key of the apartment's proxies
    std::unordered_map<std::string, DISPID> m_Ids;  // folded name -> DISPID
};

// The automation error of a failed COM call that carries no error of its own: E_ACCESSDENIED
// is 70, E_INVALIDARG 5, RPC_E_DISCONNECTED the disconnected object (-2147417848); anything else
// (the server died, cannot be reached, ...) is 462. The source names the HRESULT in hex, the
// description is the number's standard one followed by the system's text of the HRESULT.
automation::AutomationError ForeignError(HRESULT hr);

}  // namespace com
