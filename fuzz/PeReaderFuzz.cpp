// Feeds arbitrary bytes to the resource library reader: it must refuse or read them without
// touching memory outside the input, and end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/resources/ResourceImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto image = platform::ParseResourceImage(bytes)) {
        for (const auto& [block, languages] : image->blocks) {
            const uint32_t first = (uint32_t(block) - 1) * 16;
            for (uint32_t id = first; id < first + 16; ++id) (void)image->FindString(id, 0x409);
        }
    }
    return 0;
}
