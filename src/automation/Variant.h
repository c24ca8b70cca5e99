#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace automation {

class Dispatch;
class VariantArray;

using ObjectRef = std::shared_ptr<Dispatch>;

// What a Variant holds.
enum class VarType {
    Empty,    // never assigned
    Null,     // no valid data
    Missing,  // an optional argument that was left out
    Boolean,
    Integer,  // 16-bit
    Long,     // 32-bit
    Single,
    Double,
    String,  // UTF-8 text
    Object,  // an automation object, or Nothing
    Array,   // an array of Variants with bounds
};

// Holds a copy of an array; copying the holder copies the array, as automation arrays are values.
class ArrayBox {
  public:
    explicit ArrayBox(VariantArray array);
    ArrayBox(const ArrayBox& other);
    ArrayBox(ArrayBox&&) noexcept;
    ArrayBox& operator=(const ArrayBox& other);
    ArrayBox& operator=(ArrayBox&&) noexcept;
    ~ArrayBox();

    VariantArray& Get() { return *m_Array; }
    const VariantArray& Get() const { return *m_Array; }

  private:
    std::unique_ptr<VariantArray> m_Array;
};

// An automation value. Conversions between kinds live in Conversions.h.
class Variant {
  public:
    struct NullTag {};
    struct MissingTag {};

    Variant() = default;
    Variant(NullTag) : m_Value(NullTag{}) {}
    Variant(MissingTag) : m_Value(MissingTag{}) {}
    Variant(bool b) : m_Value(b) {}
    Variant(int16_t i) : m_Value(i) {}
    Variant(int32_t l) : m_Value(l) {}
    Variant(float f) : m_Value(f) {}
    Variant(double d) : m_Value(d) {}
    Variant(std::string s) : m_Value(std::move(s)) {}
    Variant(const char* s) : m_Value(std::string(s)) {}
    Variant(ObjectRef obj) : m_Value(std::move(obj)) {}
    Variant(VariantArray array);

    static Variant Null() { return Variant(NullTag{}); }
    static Variant Missing() { return Variant(MissingTag{}); }

    VarType Type() const { return static_cast<VarType>(m_Value.index()); }
    bool IsEmpty() const { return Type() == VarType::Empty; }
    bool IsMissing() const { return Type() == VarType::Missing; }
    bool IsNumeric() const;

    // Direct access to the stored value; the caller has checked Type().
    bool AsBoolean() const { return std::get<bool>(m_Value); }
    int16_t AsInteger() const { return std::get<int16_t>(m_Value); }
    int32_t AsLong() const { return std::get<int32_t>(m_Value); }
    float AsSingle() const { return std::get<float>(m_Value); }
    double AsDouble() const { return std::get<double>(m_Value); }
    const std::string& AsString() const { return std::get<std::string>(m_Value); }
    const ObjectRef& AsObject() const { return std::get<ObjectRef>(m_Value); }
    const VariantArray& AsArray() const;
    VariantArray& AsArray();

  private:
    std::variant<std::monostate, NullTag, MissingTag, bool, int16_t, int32_t, float, double,
                 std::string, ObjectRef, ArrayBox>
        m_Value;
};

// The type name as automation reports it ("Empty", "Integer", "String", ...).
const char* TypeName(VarType type);

}  // namespace automation
