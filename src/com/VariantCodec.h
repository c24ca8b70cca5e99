#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <cstddef>

#include "automation/Variant.h"

// Automation values as COM VARIANTs, and back.
//
//   Empty    VT_EMPTY             Null     VT_NULL
//   Missing  VT_ERROR holding DISP_E_PARAMNOTFOUND
//   Boolean  VT_BOOL (VARIANT_TRUE = -1, VARIANT_FALSE = 0)
//   Integer  VT_I2                Long     VT_I4
//   Single   VT_R4                Double   VT_R8
//   String   VT_BSTR: UTF-8 <-> UTF-16, embedded NULs kept (a byte that is not well-formed UTF-8
//            becomes U+FFFD, and an unpaired surrogate does when it comes back)
//   Object   VT_DISPATCH: one of ours crosses as a DispatchObject, a RemoteDispatch as the
//            IDispatch it stands for; Nothing is a null VT_DISPATCH
//   Array    VT_ARRAY | VT_VARIANT, one or two dimensions with their lower bounds
//
// Read in addition: VT_BYREF of every type above (the value it points to); VT_UNKNOWN that
// answers IDispatch (an object) or is null (Nothing); VT_UI1 and VT_I1 as Integer; VT_UI2 as
// Long; VT_UI4, VT_INT, VT_UINT, VT_I8 and VT_UI8 as Long when they fit, else as Double when it
// holds them exactly, else error 6; VT_CY and VT_DECIMAL as Double (as CDbl reads them);
// arrays of those element types as arrays of Variants. Error 13 for everything else (VT_DATE
// among them: automation here has no date type, and a date as a number would change meaning).
// A null BSTR in VT_BSTR is the empty text (the convention of automation). Malformed input is
// error 5 with a description that says what is wrong: a null pointer behind VT_BYREF (a
// by-reference text, number or Variant that points nowhere), an array VARIANT without an array,
// an array of more than 2 dimensions, more than kMaxElements elements, or bounds beyond the
// largest Long, an array whose element type is not the one its VARIANT declares, nesting deeper
// than kMaxNesting. Never a crash.
namespace com {

inline constexpr int kMaxNesting = 16;                 // arrays inside arrays
inline constexpr std::size_t kMaxElements = 1u << 20;  // elements of one array, all dimensions

// The automation value of a VARIANT (by-reference ones read through). Raises AutomationError.
automation::Variant FromVariant(const VARIANT& v);

// Writes value into out, which must hold nothing (VariantInit or VariantClear). Raises
// AutomationError (out still holds nothing then).
void ToVariant(const automation::Variant& value, VARIANT* out);

// Stores value where the by-reference VARIANT target points, in the type it points to
// (VT_BYREF | VT_VARIANT takes any value; a typed reference converts as CInt, CLng, CSng, CDbl,
// CStr, CBool and CObj do). A target that is not VT_BYREF is left as it is. Raises
// AutomationError (error 13 or 6) when the value does not fit the reference's type; the target
// then keeps its old value.
void WriteBack(const automation::Variant& value, VARIANT* target);

// A VARIANT that clears itself.
class ComVariant {
  public:
    ComVariant() { VariantInit(&m_Value); }
    ~ComVariant() { VariantClear(&m_Value); }
    ComVariant(const ComVariant&) = delete;
    ComVariant& operator=(const ComVariant&) = delete;
    VARIANT* get() { return &m_Value; }
    // Hands the value over to the caller, who clears it; this one holds nothing after.
    VARIANT Detach() {
        VARIANT v = m_Value;
        VariantInit(&m_Value);
        return v;
    }
    const VARIANT& operator*() const { return m_Value; }

  private:
    VARIANT m_Value;
};

}  // namespace com
