/*
 * Holds the tests' own decoders. Inflate undoes a zlib stream built from stored and fixed-Huffman
 * deflate blocks. ReadPng walks a PNG file's chunks, inflates the joined IDAT data and undoes the
 * row filters to get ARGB pixels. BitReader serves Inflate: it reads bits lowest first within each
 * byte and remembers when a read ran past the end. WindowLikePicture draws a repeatable picture of
 * a framed box with text-like noise, a gradient bar and a button, and can fade the right half.
 */
#include "PngTestSupport.h"

#include <cstdlib>
#include <vector>

#include "platform/forms/PngEncoder.h"

namespace png_test {

namespace {

class BitReader {
  public:
    explicit BitReader(std::string_view data) : m_Data(data) {}
    // A read past the end moves the position to one bit beyond the data. That lets Over tell a
    // read that ran out from one that ended exactly on the last bit.
    bool Over() const { return m_Bit > m_Data.size() * 8; }
    // `count` bits, lowest first.
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_Bit) {
            if (m_Bit / 8 >= m_Data.size()) {
                m_Bit = m_Data.size() * 8 + 1;
                return 0;
            }
            const auto byte = static_cast<unsigned char>(m_Data[m_Bit / 8]);
            value |= static_cast<uint32_t>((byte >> (m_Bit % 8)) & 1u) << i;
        }
        return value;
    }
    // A Huffman code of `count` more bits appended to `code`, highest bit first.
    uint32_t More(uint32_t code, int count) {
        // Huffman codes are packed highest bit first, the reverse of other fields, so each bit is
        // shifted in from the right: reading 1, 0, 1 onto code 0 gives 0b101.
        for (int i = 0; i < count; ++i) code = (code << 1) | Bits(1);
        return code;
    }
    // Rounds up to a byte boundary: bit 13 becomes 16, and bit 16 stays.
    void Align() { m_Bit = (m_Bit + 7) / 8 * 8; }
    std::size_t Byte() const { return m_Bit / 8; }
    void Skip(std::size_t bytes) { m_Bit += bytes * 8; }

  private:
    std::string_view m_Data;
    std::size_t m_Bit = 0;
};

// Deflate's base lengths and extra-bit counts for length symbols 257 to 285, indexed by the symbol
// minus 257. Symbol 266 has base 13 plus one extra bit, so it means 13 or 14.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base distances and extra-bit counts for distance codes 0 to 29. Code 4 has base 5 plus one extra
// bit, so it means 5 or 6.
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A literal/length symbol in the fixed Huffman code.
int FixedSymbol(BitReader& in) {
    // Seven-bit codes up to 0x17 are symbols 256 to 279. Eight-bit codes 0x30 to 0xBF are literals
    // 0 to 143, and 0xC0 to 0xC7 are symbols 280 to 287. Anything else takes a ninth bit, with
    // 0x190 to 0x1FF giving literals 144 to 255. For example, the bits 00110001 give 0x31, which
    // is literal 1.
    uint32_t code = in.More(0, 7);
    if (code <= 0x17u) return 256 + static_cast<int>(code);
    code = in.More(code, 1);
    if (code >= 0x30u && code <= 0xBFu) return static_cast<int>(code - 0x30u);
    if (code >= 0xC0u && code <= 0xC7u) return 280 + static_cast<int>(code - 0xC0u);
    code = in.More(code, 1);
    return 144 + static_cast<int>(code - 0x190u);
}

// Reads four bytes at `at` without a bounds check. Callers check the length first: Inflate needs
// at least 6 bytes, and ReadPng checks chunk sizes and the 13-byte header.
uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Returns whichever of left, up and upper-left is nearest to left + up - upper-left, preferring
// left and then up on ties. With 10, 20 and 15 the estimate is 15, so upper-left wins.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::optional<std::string> Inflate(std::string_view zlib) {
    if (zlib.size() < 6) return std::nullopt;
    const auto cmf = static_cast<unsigned char>(zlib[0]);
    const auto flg = static_cast<unsigned char>(zlib[1]);
    // Requires method 8 (deflate), a header whose two bytes, read as a big-endian number, divide
    // by 31, and no preset dictionary.
    if ((cmf & 0x0Fu) != 8 || (cmf * 256u + flg) % 31u != 0 || (flg & 0x20u) != 0)
        return std::nullopt;
    const std::string_view deflate = zlib.substr(2, zlib.size() - 6);
    BitReader in(deflate);
    std::string out;
    bool last = false;
    while (!last) {
        // Each block starts with a last-block bit and a two-bit type. Only stored (0) and
        // fixed-Huffman (1) blocks are read, so any other block type makes the stream fail.
        last = in.Bits(1) == 1;
        const uint32_t type = in.Bits(2);
        if (type == 0) {
            in.Align();
            const std::size_t at = in.Byte();
            if (at + 4 > deflate.size()) return std::nullopt;
            const auto byte = [&](std::size_t i) {
                return static_cast<uint32_t>(static_cast<unsigned char>(deflate[at + i]));
            };
            // LEN and its one's complement NLEN are little-endian, so a length of 5 must come with
            // 0xFFFA.
            const uint32_t length = byte(0) | (byte(1) << 8);
            const uint32_t inverse = byte(2) | (byte(3) << 8);
            if ((length ^ 0xFFFFu) != inverse || at + 4 + length > deflate.size())
                return std::nullopt;
            out.append(deflate.substr(at + 4, length));
            in.Skip(4 + length);
        } else if (type == 1) {
            for (;;) {
                const int symbol = FixedSymbol(in);
                // Symbols 286 and 287 exist in the fixed code but are not valid, so they are
                // refused.
                if (in.Over() || symbol > 285) return std::nullopt;
                if (symbol < 256) {
                    out.push_back(static_cast<char>(symbol));
                    continue;
                }
                if (symbol == 256) break;
                const int l = symbol - 257;
                const int length = kLengthBase[l] + static_cast<int>(in.Bits(kLengthExtra[l]));
                // Fixed distance codes are plain five-bit codes read highest bit first, and codes
                // 30 and 31 are not valid.
                const auto d = static_cast<int>(in.More(0, 5));
                if (d > 29) return std::nullopt;
                const auto distance = static_cast<std::size_t>(
                    kDistanceBase[d] + static_cast<int>(in.Bits(kDistanceExtra[d])));
                if (in.Over() || distance > out.size() || distance > 32768) return std::nullopt;
                // Copies one byte at a time so an overlapping copy works: distance 1 with length 5
                // repeats the last byte five times.
                for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
            }
        } else {
            return std::nullopt;
        }
        if (in.Over()) return std::nullopt;
    }
    in.Align();
    // The rest of the last block's byte is padding. A whole byte left before the trailer fails the
    // stream.
    if (in.Byte() != deflate.size()) return std::nullopt;  // bytes after the last block
    if (BigEndian(zlib, zlib.size() - 4) != platform::Adler32(out)) return std::nullopt;
    return out;
}

std::optional<Png> ReadPng(std::string_view file, std::string* problem) {
    const auto fail = [problem](const std::string& reason) -> std::optional<Png> {
        if (problem) *problem = reason;
        return std::nullopt;
    };
    if (file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return fail("signature");
    std::size_t at = 8;
    std::string header, data;
    bool ended = false;
    while (!ended) {
        // Each chunk is a four-byte length, a four-byte type, the body and a four-byte CRC over
        // the type and body: 12 bytes plus the length.
        if (at + 12 > file.size()) return fail("a chunk is cut off");
        const uint32_t length = BigEndian(file, at);
        if (at + 12 + length > file.size()) return fail("a chunk is cut off");
        const std::string_view type = file.substr(at + 4, 4);
        const std::string_view body = file.substr(at + 8, length);
        if (BigEndian(file, at + 8 + length) != platform::Crc32(file.substr(at + 4, 4 + length)))
            return fail("the CRC of " + std::string(type));
        // Chunks other than IHDR, IDAT and IEND have their CRC checked and are otherwise skipped.
        // IDAT bodies are joined in order.
        if (header.empty() && type != "IHDR") return fail("IHDR is not first");
        if (type == "IHDR")
            header = body;
        else if (type == "IDAT")
            data += body;
        else if (type == "IEND")
            ended = true;
        at += 12 + length;
    }
    if (at != file.size()) return fail("bytes after IEND");
    if (header.size() != 13) return fail("IHDR's length");
    Png png;
    const auto width = static_cast<int>(BigEndian(header, 0));
    const auto height = static_cast<int>(BigEndian(header, 4));
    // IHDR holds the width and height big-endian, then the bit depth, colour type, compression,
    // filter and interlace bytes.
    png.colourType = header[9];
    if (header[8] != 8 || (png.colourType != 2 && png.colourType != 6) || header[10] != 0 ||
        header[11] != 0 || header[12] != 0)
        return fail("not 8-bit truecolour without interlacing");
    const std::optional<std::string> rows = Inflate(data);
    if (!rows) return fail("the image data does not inflate");
    const std::size_t channels = png.colourType == 6 ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    // Each row is one filter byte followed by its samples, so a 3-by-2 RGB picture inflates to (9
    // + 1) * 2 = 20 bytes.
    if (rows->size() != (rowBytes + 1) * static_cast<std::size_t>(height))
        return fail("the image data's length");
    png.pixels = platform::Pixels::Filled(width, height, 0);
    // The row above the first is taken as zeros. The two buffers swap after each row instead of
    // being copied.
    std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * (rowBytes + 1);
        const int filter = static_cast<unsigned char>((*rows)[start]);
        if (filter > 4) return fail("filter type");
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int raw = static_cast<unsigned char>((*rows)[start + 1 + i]);
            // Left and upper-left are the same channel one pixel back, and are zero in the first
            // pixel. Sums wrap modulo 256 when stored, so raw 5 after a left value of 0xFE gives 3
            // under filter 1.
            const int left = i >= channels ? current[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= channels ? previous[i - channels] : 0;
            // Predictors for filter types 0 to 4: none, left, up, the floor of the average of left
            // and up, and Paeth.
            const int predictor[5] = {0, left, up, (left + up) / 2, Paeth(left, up, upLeft)};
            current[i] = static_cast<unsigned char>(raw + predictor[filter]);
        }
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &current[static_cast<std::size_t>(x) * channels];
            const uint32_t alpha = channels == 4 ? p[3] : 0xFFu;
            png.pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)] =
                (alpha << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        previous.swap(current);
    }
    return png;
}

platform::Pixels WindowLikePicture(int width, int height, bool alpha) {
    // Starts light grey and fully opaque. `set` ignores points outside the picture, so small sizes
    // such as 7x5 or 1x9 draw only what fits.
    platform::Pixels pixels = platform::Pixels::Filled(width, height, 0xFFF0F0F0u);
    const auto set = [&](int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)] = argb;
    };
    // The box and its text.
    uint32_t random = 2463534242u;
    // The xorshift state runs on across all rows, so the ink pattern depends only on the picture's
    // size.
    for (int y = 8; y < height * 2 / 3; ++y) {
        for (int x = 8; x < width - 8; ++x) {
            const bool frame = y == 8 || y == height * 2 / 3 - 1 || x == 8 || x == width - 9;
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            // Ink falls in bands of 9 rows out of every 14, inside the margins, where the state
            // divides by 3. The low five bits of the state vary its shade.
            const bool ink = (y - 12) % 14 < 9 && x > 12 && x < width - 40 && random % 3 == 0;
            set(x, y, frame ? 0xFF000000u : ink ? 0xFF202020u + (random & 0x1Fu) : 0xFFFFFFFFu);
        }
    }
    // The gradient bar and the button.
    for (int y = height * 2 / 3 + 6; y < height * 2 / 3 + 16; ++y) {
        // Blue rises from left to right, and the divisor is never smaller than 2.
        for (int x = 8; x < width - 8; ++x)
            set(x, y, 0xFF000000u | static_cast<uint32_t>((x * 255) / (width > 1 ? width : 2)));
    }
    for (int y = height - 30; y < height - 8; ++y) {
        for (int x = width - 90; x < width - 8; ++x) set(x, y, 0xFFC00000u);
    }
    // With alpha, the corner pixel also becomes fully transparent black. A picture 1 pixel wide
    // fades from column 0 with alpha 255, so the corner pixel still gives it a non-opaque pixel.
    if (alpha) {
        for (int y = 0; y < height; ++y) {
            for (int x = width / 2; x < width; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x);
                // Alpha falls across the right half from 255 at its first column. For width 413
                // the last column gets 255 - 206 * 255 / 413 = 128.
                const auto fade = static_cast<uint32_t>(255 - (x - width / 2) * 255 / width);
                pixels.argb[at] = (pixels.argb[at] & 0x00FFFFFFu) | (fade << 24);
            }
        }
        set(0, 0, 0);
    }
    return pixels;
}

}  // namespace png_test
