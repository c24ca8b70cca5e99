/*
 * Tests that Variant tags each kind of value with its VarType, and that VariantArray keeps
 * inclusive per-dimension bounds, copies by value and raises 9 for any bad subscript.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ErrorOf.h"
#include "automation/AutomationError.h"
#include "automation/Variant.h"
#include "automation/VariantArray.h"

using namespace automation;

TEST(Variant, HoldsEachKindOfValue) {
    EXPECT_EQ(Variant().Type(), VarType::Empty);
    EXPECT_EQ(Variant::Null().Type(), VarType::Null);
    EXPECT_TRUE(Variant::Missing().IsMissing());
    EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
    EXPECT_EQ(Variant(int16_t{2}).Type(), VarType::Integer);
    EXPECT_EQ(Variant(int32_t{2}).Type(), VarType::Long);
    EXPECT_EQ(Variant(2.5f).Type(), VarType::Single);
    EXPECT_EQ(Variant(2.5).Type(), VarType::Double);
    EXPECT_EQ(Variant("x").Type(), VarType::String);
    EXPECT_EQ(Variant(ObjectRef()).Type(), VarType::Object);
    // Bounds{lower, upper} is inclusive, so {0, 1} holds two elements.
    EXPECT_EQ(Variant(VariantArray(Bounds{0, 1})).Type(), VarType::Array);
}

TEST(VariantArray, KeepsItsBoundsAndCopiesAsAValue) {
    VariantArray a(Bounds{0, 3});
    a.At(0) = int32_t{5};
    a.At(1) = "label";
    Variant v(a);
    // Copying the Variant copies its array, so the change made through copy leaves v's element as
    // "label".
    Variant copy = v;
    copy.AsArray().At(1) = "changed";
    EXPECT_EQ(v.AsArray().At(1).AsString(), "label");
    EXPECT_EQ(v.AsArray().LBound(), 0);
    EXPECT_EQ(v.AsArray().UBound(), 3);
    // Elements never assigned stay Empty.
    EXPECT_TRUE(v.AsArray().At(3).IsEmpty());

    VariantArray grid(Bounds{1, 2}, Bounds{-1, 1});
    grid.At(2, -1) = 7.0;
    grid.At(1, 1) = "corner";
    EXPECT_EQ(grid.Dimensions(), 2);
    EXPECT_EQ(grid.LBound(2), -1);
    EXPECT_EQ(grid.UBound(2), 1);
    EXPECT_EQ(grid.At(2, -1).AsDouble(), 7.0);
    EXPECT_EQ(grid.At(1, 1).AsString(), "corner");
    // The dimensions hold 2 (1..2) and 3 (-1..1) elements, so Size gives 6.
    EXPECT_EQ(grid.Size(), 6u);
}

TEST(VariantArray, OutOfBoundsAccessRaisesSubscriptOutOfRange) {
    VariantArray a(Bounds{0, 1});
    VariantArray grid(Bounds{0, 1}, Bounds{0, 1});
    // Indices past either bound, the wrong number of subscripts, and LBound of a dimension the
    // array lacks all raise error 9 with the same description.
    const std::function<void()> cases[] = {
        [&] { a.At(2); },    [&] { a.At(-1); },      [&] { a.At(0, 0); },
        [&] { grid.At(0); }, [&] { grid.At(2, 0); }, [&] { a.LBound(2); },
    };
    for (const auto& c : cases) {
        const AutomationError e = testing_support::RaisedError(c);
        EXPECT_EQ(e.Number(), 9);
        EXPECT_EQ(e.Description(), "Subscript out of range");
    }
}
