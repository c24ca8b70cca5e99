#include "platform/forms/PngEncoder.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// The CRC-32 of every byte value, computed once.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Bits in the order deflate packs them: from the lowest bit of each byte up.
class BitWriter {
  public:
    explicit BitWriter(std::string& out) : m_Out(out) {}
    // The lowest `count` bits of `value`, lowest first (extra bits, block headers).
    void Put(uint32_t value, int count) {
        m_Bits |= static_cast<uint64_t>(value) << m_Count;
        m_Count += count;
        while (m_Count >= 8) {
            m_Out.push_back(static_cast<char>(m_Bits & 0xFFu));
            m_Bits >>= 8;
            m_Count -= 8;
        }
    }
    // A Huffman code of `length` bits, its highest bit first.
    void PutCode(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Put(reversed, length);
    }
    // Pads the last byte with zero bits.
    void Flush() {
        if (m_Count > 0) Put(0, 8 - m_Count);
    }

  private:
    std::string& m_Out;
    uint64_t m_Bits = 0;
    int m_Count = 0;
};

// The fixed Huffman code of a literal/length symbol (0 .. 287).
void PutLiteralCode(BitWriter& bits, int symbol) {
    const auto s = static_cast<uint32_t>(symbol);
    if (symbol < 144) {
        bits.PutCode(0x30u + s, 8);
    } else if (symbol < 256) {
        bits.PutCode(0x190u + (s - 144u), 9);
    } else if (symbol < 280) {
        bits.PutCode(s - 256u, 7);
    } else {
        bits.PutCode(0xC0u + (s - 280u), 8);
    }
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kWindow = 32768;
// How many earlier places with the same first three bytes are tried for a match.
constexpr int kMaxChain = 64;
constexpr int kHashBits = 15;
// A match this long ends the search, and one this long is taken without looking one byte on:
// long matches gain little from more searching.
constexpr int kNiceMatch = 128;
constexpr int kLazyBelow = 32;

void PutMatch(BitWriter& bits, int length, int distance) {
    int code = 28;
    while (kLengthBase[code] > length) --code;
    PutLiteralCode(bits, 257 + code);
    bits.Put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    bits.PutCode(static_cast<uint32_t>(d), 5);
    bits.Put(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// Finds the longest earlier repeat of the bytes at each place: the places with the same first
// three bytes are chained, newest first.
class MatchFinder {
  public:
    explicit MatchFinder(std::string_view data)
        : m_Data(data), m_Head(std::size_t{1} << kHashBits, -1), m_Previous(kWindow, -1) {}

    // Enters the place `at` (needs three bytes from it) into its chain.
    void Insert(int at) {
        if (at + kMinMatch > Size()) return;
        const std::size_t h = Hash(at);
        m_Previous[static_cast<std::size_t>(at % kWindow)] = m_Head[h];
        m_Head[h] = at;
    }

    // The longest match for the bytes at `at` among the places inserted before it (call
    // before inserting `at`): its length (0 when shorter than three bytes) and distance.
    std::pair<int, int> Longest(int at) const {
        int bestLength = 0, bestDistance = 0;
        if (at + kMinMatch > Size()) return {0, 0};
        const int limit = std::min(kMaxMatch, Size() - at);
        int candidate = m_Head[Hash(at)];
        for (int tries = 0; candidate >= 0 && tries < kMaxChain; ++tries) {
            if (at - candidate > kWindow) break;
            // A candidate that differs at the byte after the best match so far cannot beat it.
            if (bestLength == 0 || Byte(candidate + bestLength) == Byte(at + bestLength)) {
                int length = 0;
                while (length < limit && Byte(candidate + length) == Byte(at + length)) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - candidate;
                    if (length >= std::min(limit, kNiceMatch)) break;
                }
            }
            const int next = m_Previous[static_cast<std::size_t>(candidate % kWindow)];
            if (next >= candidate) break;  // the slot was reused by a newer place
            candidate = next;
        }
        if (bestLength < kMinMatch) return {0, 0};
        return {bestLength, bestDistance};
    }

  private:
    int Size() const { return static_cast<int>(m_Data.size()); }
    unsigned Byte(int at) const {
        return static_cast<unsigned char>(m_Data[static_cast<std::size_t>(at)]);
    }
    std::size_t Hash(int at) const {
        const uint32_t v = (Byte(at) << 16) | (Byte(at + 1) << 8) | Byte(at + 2);
        return static_cast<std::size_t>((v * 2654435761u) >> (32 - kHashBits));
    }

    std::string_view m_Data;
    std::vector<int> m_Head;
    std::vector<int> m_Previous;
};

// The bytes as one deflate block with the fixed Huffman codes.
std::string DeflateFixed(std::string_view data) {
    std::string out;
    out.reserve(data.size() / 4 + 16);
    BitWriter bits(out);
    bits.Put(1, 1);  // the last block
    bits.Put(1, 2);  // fixed Huffman codes
    MatchFinder finder(data);
    const int size = static_cast<int>(data.size());
    int at = 0;
    while (at < size) {
        auto [length, distance] = finder.Longest(at);
        finder.Insert(at);
        if (length > 0 && length < kLazyBelow && at + 1 < size) {
            // Lazy matching: a longer match one byte on wins over this one.
            const auto next = finder.Longest(at + 1);
            if (next.first > length) {
                PutLiteralCode(bits,
                               static_cast<unsigned char>(data[static_cast<std::size_t>(at)]));
                ++at;
                continue;
            }
        }
        if (length == 0) {
            PutLiteralCode(bits, static_cast<unsigned char>(data[static_cast<std::size_t>(at)]));
            ++at;
            continue;
        }
        PutMatch(bits, length, distance);
        for (int i = 1; i < length; ++i) finder.Insert(at + i);
        at += length;
    }
    PutLiteralCode(bits, 256);  // the end of the block
    bits.Flush();
    return out;
}

// The bytes in stored blocks of at most 65535 bytes.
std::string DeflateStored(std::string_view data) {
    std::string out;
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + length == data.size();
        out.push_back(last ? '\x01' : '\x00');
        out.push_back(static_cast<char>(length & 0xFFu));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFFu));
        out.push_back(static_cast<char>((~length >> 8) & 0xFFu));
        out.append(data.substr(at, length));
        at += length;
    } while (at < data.size());
    return out;
}

void AppendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

void AppendChunk(std::string& png, const char* type, std::string_view data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.append(type, 4);
    png.append(data);
    AppendBigEndian(png, Crc32(std::string_view(png).substr(start)));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The rows of the picture as PNG scanlines: each a filter type byte and the filtered bytes,
// with the filter (None, Sub, Up, Average, Paeth) whose bytes, read as signed, have the
// smallest sum of magnitudes; the first such filter on a tie.
std::string FilteredRows(const Pixels& pixels, bool alpha) {
    const int channels = alpha ? 4 : 3;
    const auto rowBytes =
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(channels);
    std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes);
    std::array<std::vector<unsigned char>, 5> candidates;
    for (auto& c : candidates) c.resize(rowBytes);
    std::string out;
    out.reserve((rowBytes + 1) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        std::size_t at = 0;
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.At(x, y);
            current[at++] = static_cast<unsigned char>(p >> 16);
            current[at++] = static_cast<unsigned char>(p >> 8);
            current[at++] = static_cast<unsigned char>(p);
            if (alpha) current[at++] = static_cast<unsigned char>(p >> 24);
        }
        const auto bpp = static_cast<std::size_t>(channels);
        std::array<uint64_t, 5> sums{};
        const auto put = [&](std::size_t f, std::size_t i, int value) {
            const auto byte = static_cast<unsigned char>(value);
            candidates[f][i] = byte;
            sums[f] += static_cast<uint64_t>(byte < 128 ? byte : 256 - byte);
        };
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int raw = current[i];
            const int left = i >= bpp ? current[i - bpp] : 0;
            const int up = previous[i];
            const int upLeft = i >= bpp ? previous[i - bpp] : 0;
            put(0, i, raw);
            put(1, i, raw - left);
            put(2, i, raw - up);
            put(3, i, raw - (left + up) / 2);
            put(4, i, raw - Paeth(left, up, upLeft));
        }
        std::size_t best = 0;
        for (std::size_t f = 1; f < sums.size(); ++f)
            if (sums[f] < sums[best]) best = f;
        out.push_back(static_cast<char>(best));
        out.append(reinterpret_cast<const char*>(candidates[best].data()), rowBytes);
        previous.swap(current);
    }
    return out;
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
    const auto& table = CrcTable();
    uint32_t c = ~crc;
    for (char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFFu] ^ (c >> 8);
    return ~c;
}

uint32_t Adler32(std::string_view bytes, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    // 5552 bytes is the most that can be summed before the sums could pass 2^32.
    constexpr std::size_t kRun = 5552;
    uint32_t a = adler & 0xFFFFu, b = adler >> 16;
    for (std::size_t at = 0; at < bytes.size(); at += kRun) {
        const std::size_t end = std::min(bytes.size(), at + kRun);
        for (std::size_t i = at; i < end; ++i) {
            a += static_cast<unsigned char>(bytes[i]);
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

std::string ZlibCompress(std::string_view bytes) {
    std::string fixed = DeflateFixed(bytes);
    const std::size_t storedSize = bytes.size() + 5 * (bytes.size() / 65535 + 1);
    std::string out = "\x78\x9C";  // deflate with a 32 KiB window, no dictionary
    out += fixed.size() <= storedSize ? fixed : DeflateStored(bytes);
    AppendBigEndian(out, Adler32(bytes));
    return out;
}

std::optional<std::string> EncodePng(const Pixels& pixels, std::string* problem) {
    const auto fail = [problem](const char* reason) -> std::optional<std::string> {
        if (problem) *problem = reason;
        return std::nullopt;
    };
    if (pixels.Empty()) return fail("the picture is empty");
    if (pixels.width > kMaxPngSide || pixels.height > kMaxPngSide)
        return fail("the picture is too large for a PNG file");
    if (pixels.argb.size() !=
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        return fail("the picture's pixels do not match its size");

    bool alpha = false;
    for (uint32_t p : pixels.argb) alpha = alpha || (p >> 24) != 0xFFu;

    std::string header;
    AppendBigEndian(header, static_cast<uint32_t>(pixels.width));
    AppendBigEndian(header, static_cast<uint32_t>(pixels.height));
    header.push_back('\x08');                   // bits a channel
    header.push_back(alpha ? '\x06' : '\x02');  // truecolour with or without alpha
    header.append(3, '\0');                     // deflate, adaptive filters, no interlacing

    std::string png = "\x89PNG\r\n\x1a\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", ZlibCompress(FilteredRows(pixels, alpha)));
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace platform
