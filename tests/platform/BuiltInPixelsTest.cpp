/*
 * Checks the portable pixel buffers. BuiltInPixels must give opaque pictures of the listed size,
 * with the mask colour in the top left and the same FNV-1a checksums the Qt test uses.
 * TransparentBuiltInPixels must match the recorded checksums at each size, and ScalePixels must
 * sample at pixel centres and return empty results for bad input. MaskPixels must clear every
 * pixel whose RGB matches the mask. Numbered sources let each scaled pixel name the source pixel
 * it came from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BuiltInChecksums.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/Pixels.h"

using platform::BuiltInImage;
using platform::Pixels;

namespace {

// Sums argb in its storage order with the same per-byte fold as the Qt test's scanline walk.
uint32_t ChecksumOf(const Pixels& pixels) {
    builtin_checksums::Fnv1a sum;
    for (uint32_t p : pixels.argb) sum.Add(p);
    return sum.Value();
}

// A picture whose pixels are 0xFF000000 plus their index: every pixel different.
Pixels Numbered(int width, int height) {
    Pixels pixels = Pixels::Filled(width, height, 0);
    for (std::size_t i = 0; i < pixels.argb.size(); ++i)
        pixels.argb[i] = 0xFF000000u | static_cast<uint32_t>(i);
    return pixels;
}

}  // namespace

// The pictures hold exactly the pixels that the Qt toolkit drew (BuiltInChecksums.h), and so
// do their scaled and transparent forms, on every system.
TEST(BuiltInPixels, MatchTheRecordedChecksums) {
    for (const builtin_checksums::Picture& p : builtin_checksums::kPictures) {
        SCOPED_TRACE(p.name);
        const Pixels drawn = platform::BuiltInPixels(p.image);
        ASSERT_EQ(drawn.width, p.size);
        ASSERT_EQ(drawn.height, p.size);
        ASSERT_EQ(drawn.argb.size(), static_cast<std::size_t>(p.size * p.size));
        // The corner must be exactly the mask value so the transparent forms can clear it, and
        // every pixel must have alpha 0xFF.
        EXPECT_EQ(drawn.At(0, 0), platform::kBuiltInMaskArgb);
        for (uint32_t pixel : drawn.argb) ASSERT_EQ(pixel >> 24, 0xFFu) << "not opaque";
        EXPECT_EQ(ChecksumOf(drawn), p.drawn);
        for (int i = 0; i < 4; ++i) {
            const builtin_checksums::Size size = builtin_checksums::kTransparentSizes[i];
            // A 0 x 0 entry means the picture's own size, as in the Qt test.
            const int width = size.width == 0 ? p.size : size.width;
            const int height = size.height == 0 ? p.size : size.height;
            SCOPED_TRACE(width);
            const Pixels picture = platform::TransparentBuiltInPixels(p.image, width, height,
                                                                      builtin_checksums::kMaskArgb);
            EXPECT_EQ(picture.width, width);
            EXPECT_EQ(picture.height, height);
            EXPECT_EQ(ChecksumOf(picture), p.transparent[i]);
        }
    }
    // The mask's alpha does not count: red given without alpha.
    EXPECT_EQ(
        ChecksumOf(platform::TransparentBuiltInPixels(BuiltInImage::Critical, 34, 34, 0x00FF0000u)),
        builtin_checksums::kCriticalWithoutRed);
}

TEST(BuiltInPixels, DefaultIsAllMaskAndTheOthersAreNot) {
    const Pixels picture = platform::BuiltInPixels(BuiltInImage::Default);
    // Default is nothing but mask colour, so masking it at 20 x 10 leaves 200 transparent zeros.
    EXPECT_EQ(picture.argb, std::vector<uint32_t>(32 * 32, platform::kBuiltInMaskArgb));
    Pixels transparent = platform::TransparentBuiltInPixels(BuiltInImage::Default, 20, 10,
                                                            platform::kBuiltInMaskArgb);
    EXPECT_EQ(transparent.argb, std::vector<uint32_t>(20 * 10, 0u));
    transparent =
        platform::TransparentBuiltInPixels(BuiltInImage::Check, 32, 32, platform::kBuiltInMaskArgb);
    int opaque = 0;
    // The opaque blue of the mark survives masking, unlike the purple around it.
    for (uint32_t p : transparent.argb) opaque += p == 0xFF0000FFu ? 1 : 0;
    EXPECT_GT(opaque, 40) << "the blue of the check mark";
}

// Nearest-neighbour scaling samples the source at the centres of the new pixels.
TEST(BuiltInPixels, ScaleTakesTheNearestSourcePixel) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
        std::vector<uint32_t> indexes;  // the source pixel of each new pixel
    };
    // Each new pixel's centre, mapped back, picks the source pixel it falls in. For 3 -> 2 the
    // centres 0.5 and 1.5 scale by 1.5 to 0.75 and 2.25, picking 0 and 2. For 3 -> 5 they scale by
    // 0.6 to 0.3, 0.9, 1.5, 2.1 and 2.7, picking 0, 0, 1, 2, 2. For 7 -> 1 the centre 0.5 becomes
    // 3.5, picking 3.
    const Case cases[] = {
        {2, 2, 4, 4, {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3}},
        {4, 1, 2, 1, {0, 2}},
        {3, 1, 2, 1, {0, 2}},
        {3, 1, 5, 1, {0, 0, 1, 2, 2}},
        {1, 3, 2, 2, {0, 0, 2, 2}},
        {5, 2, 5, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {7, 1, 1, 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " -> "
                                        << c.width << "x" << c.height);
        const Pixels scaled =
            platform::ScalePixels(Numbered(c.sourceWidth, c.sourceHeight), c.width, c.height);
        ASSERT_EQ(scaled.width, c.width);
        ASSERT_EQ(scaled.height, c.height);
        std::vector<uint32_t> indexes;
        // Dropping the alpha byte leaves the index that Numbered wrote.
        for (uint32_t p : scaled.argb) indexes.push_back(p & 0xFFFFFFu);
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST(BuiltInPixels, ScaleRefusesEmptyOrBrokenPicturesAndSizes) {
    Pixels broken = Numbered(4, 4);
    // Fifteen pixels for a 4 x 4 picture, so the size and the buffer disagree.
    broken.argb.pop_back();
    struct Case {
        const char* what;
        Pixels source;
        int width, height;
    };
    const Case cases[] = {
        {"empty source", Pixels(), 4, 4},
        {"pixels missing", broken, 4, 4},
        {"zero width", Numbered(4, 4), 0, 4},
        {"negative height", Numbered(4, 4), 4, -1},
        {"too wide", Numbered(4, 4), platform::kMaxPixelsSide + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bad input must give an empty picture with no pixels at all, not a partial one.
        const Pixels scaled = platform::ScalePixels(c.source, c.width, c.height);
        EXPECT_TRUE(scaled.Empty());
        EXPECT_TRUE(scaled.argb.empty());
    }
    // A zero size through TransparentBuiltInPixels gives an empty picture too.
    EXPECT_TRUE(platform::TransparentBuiltInPixels(BuiltInImage::Check, 0, 0, 0).Empty());
}

TEST(BuiltInPixels, MaskClearsTheMaskColourWhateverTheAlpha) {
    Pixels pixels = Pixels::Filled(5, 1, 0);
    pixels.argb = {0xFF800080u, 0x80800080u, 0xFF800081u, 0xFF000000u, 0x00800080u};
    // Only RGB is compared. The mask-RGB pixels with alpha 0x80 and 0x00 are cleared, 0x800081
    // differs by one and stays, and the mask's own alpha 0x12 does not matter.
    platform::MaskPixels(pixels, 0x12800080u);
    EXPECT_EQ(pixels.argb, (std::vector<uint32_t>{0u, 0u, 0xFF800081u, 0xFF000000u, 0u}));
    // A second mask of black also clears the opaque black pixel; the earlier zeros match black too
    // and stay zero.
    platform::MaskPixels(pixels, 0xFF000000u);
    EXPECT_EQ(pixels.argb, (std::vector<uint32_t>{0u, 0u, 0xFF800081u, 0u, 0u}));
}
