#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The string tables of a Windows PE image (PE32 or PE32+), read from the file's bytes.
namespace platform {

// One string-table block (RT_STRING resource): strings 16 * (id - 1) to 16 * id - 1, each
// in UTF-16LE; one entry per language present.
struct StringBlock {
    uint16_t language = 0;
    std::vector<std::u16string> strings;  // always 16
};

struct ResourceImage {
    std::map<uint16_t, std::vector<StringBlock>> blocks;  // by block id, languages in file order

    // String number id in the given language, else its primary language with the neutral
    // sublanguage, else language-neutral, else US English (0x0409), else the first language
    // present; std::nullopt when its block is missing. An empty string is an empty text.
    std::optional<std::u16string> FindString(uint32_t id, uint16_t language) const;
};

// Reads the image; std::nullopt when any header, table, offset or length does not lie within
// the file or is not what the format allows. Never reads outside the bytes it is given.
std::optional<ResourceImage> ParseResourceImage(std::string_view bytes);

}  // namespace platform
