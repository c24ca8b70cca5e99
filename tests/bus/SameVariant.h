/*
 * Compares two automation values inside a gtest test and recurses through arrays. Each mismatch is
 * reported with a path built from where, such as "grid(1,2)". ObjectsAre chooses between two rules
 * for object references: they must be the very same object, or, when a proxy crossed processes,
 * they need only agree on being Nothing.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "automation/Variant.h"
#include "automation/VariantArray.h"

namespace testing_support {

using automation::Variant;
using automation::VariantArray;
using automation::VarType;

// Same type, same value: numbers bit for bit (a NaN equals any NaN), arrays element by element,
// objects as the same object, or, across processes (where a proxy stands for the original),
// only as Nothing or not.
enum class ObjectsAre { Identical, Proxies };

inline void ExpectSame(const Variant& expected, const Variant& actual, const std::string& where,
                       ObjectsAre objects = ObjectsAre::Identical) {
    // ASSERT returns only from this call, so a type mismatch stops this value but not the
    // comparison of its siblings in an enclosing array.
    ASSERT_EQ(expected.Type(), actual.Type()) << where;
    switch (expected.Type()) {
        case VarType::Boolean:
            EXPECT_EQ(expected.AsBoolean(), actual.AsBoolean()) << where;
            break;
        case VarType::Integer:
            EXPECT_EQ(expected.AsInteger(), actual.AsInteger()) << where;
            break;
        case VarType::Long:
            EXPECT_EQ(expected.AsLong(), actual.AsLong()) << where;
            break;
        // The comparison is bitwise, so -0.0f differs from 0.0f, and two NaNs match only when
        // their bits match.
        case VarType::Single: {
            const float a = expected.AsSingle(), b = actual.AsSingle();
            EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << where;
            break;
        }
        case VarType::Double: {
            const double a = expected.AsDouble(), b = actual.AsDouble();
            // The bitwise check keeps 0.0 and -0.0 apart, and the isnan check lets any two NaNs
            // match whatever their payloads.
            EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)))
                << where;
            break;
        }
        case VarType::String:
            EXPECT_EQ(expected.AsString(), actual.AsString()) << where;
            break;
        case VarType::Object:
            if (objects == ObjectsAre::Identical)
                EXPECT_EQ(expected.AsObject(), actual.AsObject()) << where;
            else
                EXPECT_EQ(expected.AsObject() == nullptr, actual.AsObject() == nullptr) << where;
            break;
        case VarType::Array: {
            const VariantArray& a = expected.AsArray();
            const VariantArray& b = actual.AsArray();
            // Dimensions are compared before any index of one array is used on the other;
            // dimensions are numbered from 1 for LBound and UBound.
            ASSERT_EQ(a.Dimensions(), b.Dimensions()) << where;
            for (int d = 1; d <= a.Dimensions(); ++d) {
                EXPECT_EQ(a.LBound(d), b.LBound(d)) << where << " dimension " << d;
                EXPECT_EQ(a.UBound(d), b.UBound(d)) << where << " dimension " << d;
            }
            // When there are no elements, the bounds already compared are the whole value, as with
            // {5, 4} against {5, 4}.
            if (a.Size() == 0) break;
            // Any array that is not one-dimensional is walked over its first two dimensions.
            if (a.Dimensions() == 1) {
                for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i)
                    ExpectSame(a.At(i), b.At(i), where + "(" + std::to_string(i) + ")", objects);
            } else {
                for (int32_t i = a.LBound(1); i <= a.UBound(1); ++i)
                    for (int32_t j = a.LBound(2); j <= a.UBound(2); ++j)
                        ExpectSame(a.At(i, j), b.At(i, j),
                                   where + "(" + std::to_string(i) + "," + std::to_string(j) + ")",
                                   objects);
            }
            break;
        }
        // Any type with no case here, such as those of Variant(), Null() and Missing(), counts as
        // equal once the types match.
        default:
            break;
    }
}

}  // namespace testing_support
