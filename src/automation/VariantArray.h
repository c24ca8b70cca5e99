#pragma once

#include <cstdint>
#include <vector>

#include "automation/Variant.h"

namespace automation {

// Inclusive index bounds of one dimension.
struct Bounds {
    int32_t lower = 0;
    int32_t upper = -1;
    int32_t Count() const { return upper - lower + 1; }
};

// An array of Variants with one or two dimensions and any lower bounds.
class VariantArray {
  public:
    explicit VariantArray(Bounds dim1);
    VariantArray(Bounds dim1, Bounds dim2);

    int Dimensions() const { return static_cast<int>(m_Bounds.size()); }
    // Bounds of dimension 1 or 2; error 9 for any other dimension.
    int32_t LBound(int dimension = 1) const;
    int32_t UBound(int dimension = 1) const;

    // Elements by index; error 9 when an index is outside its bounds or the count is wrong.
    Variant& At(int32_t i);
    const Variant& At(int32_t i) const;
    Variant& At(int32_t i, int32_t j);
    const Variant& At(int32_t i, int32_t j) const;

    std::size_t Size() const { return m_Elements.size(); }

  private:
    const Bounds& Dim(int dimension) const;
    std::size_t Offset(int32_t i) const;
    std::size_t Offset(int32_t i, int32_t j) const;

    std::vector<Bounds> m_Bounds;
    std::vector<Variant> m_Elements;
};

}  // namespace automation
