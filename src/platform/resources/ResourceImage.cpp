#include "platform/resources/ResourceImage.h"

namespace platform {

namespace {

constexpr uint32_t kRtString = 6;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint16_t kPrimaryLanguageMask = 0x03FF;  // sublanguage bits cleared: SUBLANG_NEUTRAL
constexpr uint16_t kLanguageNeutral = 0x0000;
constexpr uint16_t kUsEnglish = 0x0409;

// Bounds-checked little-endian reads of the file.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
    bool Has(uint64_t offset, uint64_t length) const {
        return offset <= m_Bytes.size() && length <= m_Bytes.size() - offset;
    }
    std::optional<uint16_t> U16(uint64_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
    }
    std::optional<uint32_t> U32(uint64_t offset) const {
        if (!Has(offset, 4)) return std::nullopt;
        return Byte(offset) | (Byte(offset + 1) << 8) | (Byte(offset + 2) << 16) |
               (static_cast<uint32_t>(Byte(offset + 3)) << 24);
    }

  private:
    uint32_t Byte(uint64_t offset) const { return static_cast<unsigned char>(m_Bytes[offset]); }
    std::string_view m_Bytes;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// The file offset of a range of relative virtual addresses, when the whole range lies in the
// raw data of one section.
std::optional<uint64_t> RvaToOffset(const std::vector<Section>& sections, uint32_t rva,
                                    uint32_t length) {
    for (const auto& s : sections) {
        if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress + length <= s.rawSize) {
            return uint64_t(s.rawOffset) + (rva - s.virtualAddress);
        }
    }
    return std::nullopt;
}

// One directory of the resource tree: its entries (id or name, offset word).
struct DirectoryEntry {
    uint32_t name;
    uint32_t offset;
};

// Reads the directory at `offset` within the resource area [base, base + size). `budget` is
// the number of entries the area can hold without sharing; directories read more than once
// use it up, and a file that asks for more is refused.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(const Reader& file, uint64_t base,
                                                         uint32_t size, uint32_t offset,
                                                         uint64_t& budget) {
    if (uint64_t(offset) + 16 > size) return std::nullopt;
    const auto named = file.U16(base + offset + 12);
    const auto ids = file.U16(base + offset + 14);
    if (!named || !ids) return std::nullopt;
    const uint64_t count = uint64_t(*named) + *ids;
    if (uint64_t(offset) + 16 + count * 8 > size) return std::nullopt;
    if (count + 2 > budget) return std::nullopt;
    budget -= count + 2;  // a header is as large as two entries
    std::vector<DirectoryEntry> entries;
    entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = base + offset + 16 + i * 8;
        entries.push_back({*file.U32(at), *file.U32(at + 4)});
    }
    return entries;
}

// Splits the data of one RT_STRING resource into its 16 strings.
std::optional<std::vector<std::u16string>> ReadStringBlock(const Reader& file, uint64_t offset,
                                                           uint32_t size) {
    std::vector<std::u16string> strings;
    uint64_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (at + 2 > size) return std::nullopt;
        const uint16_t length = *file.U16(offset + at);
        at += 2;
        if (at + uint64_t(length) * 2 > size) return std::nullopt;
        std::u16string text(length, u'\0');
        for (uint16_t c = 0; c < length; ++c) text[c] = *file.U16(offset + at + 2 * c);
        at += uint64_t(length) * 2;
        strings.push_back(std::move(text));
    }
    return strings;
}

}  // namespace

std::optional<std::u16string> ResourceImage::FindString(uint32_t id, uint16_t language) const {
    const uint32_t blockId = id / 16 + 1;
    if (blockId > 0xFFFF) return std::nullopt;
    const auto it = blocks.find(static_cast<uint16_t>(blockId));
    if (it == blocks.end() || it->second.empty()) return std::nullopt;
    // The language as the platform's loader chooses it: the exact language, its primary
    // language with the neutral sublanguage, the neutral language, US English, and only then
    // the first language stored.
    const auto primaryNeutral = static_cast<uint16_t>(language & kPrimaryLanguageMask);
    for (const uint16_t wanted : {language, primaryNeutral, kLanguageNeutral, kUsEnglish}) {
        for (const auto& block : it->second) {
            if (block.language == wanted) return block.strings[id % 16];
        }
    }
    return it->second.front().strings[id % 16];
}

std::optional<ResourceImage> ParseResourceImage(std::string_view bytes) {
    const Reader file(bytes);
    if (!file.Has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
    const uint32_t peOffset = *file.U32(0x3C);
    if (!file.Has(peOffset, 24) || bytes.substr(peOffset, 4) != std::string_view("PE\0\0", 4)) {
        return std::nullopt;
    }
    const uint16_t sectionCount = *file.U16(peOffset + 6);
    const uint16_t optionalSize = *file.U16(peOffset + 20);
    const uint64_t optional = uint64_t(peOffset) + 24;
    if (!file.Has(optional, optionalSize)) return std::nullopt;

    const auto magic = file.U16(optional);
    if (!magic) return std::nullopt;
    uint64_t countAt = 0;
    if (*magic == 0x10B) {
        countAt = 92;  // PE32
    } else if (*magic == 0x20B) {
        countAt = 108;  // PE32+
    } else {
        return std::nullopt;
    }
    if (countAt + 4 > optionalSize) return std::nullopt;
    const uint32_t directoryCount = *file.U32(optional + countAt);
    const uint64_t directories = optional + countAt + 4;
    if (uint64_t(directoryCount) * 8 > optionalSize - countAt - 4) return std::nullopt;

    std::vector<Section> sections;
    const uint64_t sectionTable = optional + optionalSize;
    if (!file.Has(sectionTable, uint64_t(sectionCount) * 40)) return std::nullopt;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = sectionTable + uint64_t(i) * 40;
        const Section s{*file.U32(at + 12), *file.U32(at + 16), *file.U32(at + 20)};
        if (!file.Has(s.rawOffset, s.rawSize)) return std::nullopt;
        sections.push_back(s);
    }

    ResourceImage image;
    if (directoryCount <= kResourceDirectoryIndex) return image;  // no resources
    const uint32_t resourceRva = *file.U32(directories + kResourceDirectoryIndex * 8);
    const uint32_t resourceSize = *file.U32(directories + kResourceDirectoryIndex * 8 + 4);
    if (resourceRva == 0 && resourceSize == 0) return image;
    const auto base = RvaToOffset(sections, resourceRva, resourceSize);
    if (!base) return std::nullopt;

    uint64_t budget = resourceSize / 8;
    // The tree has three levels: type, name (block id) and language. Only the RT_STRING branch
    // is walked, and each level must be of its kind, so a looping tree cannot be followed.
    const auto types = ReadDirectory(file, *base, resourceSize, 0, budget);
    if (!types) return std::nullopt;
    // Entries of a well-formed file do not share their data, so the data entries fit in the
    // resource area and their data in the file; a file whose entries point at shared data
    // many times over is refused before it costs more than its size.
    uint64_t dataEntries = 0;
    uint64_t dataBytes = 0;
    for (const auto& type : *types) {
        if (type.name != kRtString) continue;
        if ((type.offset & kHighBit) == 0) return std::nullopt;
        const auto names =
            ReadDirectory(file, *base, resourceSize, type.offset & ~kHighBit, budget);
        if (!names) return std::nullopt;
        for (const auto& name : *names) {
            if ((name.name & kHighBit) != 0 || name.name == 0 || name.name > 0xFFFF) {
                return std::nullopt;  // string blocks have ids 1 to 4096
            }
            if ((name.offset & kHighBit) == 0) return std::nullopt;
            const auto languages =
                ReadDirectory(file, *base, resourceSize, name.offset & ~kHighBit, budget);
            if (!languages) return std::nullopt;
            for (const auto& language : *languages) {
                if ((language.offset & kHighBit) != 0 || (language.name & kHighBit) != 0 ||
                    language.name > 0xFFFF) {
                    return std::nullopt;
                }
                if (uint64_t(language.offset) + 16 > resourceSize) return std::nullopt;
                const uint32_t dataRva = *file.U32(*base + language.offset);
                const uint32_t dataSize = *file.U32(*base + language.offset + 4);
                dataEntries += 1;
                dataBytes += dataSize;
                if (dataEntries * 16 > resourceSize || dataBytes > bytes.size()) {
                    return std::nullopt;
                }
                const auto data = RvaToOffset(sections, dataRva, dataSize);
                if (!data) return std::nullopt;
                auto strings = ReadStringBlock(file, *data, dataSize);
                if (!strings) return std::nullopt;
                image.blocks[static_cast<uint16_t>(name.name)].push_back(
                    {static_cast<uint16_t>(language.name), std::move(*strings)});
            }
        }
    }
    return image;
}

}  // namespace platform
