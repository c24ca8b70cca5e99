/*
 * Tests the platform's PNG encoder and its parts: the CRC-32 and Adler-32 checksums, the zlib
 * compressor (read back by the tests' own inflater), whole pictures read back by the tests' own
 * PNG reader, files whose size and CRC must not change, and pictures the encoder refuses. Pixels
 * are 32-bit ARGB values stored row by row. EncodePng returns no value when it refuses a picture
 * and sets the problem text if one was asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngTestSupport.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/PngEncoder.h"

using platform::Pixels;

namespace {

// Bytes that do not compress: xorshift32 from a fixed seed.
std::string NoiseBytes(std::size_t size) {
    // Each byte is the low byte of the xorshift32 state after one step. The fixed seed makes the
    // noise, and so the compressed sizes, the same on every run.
    std::string bytes(size, '\0');
    uint32_t x = 88172645u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFFu);
    }
    return bytes;
}

Pixels PictureOf(int width, int height, std::vector<uint32_t> argb) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.argb = std::move(argb);
    return pixels;
}

}  // namespace

TEST(PngEncoder, ChecksumsOfKnownBytes) {
    struct Case {
        std::string bytes;
        uint32_t crc;
        uint32_t adler;
    };
    // Adler-32 starts from 1, which is why empty input gives 1 while CRC-32 gives 0.
    const Case cases[] = {
        {"", 0u, 1u},
        {"a", 0xE8B7BE43u, 0x00620062u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
        // Long enough for Adler-32's sums to wrap their modulus many times.
        {std::string(100000, '\xFF'), 0x68C6CEC4u, 0x149A302Cu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        EXPECT_EQ(platform::Crc32(c.bytes), c.crc);
        EXPECT_EQ(platform::Adler32(c.bytes), c.adler);
        // Continued piece by piece, at a split that is not a multiple of anything.
        const std::size_t split = c.bytes.size() / 3;
        const std::string head = c.bytes.substr(0, split), tail = c.bytes.substr(split);
        EXPECT_EQ(platform::Crc32(tail, platform::Crc32(head)), c.crc);
        EXPECT_EQ(platform::Adler32(tail, platform::Adler32(head)), c.adler);
    }
}

TEST(PngEncoder, ZlibStreamsInflateBackToTheirBytes) {
    const std::string noise = NoiseBytes(70000);
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t largest;  // the most compressed bytes allowed
    };
    // A stored block costs 5 bytes beyond its data, and the zlib header and Adler-32 trailer cost
    // 6. So 256 incompressible bytes may take 267, and 70000 may take 70016 in two blocks. In the
    // last case, the 300 repeated bytes first occur 32769 bytes back, one past the window, so they
    // cannot be copied from there.
    const Case cases[] = {
        {"empty", "", 8},
        {"one byte", "x", 9},
        {"text", "the rows of a picture, the rows of a picture, the rows of a window", 60},
        {"zeros", std::string(100000, '\0'), 1000},
        {"every byte value", NoiseBytes(256), 256 + 5 + 6},
        // Two stored blocks: more than 65535 bytes that do not compress.
        {"noise", noise, noise.size() + 2 * 5 + 6},
        // The same 32 KiB twice: repeats exactly one window back.
        {"repeated window", noise.substr(0, 32768) + noise.substr(0, 32768), 32768 * 9 / 8 + 200},
        {"repeat beyond the window", noise.substr(0, 32769) + noise.substr(0, 300), 33500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string compressed = platform::ZlibCompress(c.bytes);
        EXPECT_LE(compressed.size(), c.largest);
        // Inflate also checks the Adler-32 trailer and that no whole byte follows the last block.
        const auto inflated = png_test::Inflate(compressed);
        ASSERT_TRUE(inflated.has_value());
        EXPECT_EQ(*inflated, c.bytes);
    }
    // The empty stream is the one zlib itself writes.
    EXPECT_EQ(platform::ZlibCompress(""), std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

TEST(PngEncoder, PicturesReadBackWithTheirPixels) {
    // Expected to need colour type 6, so some of the icon's pixels are not fully opaque.
    Pixels icon = platform::TransparentBuiltInPixels(platform::BuiltInImage::Question, 34, 34,
                                                     platform::kBuiltInMaskArgb);
    struct Case {
        const char* what;
        Pixels pixels;
        int colourType;
    };
    // Colour type 2 (RGB) is expected when every pixel has alpha 0xFF, and 6 (RGBA) otherwise. The
    // 5x3 case keeps the colour bits of pixels whose alpha is zero, such as 1u, so the encoder
    // must leave them as they are.
    const Case cases[] = {
        {"1x1 opaque", PictureOf(1, 1, {0xFF102030u}), 2},
        {"1x1 transparent", PictureOf(1, 1, {0x00000000u}), 6},
        {"3x2 opaque",
         PictureOf(3, 2,
                   {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u}),
         2},
        {"5x3 half transparent",
         PictureOf(5, 3,
                   {1u, 2u, 3u, 0x80FFFFFFu, 0x7F000000u, 0xFE010203u, 0u, 0u, 0u, 0u, 0xFFFFFFFFu,
                    0x01FFFFFFu, 0x02000000u, 0x03808080u, 0xFF00FF00u}),
         6},
        {"window 412x261", png_test::WindowLikePicture(412, 261, false), 2},
        {"fading window 413x261", png_test::WindowLikePicture(413, 261, true), 6},
        {"odd width 7x5", png_test::WindowLikePicture(7, 5, false), 2},
        {"icon 34x34", icon, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const auto file = platform::EncodePng(c.pixels, &problem);
        ASSERT_TRUE(file.has_value()) << problem;
        const auto png = png_test::ReadPng(*file, &problem);
        ASSERT_TRUE(png.has_value()) << problem;
        EXPECT_EQ(png->colourType, c.colourType);
        EXPECT_EQ(png->pixels.width, c.pixels.width);
        EXPECT_EQ(png->pixels.height, c.pixels.height);
        EXPECT_EQ(png->pixels.argb, c.pixels.argb);
    }
}

// The same pixels give the same file, byte for byte, on every system: the sizes and CRCs here
// hold on Linux and on Windows alike.
TEST(PngEncoder, TheSameBytesOnEverySystem) {
    struct Case {
        const char* what;
        Pixels pixels;
        std::size_t size;
        uint32_t crc;
    };
    // Any change in how the encoder filters rows or compresses them alters these sizes and CRCs,
    // even when the pictures still read back correctly.
    const Case cases[] = {
        {"window 412x261", png_test::WindowLikePicture(412, 261, false), 30800, 0xA864ED4Eu},
        {"fading window 413x261", png_test::WindowLikePicture(413, 261, true), 50906, 0x186E4791u},
        {"icon 34x34",
         platform::TransparentBuiltInPixels(platform::BuiltInImage::Question, 34, 34,
                                            platform::kBuiltInMaskArgb),
         393, 0x64FA5070u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = platform::EncodePng(c.pixels, nullptr);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->size(), c.size);
        // The CRC covers the whole file and is computed with the encoder's own Crc32.
        EXPECT_EQ(platform::Crc32(*file), c.crc);
    }
}

TEST(PngEncoder, RefusesPicturesItCannotWrite) {
    Pixels tooWide;
    // One past the largest side the encoder accepts, with a full row of pixels so that only the
    // size is at fault.
    tooWide.width = platform::kMaxPngSide + 1;
    tooWide.height = 1;
    tooWide.argb.assign(static_cast<std::size_t>(tooWide.width), 0xFF000000u);
    struct Case {
        const char* what;
        Pixels pixels;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", Pixels(), "the picture is empty"},
        {"no height", PictureOf(4, 0, {}), "the picture is empty"},
        {"pixels missing", PictureOf(2, 2, {1u, 2u, 3u}),
         "the picture's pixels do not match its size"},
        {"too wide", tooWide, "the picture is too large for a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(platform::EncodePng(c.pixels, &problem).has_value());
        EXPECT_EQ(problem, c.problem);
        // A null problem pointer is allowed, and the picture is still refused.
        EXPECT_FALSE(platform::EncodePng(c.pixels, nullptr).has_value());
    }
}
