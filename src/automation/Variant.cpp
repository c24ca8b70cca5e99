/*
 * Holds the out-of-line parts of Variant and of the ArrayBox that carries its arrays. The box owns
 * a VariantArray through a unique_ptr, which lets Variant.h hold it while only declaring
 * VariantArray. Copying the box copies the array, so two Variants never share one.
 */
#include "automation/Variant.h"

#include "automation/VariantArray.h"

namespace automation {

ArrayBox::ArrayBox(VariantArray array)
    : m_Array(std::make_unique<VariantArray>(std::move(array))) {}

ArrayBox::ArrayBox(const ArrayBox& other)
    : m_Array(std::make_unique<VariantArray>(*other.m_Array)) {}

ArrayBox& ArrayBox::operator=(const ArrayBox& other) {
    // Self-assignment is skipped. Otherwise the new copy is built first, and the old array is
    // released only once that copy exists.
    if (this != &other) m_Array = std::make_unique<VariantArray>(*other.m_Array);
    return *this;
}

// These are defaulted here, where VariantArray is complete, because unique_ptr needs the full type
// to delete it.
ArrayBox::ArrayBox(ArrayBox&&) noexcept = default;
ArrayBox& ArrayBox::operator=(ArrayBox&&) noexcept = default;
ArrayBox::~ArrayBox() = default;

Variant::Variant(VariantArray array) : m_Value(ArrayBox(std::move(array))) {}

bool Variant::IsNumeric() const {
    switch (Type()) {
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
            return true;
        default:
            return false;
    }
}

// std::get throws std::bad_variant_access when no array is held, so callers check Type() first.
const VariantArray& Variant::AsArray() const {
    return std::get<ArrayBox>(m_Value).Get();
}

VariantArray& Variant::AsArray() {
    return std::get<ArrayBox>(m_Value).Get();
}

const char* TypeName(VarType type) {
    switch (type) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Missing:
            // A Missing value reports the name "Error".
            return "Error";
        case VarType::Boolean:
            return "Boolean";
        case VarType::Integer:
            return "Integer";
        case VarType::Long:
            return "Long";
        case VarType::Single:
            return "Single";
        case VarType::Double:
            return "Double";
        case VarType::String:
            return "String";
        case VarType::Object:
            return "Object";
        case VarType::Array:
            return "Variant()";
    }
    // This is reached only for a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

}  // namespace automation
