// Feeds arbitrary bytes to the .reg parser. What it accepts must apply to a tree, export, and
// read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::ParseRegText(bytes);
    if (!parsed.text) return 0;
    platform::RegTree tree;
    tree.Apply(*parsed.text);
    const std::string text = tree.Export({});
    const auto again = platform::ParseRegText(text);
    if (!again.text) std::abort();  // an export must always read back
    platform::RegTree second;
    second.Apply(*again.text);
    if (second.Export({}) != text) std::abort();
    return 0;
}
