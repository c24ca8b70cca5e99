/*
 * Keeps a one- or two-dimensional array as a flat vector of Variants, sized from inclusive bounds
 * when it is built. Each At maps its indices to a flat position through Offset. Offset checks that
 * the index count matches the dimensions and that every index lies within its bounds, and raises
 * error 9 otherwise. No shown member changes the bounds after construction.
 */
#include "automation/VariantArray.h"

#include "automation/AutomationError.h"

namespace automation {

namespace {
std::size_t CountOf(const Bounds& b) {
    // An upper bound below the lower one makes an empty dimension; the default {0, -1} gives 0
    // elements.
    if (b.upper < b.lower) return 0;
    // The span is computed in 64 bits, so wide bounds such as {INT32_MIN, INT32_MAX} do not
    // overflow int32.
    return static_cast<std::size_t>(static_cast<int64_t>(b.upper) - b.lower + 1);
}
}  // namespace

VariantArray::VariantArray(Bounds dim1) : m_Bounds{dim1}, m_Elements(CountOf(dim1)) {}

VariantArray::VariantArray(Bounds dim1, Bounds dim2)
    : m_Bounds{dim1, dim2}, m_Elements(CountOf(dim1) * CountOf(dim2)) {}

const Bounds& VariantArray::Dim(int dimension) const {
    if (dimension < 1 || dimension > Dimensions()) RaiseError(err::SubscriptOutOfRange);
    return m_Bounds[static_cast<std::size_t>(dimension - 1)];
}

int32_t VariantArray::LBound(int dimension) const {
    return Dim(dimension).lower;
}

int32_t VariantArray::UBound(int dimension) const {
    return Dim(dimension).upper;
}

std::size_t VariantArray::Offset(int32_t i) const {
    if (Dimensions() != 1) RaiseError(err::SubscriptOutOfRange);
    const Bounds& b = m_Bounds[0];
    if (i < b.lower || i > b.upper) RaiseError(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(static_cast<int64_t>(i) - b.lower);
}

std::size_t VariantArray::Offset(int32_t i, int32_t j) const {
    if (Dimensions() != 2) RaiseError(err::SubscriptOutOfRange);
    const Bounds& a = m_Bounds[0];
    const Bounds& b = m_Bounds[1];
    if (i < a.lower || i > a.upper || j < b.lower || j > b.upper) {
        RaiseError(err::SubscriptOutOfRange);
    }
    // Column-major, as automation lays out safe arrays: the first index varies fastest.
    return static_cast<std::size_t>(static_cast<int64_t>(j) - b.lower) * CountOf(a) +
           static_cast<std::size_t>(static_cast<int64_t>(i) - a.lower);
}

Variant& VariantArray::At(int32_t i) {
    return m_Elements[Offset(i)];
}
const Variant& VariantArray::At(int32_t i) const {
    return m_Elements[Offset(i)];
}
Variant& VariantArray::At(int32_t i, int32_t j) {
    return m_Elements[Offset(i, j)];
}
const Variant& VariantArray::At(int32_t i, int32_t j) const {
    return m_Elements[Offset(i, j)];
}

}  // namespace automation
