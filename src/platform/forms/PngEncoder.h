#pragma once

// PNG files from pixels without a compression library: the same pixels give the same bytes on
// every system (the toolkits' pictures of windows, FormImage.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/Pixels.h"

namespace platform {

// The largest width or height that EncodePng takes.
inline constexpr int kMaxPngSide = 32767;

// The bytes of a PNG file of the picture: 8 bits a channel, truecolour (colour type 2) when
// every pixel is opaque, truecolour with alpha (colour type 6) otherwise, not interlaced, with
// the chunks IHDR, one IDAT and IEND. Each row is filtered with the PNG filter whose bytes have
// the smallest sum of magnitudes (the usual heuristic); the rows are compressed by
// ZlibCompress. std::nullopt with the reason in *problem (may be null) for a picture that is
// empty, whose argb does not hold width * height pixels, or with a side over kMaxPngSide.
std::optional<std::string> EncodePng(const Pixels& pixels, std::string* problem);

// CRC-32 of the bytes as PNG chunks and zip files use it (reflected polynomial 0xEDB88320,
// initial and final value inverted), continuing `crc` (0 to start): Crc32(b, Crc32(a)) is the
// CRC of a followed by b.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

// Adler-32 of the bytes, the checksum of a zlib stream, continuing `adler` (1 to start).
uint32_t Adler32(std::string_view bytes, uint32_t adler = 1);

// A zlib stream (RFC 1950) of the bytes compressed with deflate (RFC 1951): repeats found
// through hash chains in a 32 KiB window (lazy by one byte), coded in one block with the fixed
// Huffman codes; stored blocks instead when those come out smaller (data that does not
// compress). The result depends on the bytes only.
std::string ZlibCompress(std::string_view bytes);

}  // namespace platform
