/*
 * Checks the Qt pictures from DrawBuiltInImage and TransparentBuiltInImage against the recorded
 * FNV-1a checksums that the portable pixel test shares. It also checks that platform::ScalePixels
 * takes the same source pixels as QImage::scaled. Finally, it checks each drawn picture's size,
 * colour count, mask corner and rough layout by counting pixels in regions. Every checksum is
 * taken over ARGB32 pixels row by row, so opaque and transparent images are summed the same way.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <set>

#include "BuiltInChecksums.h"
#include "platform/forms/BuiltInImages.h"
#include "platform/forms/Pixels.h"
#include "platform/forms/PixelsQt.h"

using platform::BuiltInImage;
using platform::DrawBuiltInImage;
using platform::TransparentBuiltInImage;

namespace {

// The mask colour as an opaque QRgb. Its RGB part matches kMaskArgb, and the comparisons below use
// only the low 24 bits.
const QRgb kMask = qRgb(128, 0, 128);

// Only the name and side length are needed here, not the checksums.
struct Picture {
    BuiltInImage image;
    const char* name;
    int size;
};

const Picture kPictures[] = {
    {BuiltInImage::Default, "Default", 32},         {BuiltInImage::Check, "Check", 32},
    {BuiltInImage::External, "External", 32},       {BuiltInImage::Internal, "Internal", 32},
    {BuiltInImage::AgentIcon, "AgentIcon", 32},     {BuiltInImage::Critical, "Critical", 34},
    {BuiltInImage::Exclamation, "Exclamation", 34}, {BuiltInImage::Information, "Information", 34},
    {BuiltInImage::Question, "Question", 34},
};

// Counts pixels of the given RGB, ignoring alpha. The right and bottom edges of the area are
// included, as QRect reports them, so QRect(10, 10, 14, 14) covers x and y from 10 to 23.
int CountPixels(const QImage& picture, const QRect& area, QRgb color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++count;
        }
    }
    return count;
}

// The checksum of the pixels as 0xAARRGGBB values (BuiltInChecksums.h).
uint32_t ChecksumOf(const QImage& picture) {
    // Converting first gives every image the same 32-bit ARGB scanline layout, so each row can be
    // read directly as QRgb values.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    builtin_checksums::Fnv1a sum;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) sum.Add(line[x]);
    }
    return sum.Value();
}

}  // namespace

// The toolkit shows exactly the pixels that the portable pictures hold, on every system.
TEST(BuiltInImages, PixelsMatchTheRecordedChecksums) {
    for (const builtin_checksums::Picture& p : builtin_checksums::kPictures) {
        SCOPED_TRACE(p.name);
        const QImage drawn = DrawBuiltInImage(p.image);
        EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
        EXPECT_EQ(ChecksumOf(drawn), p.drawn);
        for (int i = 0; i < 4; ++i) {
            const builtin_checksums::Size size = builtin_checksums::kTransparentSizes[i];
            // A 0 x 0 entry stands for the picture's own size, 32 or 34.
            const QSize wanted =
                size.width == 0 ? QSize(p.size, p.size) : QSize(size.width, size.height);
            SCOPED_TRACE(wanted.width());
            const QImage& picture = TransparentBuiltInImage(p.image, wanted, kMask);
            EXPECT_EQ(picture.size(), wanted);
            EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
            EXPECT_EQ(ChecksumOf(picture), p.transparent[i]);
        }
    }
    // Masking red instead of purple makes Critical's red transparent, checked at its own size
    // against a separate checksum.
    EXPECT_EQ(
        ChecksumOf(TransparentBuiltInImage(BuiltInImage::Critical, QSize(34, 34), qRgb(255, 0, 0))),
        builtin_checksums::kCriticalWithoutRed);
}

// The portable scaling (which the Win32 toolkit uses too) takes the pixels that Qt's fast
// scaling takes, smaller and larger, in both directions.
TEST(BuiltInImages, ScalePixelsTakesThePixelsOfQtsFastScaling) {
    // Each source pixel carries its own x and y in red and green, so a mismatch shows which source
    // pixel was taken. The sizes cover even, odd and one-pixel-wide sources.
    for (const QSize source : {QSize(32, 32), QSize(34, 34), QSize(7, 5), QSize(1, 3)}) {
        QImage numbered(source, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) numbered.setPixel(x, y, qRgb(x, y, 0x55));
        }
        const platform::Pixels pixels = platform::PixelsOf(numbered);
        // Widths 1, 4, ... 79 and heights 1, 8, ... 78 cover shrinking and growing in each
        // direction separately.
        for (int width = 1; width <= 80; width += 3) {
            for (int height = 1; height <= 80; height += 7) {
                SCOPED_TRACE(testing::Message() << source.width() << "x" << source.height()
                                                << " -> " << width << "x" << height);
                // Given only a size, QImage::scaled ignores the aspect ratio and uses its fast
                // transformation by default.
                const QImage qt = numbered.scaled(width, height);
                const QImage portable = platform::ImageOf(
                    platform::ScalePixels(pixels, width, height), QImage::Format_RGB32);
                // ASSERT ends the test at the first mismatch instead of reporting every remaining
                // size.
                ASSERT_EQ(portable, qt.convertToFormat(QImage::Format_RGB32));
            }
        }
    }
}

TEST(BuiltInImages, HaveTheirSizesAtMostSixteenColoursAndTheExactMaskColour) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const QImage picture = DrawBuiltInImage(p.image);
        EXPECT_EQ(picture.width(), p.size);
        EXPECT_EQ(picture.height(), p.size);
        // The drawn pictures are opaque; transparency appears only in TransparentBuiltInImage's
        // output.
        EXPECT_FALSE(picture.hasAlphaChannel());
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y) & 0xFFFFFF);
        }
        // Colours are compared on RGB only, and at most 16 distinct ones may appear.
        EXPECT_LE(colours.size(), 16u);
        // The top left corner stands on the mask colour, exactly, so that it can be made
        // transparent.
        EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, kMask & 0xFFFFFF);
        // Default is entirely mask colour, a single colour, so only the other pictures must show
        // something drawn.
        if (p.image != BuiltInImage::Default) {
            EXPECT_GT(colours.size(), 1u) << "nothing drawn";
        }
    }
}

TEST(BuiltInImages, DefaultIsAllMaskColour) {
    const QImage picture = DrawBuiltInImage(BuiltInImage::Default);
    // All 1024 pixels must be the mask colour.
    EXPECT_EQ(CountPixels(picture, picture.rect(), kMask), 32 * 32);
}

TEST(BuiltInImages, CheckIsABlueMarkInsideAMaskColouredBorder) {
    const QImage picture = DrawBuiltInImage(BuiltInImage::Check);
    EXPECT_GT(CountPixels(picture, picture.rect(), qRgb(0, 0, 255)), 40);
    // The outer two pixels all round are the mask colour.
    const QRect inner = picture.rect().adjusted(2, 2, -2, -2);
    // The inner rectangle is 28 x 28 = 784 pixels, so the border holds 1024 - 784 = 240. All mask
    // pixels minus those inside must equal 240, meaning every border pixel is mask colour.
    const int border = 32 * 32 - inner.width() * inner.height();
    EXPECT_EQ(CountPixels(picture, picture.rect(), kMask) - CountPixels(picture, inner, kMask),
              border);
}

TEST(BuiltInImages, MessageIconsShowTheirColoursAtTheCentreAndAGreyShadow) {
    struct Row {
        BuiltInImage image;
        const char* name;
        QRgb main;
        QRgb mark;
    };
    const Row rows[] = {
        {BuiltInImage::Critical, "Critical", qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {BuiltInImage::Exclamation, "Exclamation", qRgb(255, 255, 0), qRgb(0, 0, 0)},
        {BuiltInImage::Information, "Information", qRgb(255, 255, 255), qRgb(0, 0, 255)},
        {BuiltInImage::Question, "Question", qRgb(255, 255, 255), qRgb(0, 0, 255)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QImage picture = DrawBuiltInImage(r.image);
        // The middle 14 x 14 pixels: mostly the main colour, with the mark on it.
        const QRect centre(10, 10, 14, 14);
        // More than a quarter of the centre must be the main colour (over 49 of 196 pixels), and
        // more than 10 pixels must be the mark.
        EXPECT_GT(CountPixels(picture, centre, r.main), 14 * 14 / 4);
        EXPECT_GT(CountPixels(picture, centre, r.mark), 10);
        // The shadow falls to the bottom right.
        const QRect bottomRight(17, 17, 17, 17);
        EXPECT_GT(CountPixels(picture, bottomRight, qRgb(128, 128, 128)), 10);
    }
}
