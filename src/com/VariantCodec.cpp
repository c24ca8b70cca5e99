/*
 * Converts between COM VARIANTs and automation::Variant in both directions. FromVariant reads a
 * VARIANT without taking ownership of it, following by-reference VARIANTs and SAFEARRAYs up to
 * kMaxNesting levels and kMaxElements elements, and turns interface pointers into objects through
 * DispatchObject::Unwrap or RemoteDispatch::Wrap. ToVariant fills a VARIANT whose BSTR, SAFEARRAY
 * or IDispatch reference then belongs to the caller, with NewArray and NewObject building arrays
 * and objects for it. WriteBack stores a value through a by-reference VARIANT, converting it to
 * the target's type and freeing what the target held. Failures are thrown as AutomationError.
 */
#include "com/VariantCodec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/VariantArray.h"
#include "com/DispatchObject.h"
#include "com/RemoteDispatch.h"
#include "platform/system/Utf16.h"

namespace com {

using automation::AutomationError;
using automation::Variant;
namespace err = automation::err;

namespace {

// The source of every error raised here.
constexpr const char* kSource = "VARIANT";

// A VARIANT that breaks its own rules of shape is reported as an invalid procedure call.
[[noreturn]] void Malformed(const std::string& what) {
    throw AutomationError(err::InvalidProcedureCall, kSource, what);
}

// A VARIANT whose type has no automation counterpart is a type mismatch; the message names vt as a
// decimal number.
[[noreturn]] void Unsupported(VARTYPE vt) {
    throw AutomationError(
        err::TypeMismatch, kSource,
        "Type mismatch: a VARIANT of type " + std::to_string(vt) + " has no automation value here");
}

// Reads exactly length UTF-16 units, so embedded zeros are kept.
Variant TextOf(const wchar_t* text, UINT length) {
    return Variant(platform::Utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text), length)));
}

Variant TextOf(BSTR text) {
    // A null BSTR is the empty text, by the convention of automation.
    if (text == nullptr) return Variant(std::string());
    return TextOf(text, SysStringLen(text));
}

// The BSTR is given the text's length explicitly and belongs to the caller; a failed allocation is
// error 7.
BSTR NewText(const std::string& text) {
    const std::wstring wide = platform::WideFromUtf8(text);
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (result == nullptr) throw AutomationError(7, kSource, "Out of memory");
    return result;
}

// A whole number as a Long when it fits, else a Double when that holds it exactly.
template <class T>
Variant WholeNumber(T value) {
    // The range is checked in T, so nothing is narrowed before it is known to fit.
    if constexpr (std::numeric_limits<T>::is_signed) {
        if (value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max())
            return Variant(static_cast<int32_t>(value));
    } else {
        // For an unsigned T only the upper end matters; e.g. a ULONG of 3000000000 is above
        // 2147483647 and goes on to the Double test.
        if (value <= static_cast<T>(std::numeric_limits<int32_t>::max()))
            return Variant(static_cast<int32_t>(value));
    }
    // The magnitude test comes before the cast back to T, so a double outside T's range is never
    // converted back. E.g. 3000000000 passes both tests and becomes a Double. A LONGLONG of
    // 9007199254740993 rounds to 9007199254740992, fails the comparison and overflows.
    const double d = static_cast<double>(value);
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::fabs(d) <= kExact && static_cast<T>(d) == value) return Variant(d);
    automation::RaiseError(err::Overflow, kSource);
}

// A null pointer is Nothing. An object made on this side is unwrapped to the same automation
// object rather than proxied.
Variant ObjectOf(IUnknown* unknown) {
    if (unknown == nullptr) return Variant(automation::ObjectRef());
    if (automation::ObjectRef ours = DispatchObject::Unwrap(unknown)) return Variant(ours);
    // QueryInterface adds a reference, and Wrap adds its own. This one is released after Wrap, so
    // the VARIANT's reference count ends as it started.
    IDispatch* dispatch = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
        dispatch == nullptr)
        throw AutomationError(err::TypeMismatch, kSource,
                              "Type mismatch: the object does not answer IDispatch");
    automation::ObjectRef proxy = RemoteDispatch::Wrap(dispatch);
    dispatch->Release();
    return Variant(proxy);
}

// The size of one element of an array of vt, or 0 for an element type we do not read.
ULONG ElementSize(VARTYPE vt) {
    // VT_BOOL takes 2 bytes because VARIANT_BOOL is a short. The pointer types follow the build's
    // pointer size.
    switch (vt) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
            return 8;
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return sizeof(void*);
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

// Keeps a SAFEARRAY locked while its cells are used through raw pointers. A failed lock throws
// from the constructor, so the destructor only ever undoes a lock that was taken.
class ArrayLock {
  public:
    explicit ArrayLock(SAFEARRAY* array) : m_Array(array) {
        if (FAILED(SafeArrayLock(array))) Malformed("The array cannot be locked");
    }
    ~ArrayLock() { SafeArrayUnlock(m_Array); }
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;

  private:
    SAFEARRAY* m_Array;
};

// Declared ahead because arrays and references recurse back into it.
Variant FromVariantAt(const VARIANT& v, int depth);

// Reads one array cell or referenced value of type vt. A VARIANT cell is read in place; any other
// is copied into a VARIANT's value bytes.
Variant Element(const void* cell, VARTYPE vt, int depth) {
    if (vt == VT_VARIANT) return FromVariantAt(*static_cast<const VARIANT*>(cell), depth);
    // The element read as a VARIANT of its type, without taking its ownership.
    VARIANT view;
    VariantInit(&view);
    // A DECIMAL fills the whole VARIANT, its reserved field lying where vt lies, so it is copied
    // over decVal and vt is set only after the copy.
    if (vt == VT_DECIMAL) {
        std::memcpy(&view.decVal, cell, sizeof(DECIMAL));
    } else {
        // Every other type's value starts at the union's first member, bVal, and takes
        // ElementSize(vt) bytes.
        std::memcpy(&view.bVal, cell, ElementSize(vt));
    }
    view.vt = vt;
    return FromVariantAt(view, depth);
}

// Dimensions are numbered from 1, as SafeArrayGetLBound takes them.
automation::Bounds BoundsOf(SAFEARRAY* array, UINT dimension) {
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, dimension, &lower)) ||
        FAILED(SafeArrayGetUBound(array, dimension, &upper)))
        Malformed("The bounds of the array cannot be read");
    return {lower, upper};
}

// declared is the element type that the VARIANT's vt names. It must match the array's own, and the
// element size must match too, because Element reads the cells raw.
Variant ArrayOf(SAFEARRAY* array, VARTYPE declared, int depth) {
    if (array == nullptr) Malformed("An array VARIANT holds no array");
    const UINT dims = SafeArrayGetDim(array);
    if (dims != 1 && dims != 2)
        Malformed("An array of " + std::to_string(dims) +
                  " dimensions (automation arrays have 1 or 2)");
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != declared)
        Malformed("The array's element type is not the one its VARIANT declares");
    const ULONG size = ElementSize(vt);
    if (size == 0) Unsupported(static_cast<VARTYPE>(VT_ARRAY | vt));
    if (SafeArrayGetElemsize(array) != size)
        Malformed("The array's element size does not match its element type");
    // The bounds as SAFEARRAYBOUND holds them: a count and a lower bound per dimension.
    uint64_t total = 1;
    // Every rgsabound entry is checked alike, so their order does not matter here. E.g. lLbound
    // 2147483000 with 1000 elements would end at 2147483999 and is refused. A dimension of 0
    // elements ends one below its lower bound and makes the total 0.
    for (UINT d = 0; d < dims; ++d) {
        const SAFEARRAYBOUND& b = array->rgsabound[d];
        const int64_t upper = static_cast<int64_t>(b.lLbound) + b.cElements - 1;
        if (upper > std::numeric_limits<int32_t>::max())
            Malformed("An array dimension ends beyond the largest index");
        total *= b.cElements;
        if (total > kMaxElements)
            Malformed("An array of more than " + std::to_string(kMaxElements) + " elements");
    }
    // Only an array with no elements may lack data.
    if (array->pvData == nullptr && total != 0) Malformed("The array has no data");
    // The lock is taken only after every check, and the result's bounds are read under it.
    ArrayLock lock(array);
    if (dims == 1) {
        // With bounds 0 to -1, an empty array, the loop does not run.
        automation::VariantArray result(BoundsOf(array, 1));
        for (LONG i = result.LBound(1); i <= result.UBound(1); ++i) {
            void* cell = nullptr;
            if (FAILED(SafeArrayPtrOfIndex(array, &i, &cell))) Malformed("An element is missing");
            result.At(i) = Element(cell, vt, depth);
        }
        return Variant(std::move(result));
    }
    automation::VariantArray result(BoundsOf(array, 1), BoundsOf(array, 2));
    // The first index runs fastest; SafeArrayPtrOfIndex takes the index of dimension 1, then that
    // of dimension 2.
    for (LONG j = result.LBound(2); j <= result.UBound(2); ++j) {
        for (LONG i = result.LBound(1); i <= result.UBound(1); ++i) {
            LONG index[2] = {i, j};
            void* cell = nullptr;
            if (FAILED(SafeArrayPtrOfIndex(array, index, &cell)))
                Malformed("An element is missing");
            result.At(i, j) = Element(cell, vt, depth);
        }
    }
    return Variant(std::move(result));
}

// Dereferences a by-reference pointer and refuses a null one as malformed.
template <class T>
const T& Ref(const T* pointer) {
    if (pointer == nullptr) Malformed("A by-reference VARIANT points nowhere");
    return *pointer;
}

// depth counts the arrays and references entered so far, so a VARIANT that refers back to itself
// stops at kMaxNesting instead of recursing without end.
Variant FromVariantAt(const VARIANT& v, int depth) {
    if (depth > kMaxNesting)
        Malformed("Values nested more than " + std::to_string(kMaxNesting) + " deep");
    const VARTYPE vt = v.vt;
    // Arrays are handled before the switch because their vt carries any element type.
    if (vt & VT_ARRAY) {
        const VARTYPE element = static_cast<VARTYPE>(vt & VT_TYPEMASK);
        if (vt & VT_BYREF) return ArrayOf(Ref(v.pparray), element, depth + 1);
        return ArrayOf(v.parray, element, depth + 1);
    }
    switch (vt) {
        case VT_EMPTY:
            return Variant();
        case VT_NULL:
            return Variant::Null();
        case VT_ERROR:
            // DISP_E_PARAMNOTFOUND is how an omitted optional argument arrives, so it becomes
            // Missing; any other error code has no value here. Unsupported never returns, so the
            // case does not fall through.
            if (v.scode == DISP_E_PARAMNOTFOUND) return Variant::Missing();
            Unsupported(vt);
        case VT_BOOL:
            return Variant(v.boolVal != VARIANT_FALSE);
        case VT_I2:
            return Variant(static_cast<int16_t>(v.iVal));
        case VT_I4:
            return Variant(static_cast<int32_t>(v.lVal));
        case VT_R4:
            return Variant(v.fltVal);
        case VT_R8:
            return Variant(v.dblVal);
        case VT_BSTR:
            return TextOf(v.bstrVal);
        case VT_DISPATCH:
            return ObjectOf(v.pdispVal);
        case VT_UNKNOWN:
            return ObjectOf(v.punkVal);
        // Signed and unsigned bytes become Integer, and unsigned shorts Long: the smallest
        // automation types that hold all their values.
        case VT_UI1:
            return Variant(static_cast<int16_t>(v.bVal));
        case VT_I1:
            return Variant(static_cast<int16_t>(v.cVal));
        case VT_UI2:
            return Variant(static_cast<int32_t>(v.uiVal));
        // The 32- and 64-bit types that may not fit a Long go through WholeNumber.
        case VT_UI4:
            return WholeNumber<ULONG>(v.ulVal);
        case VT_INT:
            return WholeNumber<INT>(v.intVal);
        case VT_UINT:
            return WholeNumber<UINT>(v.uintVal);
        case VT_I8:
            return WholeNumber<LONGLONG>(v.llVal);
        case VT_UI8:
            return WholeNumber<ULONGLONG>(v.ullVal);
        // Currency is a 64-bit count of ten-thousandths; e.g. 12345 becomes 1.2345.
        case VT_CY:
            return Variant(static_cast<double>(v.cyVal.int64) / 10000.0);
        // Copied because VarR8FromDec takes a non-const pointer; a failed conversion raises
        // Overflow.
        case VT_DECIMAL: {
            double d = 0;
            DECIMAL value = v.decVal;
            if (FAILED(VarR8FromDec(&value, &d))) automation::RaiseError(err::Overflow);
            return Variant(d);
        }
        // The by-reference cases read the value referred to, and the caller's VARIANT keeps
        // ownership of it.
        case VT_BYREF | VT_VARIANT:
            return FromVariantAt(Ref(v.pvarVal), depth + 1);
        case VT_BYREF | VT_ERROR:
            if (Ref(v.pscode) == DISP_E_PARAMNOTFOUND) return Variant::Missing();
            Unsupported(vt);
        case VT_BYREF | VT_BSTR:
            return TextOf(Ref(v.pbstrVal));
        case VT_BYREF | VT_DISPATCH:
            return ObjectOf(Ref(v.ppdispVal));
        case VT_BYREF | VT_UNKNOWN:
            return ObjectOf(Ref(v.ppunkVal));
        // The DECIMAL goes into a fresh VARIANT, with vt set after it, for the same overlap as in
        // Element.
        case VT_BYREF | VT_DECIMAL: {
            VARIANT value;
            VariantInit(&value);
            value.decVal = Ref(v.pdecVal);
            value.vt = VT_DECIMAL;
            return FromVariantAt(value, depth + 1);
        }
        default:
            break;
    }
    if (vt & VT_BYREF) {
        // A reference to a plain value: read it as the value itself.
        const VARTYPE base = static_cast<VARTYPE>(vt & ~VT_BYREF);
        // Only a type ElementSize knows can be read this way; e.g. VT_BYREF | VT_I4 reads four
        // bytes at byref.
        const ULONG size = ElementSize(base);
        if (size == 0 || base == VT_VARIANT) Unsupported(vt);
        // Ref checks byref for null before its address is taken.
        return Element(&Ref(static_cast<const char*>(v.byref)), base, depth + 1);
    }
    Unsupported(vt);
}

// Builds a SAFEARRAY of VARIANTs with the same dimensions and bounds; e.g. bounds 1 to 3 give
// lLbound 1 and cElements 3.
SAFEARRAY* NewArray(const automation::VariantArray& array) {
    SAFEARRAYBOUND bounds[2] = {};
    const int dims = array.Dimensions();
    for (int d = 0; d < dims; ++d) {
        bounds[d].lLbound = array.LBound(d + 1);
        bounds[d].cElements = static_cast<ULONG>(array.UBound(d + 1) - array.LBound(d + 1) + 1);
    }
    // SafeArrayCreate gives empty cells, so ToVariant writes into them without clearing.
    SAFEARRAY* result = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(dims), bounds);
    if (result == nullptr) throw AutomationError(7, kSource, "Out of memory");
    // The lock lives inside the try, so it is released before SafeArrayDestroy runs.
    // SafeArrayDestroy refuses a locked array, and it clears the elements already written.
    try {
        ArrayLock lock(result);
        if (dims == 1) {
            for (LONG i = array.LBound(1); i <= array.UBound(1); ++i) {
                void* cell = nullptr;
                if (FAILED(SafeArrayPtrOfIndex(result, &i, &cell))) Malformed("No element");
                ToVariant(array.At(i), static_cast<VARIANT*>(cell));
            }
        } else {
            for (LONG j = array.LBound(2); j <= array.UBound(2); ++j) {
                for (LONG i = array.LBound(1); i <= array.UBound(1); ++i) {
                    LONG index[2] = {i, j};
                    void* cell = nullptr;
                    if (FAILED(SafeArrayPtrOfIndex(result, index, &cell))) Malformed("No element");
                    ToVariant(array.At(i, j), static_cast<VARIANT*>(cell));
                }
            }
        }
    } catch (...) {
        SafeArrayDestroy(result);
        throw;
    }
    return result;
}

// The returned IDispatch carries one reference for the caller, or is null for Nothing.
IDispatch* NewObject(const automation::ObjectRef& object) {
    if (!object) return nullptr;
    // A proxy hands back the IDispatch it wraps rather than getting a wrapper of its own, so a
    // foreign object passed back arrives as the same COM object.
    if (auto* remote = dynamic_cast<RemoteDispatch*>(object.get())) {
        IDispatch* original = remote->Get();
        original->AddRef();
        return original;
    }
    return DispatchObject::Wrap(object);
}

}  // namespace

// Reading starts at nesting depth 0.
Variant FromVariant(const VARIANT& v) {
    return FromVariantAt(v, 0);
}

// out must hold nothing that needs freeing; it is written over without VariantClear.
void ToVariant(const Variant& value, VARIANT* out) {
    using automation::VarType;
    switch (value.Type()) {
        case VarType::Empty:
            out->vt = VT_EMPTY;
            return;
        case VarType::Null:
            out->vt = VT_NULL;
            return;
        case VarType::Missing:
            out->vt = VT_ERROR;
            out->scode = DISP_E_PARAMNOTFOUND;
            return;
        case VarType::Boolean:
            out->vt = VT_BOOL;
            out->boolVal = value.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case VarType::Integer:
            out->vt = VT_I2;
            out->iVal = value.AsInteger();
            return;
        case VarType::Long:
            out->vt = VT_I4;
            out->lVal = value.AsLong();
            return;
        case VarType::Single:
            out->vt = VT_R4;
            out->fltVal = value.AsSingle();
            return;
        case VarType::Double:
            out->vt = VT_R8;
            out->dblVal = value.AsDouble();
            return;
        // The value is set before vt, so if NewText throws, out does not claim a BSTR it lacks.
        case VarType::String:
            out->bstrVal = NewText(value.AsString());
            out->vt = VT_BSTR;
            return;
        case VarType::Object:
            out->pdispVal = NewObject(value.AsObject());
            out->vt = VT_DISPATCH;
            return;
        // Every array goes out with VARIANT elements, whatever values they hold.
        case VarType::Array:
            out->parray = NewArray(value.AsArray());
            out->vt = VT_ARRAY | VT_VARIANT;
            return;
    }
    // Reached only for a VarType value that none of the cases names.
    Malformed("A value of no known type");
}

// Only by-reference targets take a value back; any other target is left as it is.
void WriteBack(const Variant& value, VARIANT* target) {
    if (!(target->vt & VT_BYREF)) return;
    if (target->byref == nullptr) Malformed("A by-reference VARIANT points nowhere");
    const VARTYPE base = static_cast<VARTYPE>(target->vt & ~VT_BYREF);
    switch (base) {
        // The new VARIANT is made before the old one is cleared, so a failed conversion leaves the
        // target's old value.
        case VT_VARIANT: {
            ComVariant fresh;
            ToVariant(value, fresh.get());
            VariantClear(target->pvarVal);
            *target->pvarVal = fresh.Detach();
            return;
        }
        case VT_BOOL:
            *target->pboolVal = automation::CBool(value) ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case VT_I2:
            *target->piVal = automation::CInt(value);
            return;
        case VT_I4:
            *target->plVal = automation::CLng(value);
            return;
        case VT_R4:
            *target->pfltVal = automation::CSng(value);
            return;
        case VT_R8:
            *target->pdblVal = automation::CDbl(value);
            return;
        // The new BSTR is allocated before the old one is freed, so a failure leaves the old text
        // in place.
        case VT_BSTR: {
            BSTR text = NewText(automation::CStr(value));
            SysFreeString(*target->pbstrVal);
            *target->pbstrVal = text;
            return;
        }
        // A VT_UNKNOWN slot also gets an IDispatch, which is an IUnknown; the object it held
        // before is released.
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IDispatch* object = NewObject(automation::CObj(value));
            IUnknown** slot = target->ppunkVal;
            if (*slot != nullptr) (*slot)->Release();
            *slot = object;
            return;
        }
        // A reference to an array of VARIANTs takes only an automation array.
        case VT_ARRAY | VT_VARIANT: {
            if (value.Type() != automation::VarType::Array)
                throw AutomationError(err::TypeMismatch, kSource,
                                      "Type mismatch: an array reference takes an array");
            SAFEARRAY* array = NewArray(value.AsArray());
            if (*target->pparray != nullptr) SafeArrayDestroy(*target->pparray);
            *target->pparray = array;
            return;
        }
        case VT_UI1:
        case VT_I1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_CY: {
            // Numbers of the other integer types: the Double rounded to the type, half to even.
            VARIANT number;
            VariantInit(&number);
            number.vt = VT_R8;
            number.dblVal = automation::CDbl(value);
            VARIANT converted;
            VariantInit(&converted);
            // VariantChangeType does the rounding and the range check; e.g. 2.5 into VT_UI1 gives
            // 2, and 300 gives DISP_E_OVERFLOW, raised as Overflow.
            const HRESULT hr = VariantChangeType(&converted, &number, 0, base);
            if (hr == DISP_E_OVERFLOW) automation::RaiseError(err::Overflow, kSource);
            if (FAILED(hr)) automation::RaiseError(err::TypeMismatch, kSource);
            // converted holds no resources for these types, so copying its value bytes into the
            // referenced storage is all that is needed.
            std::memcpy(target->byref, &converted.bVal, ElementSize(base));
            return;
        }
        // Any other by-reference type, such as a DECIMAL or a date, is refused.
        default:
            throw AutomationError(err::TypeMismatch, kSource,
                                  "Type mismatch: a by-reference VARIANT of type " +
                                      std::to_string(target->vt) + " cannot take the value");
    }
}

}  // namespace com
