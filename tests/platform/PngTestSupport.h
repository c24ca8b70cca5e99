#pragma once

// Pictures and a small PNG reader for the tests of the PNG encoder, on every system. The reader
// takes what EncodePng writes (8-bit truecolour with or without alpha, not interlaced, deflate
// with stored and fixed-Huffman blocks) and checks every CRC and the Adler-32 on the way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/Pixels.h"

namespace png_test {

// The bytes of a zlib stream of stored and fixed-Huffman blocks; std::nullopt for a damaged
// stream, a wrong Adler-32 or a block with dynamic codes.
std::optional<std::string> Inflate(std::string_view zlib);

struct Png {
    int colourType = -1;
    platform::Pixels pixels;  // opaque pixels for colour type 2
};

// The picture of a PNG file; std::nullopt with the reason in *problem otherwise.
std::optional<Png> ReadPng(std::string_view file, std::string* problem);

// A picture like a window's: a grey face, a white box with a black frame holding lines of
// "text" (pseudo-random dark pixels), a blue gradient bar and a red button. With `alpha`, the
// right half fades out (alpha from 255 down across it) and a corner is fully transparent.
platform::Pixels WindowLikePicture(int width, int height, bool alpha);

}  // namespace png_test
