/*
 * Gives a test registry store of its own on Windows by remapping three predefined hives onto keys
 * below a per-sandbox key in the real HKEY_CURRENT_USER. The constructor creates that key and its
 * hive keys and redirects each hive, and the destructor undoes the redirection and deletes the
 * tree. Text() exports the redirected hives through the project's registry functions, so it has
 * their format and order. Write() makes the sandbox hold exactly what a registry text describes:
 * it creates and sets what the sections name, then Prune removes everything else. Keys and values
 * are matched by folded (upper-case) names, the way the registry compares them.
 */
#include "RegistrySandbox_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegKey.h"
#include "platform/registry/RegistryText.h"
#include "platform/system/Text.h"

namespace testing_support {

namespace {

// The hives that the sandbox redirects, by the names of their keys in the sandbox.
struct Hive {
    // The predefined handle that RegOverridePredefKey redirects.
    HKEY system;
    // The name of the sandbox key for this hive; it is also the first level of a section path in
    // Text() and Write().
    const char* name;
};
const Hive kHives[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                       {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                       {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"}};

// The common parent of every sandbox, below the real HKEY_CURRENT_USER.
constexpr wchar_t kParent[] = L"Software\\JantrelTests";

std::wstring Wide(std::string_view utf8) {
    const std::u16string units = platform::Utf8ToUtf16(utf8);
    // wchar_t is 16 bits on Windows, so each UTF-16 unit copies across unchanged.
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view wide) {
    return platform::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// A name folded as the registry compares names: each character by its upper case.
std::wstring Folded(std::string_view utf8) {
    const std::wstring wide = Wide(utf8);
    std::wstring upper(wide.size(), L'\0');
    if (!wide.empty()) {
        // The output buffer has the input's length, and LCMapStringEx is not called for an empty
        // name, which stays empty.
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                      static_cast<int>(wide.size()), upper.data(), static_cast<int>(upper.size()),
                      nullptr, nullptr, 0);
    }
    return upper;
}

// The export of a key and everything below it, through the registry functions of this
// project, so that the order is theirs.
void ExportKey(const platform::RegKey& key, const std::string& path, bool writeSection,
               std::string& out) {
    const auto values = key.Values();
    if (!values) {
        ADD_FAILURE() << "the sandbox's key " << path << " cannot be read";
        return;
    }
    // A hive's own key gets a section only when the caller asks for one; every subkey always gets
    // one, even without values.
    if (writeSection) {
        out += platform::FormatSectionHeader(path);
        for (const auto& value : *values) {
            const std::string& data = value.value.data;
            const uint32_t type = value.value.type;
            // Registry data keeps text types in UTF-8, while the export's value lines expect
            // UTF-16 bytes.
            out += platform::FormatValueLine(
                value.name,
                {type, platform::IsTextType(type) ? platform::Utf8ToUtf16Bytes(data) : data});
        }
        out += "\n";
    }
    for (const auto& name : key.SubkeyNames().value_or(std::vector<std::string>{})) {
        const platform::RegKey subkey = platform::RegKey::Open(key.Handle(), name);
        ExportKey(subkey, path + "\\" + name, true, out);
    }
}

// Deletes what the registry holds below key and the text does not: keys that no section of the
// text names or lies below, and values that the sections of their key do not set.
void Prune(HKEY key, const std::wstring& foldedPath, const std::set<std::wstring>& keys,
           const std::set<std::wstring>& values) {
    // Names are collected before anything is deleted, because deleting during enumeration by index
    // would shift the indices and skip entries.
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        // 256 holds any key name, since the registry limits key names to 255 characters.
        wchar_t name[256];
        DWORD length = 256;
        // Any result other than success ends the enumeration, including ERROR_NO_MORE_ITEMS.
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        subkeys.emplace_back(name, length);
    }
    for (const auto& subkey : subkeys) {
        const std::wstring path = foldedPath + L"\\" + Folded(Narrow(subkey));
        if (keys.count(path) == 0) {
            RegDeleteTreeW(key, subkey.c_str());  // the key with everything below it
            continue;
        }
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, subkey.c_str(), 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS) {
            Prune(child, path, keys, values);
            RegCloseKey(child);
        }
    }
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        // 16384 holds any value name, since the registry limits value names to 16383 characters.
        std::wstring name(16384, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name.data(), length);
    }
    for (const auto& name : names) {
        if (values.count(foldedPath + L"\n" + Folded(Narrow(name))) == 0) {
            RegDeleteValueW(key, name.c_str());
        }
    }
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
    // Counts the sandboxes of this process; together with the process id it gives each sandbox its
    // own key, e.g. Software\JantrelTests\4242-3 for the third sandbox in process 4242.
    static int sandboxes = 0;
    const std::wstring location = std::wstring(kParent) + L"\\" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++sandboxes);
    m_Location = Narrow(location);
    HKEY root = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, location.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &root, nullptr);
    if (rc != ERROR_SUCCESS) {
        ADD_FAILURE() << "the registry sandbox HKEY_CURRENT_USER\\" << m_Location
                      << " cannot be created: error " << rc;
        return;
    }
    m_Root = root;
    for (size_t i = 0; i < std::size(kHives); ++i) {
        HKEY hive = nullptr;
        rc = RegCreateKeyExW(root, Wide(kHives[i].name).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hive, nullptr);
        // From here on, the process's calls on this hive land in the sandbox key.
        if (rc == ERROR_SUCCESS) rc = RegOverridePredefKey(kHives[i].system, hive);
        if (rc != ERROR_SUCCESS) {
            ADD_FAILURE() << "the registry sandbox cannot take the place of " << kHives[i].name
                          << ": error " << rc;
        }
        // This is stored even after a failure, so the destructor closes whatever handle was
        // opened.
        m_Hives[i] = hive;
    }
}

RegistrySandbox::~RegistrySandbox() {
    for (size_t i = 0; i < std::size(kHives); ++i) {
        // Passing nullptr restores the real hive. This happens first, so that HKEY_CURRENT_USER
        // below names the real hive that holds the sandbox.
        RegOverridePredefKey(kHives[i].system, nullptr);
        if (m_Hives[i] != nullptr) RegCloseKey(static_cast<HKEY>(m_Hives[i]));
    }
    if (m_Root == nullptr) return;
    RegCloseKey(static_cast<HKEY>(m_Root));
    const std::wstring location = Wide(m_Location);
    // The sandbox's key with everything below it.
    if (const LSTATUS rc = RegDeleteTreeW(HKEY_CURRENT_USER, location.c_str());
        rc != ERROR_SUCCESS) {
        ADD_FAILURE() << "the registry sandbox HKEY_CURRENT_USER\\" << m_Location
                      << " cannot be deleted: error " << rc;
    }
    // The folder of the sandboxes goes too once no other process has one in it.
    RegDeleteKeyW(HKEY_CURRENT_USER, kParent);
}

std::string RegistrySandbox::Text() const {
    std::string out = platform::RegFileHeader();
    for (const Hive& hive : kHives) {
        // HiveKey opens the predefined hive, which is redirected while the sandbox lives, so this
        // reads the sandbox.
        const platform::RegKey key = platform::RegKey::Open(platform::HiveKey(hive.name), "");
        const auto values = key.Values();
        ExportKey(key, hive.name, values && !values->empty(), out);
    }
    return out;
}

bool RegistrySandbox::Untouched() const {
    // True only when no hive's own key has values and no hive has subkeys, since any subkey adds a
    // section.
    return Text() == platform::RegFileHeader();
}

void RegistrySandbox::Write(const std::string& text) const {
    const platform::RegParseResult parsed = platform::ParseRegText(text);
    // Text that cannot be parsed changes nothing in the registry.
    if (!parsed.text) {
        ADD_FAILURE() << "the text for the registry sandbox cannot be parsed: line "
                      << parsed.error.line << ": " << parsed.error.message;
        return;
    }
    // The keys and values that the registry is to hold, folded: every key of a section and
    // each level above it, and each value as "key\nname".
    std::set<std::wstring> keys;
    std::set<std::wstring> values;
    for (const auto& section : parsed.text->sections) {
        const std::vector<std::string> levels = platform::SplitKeyPath(section.path);
        // Starts at one past the last index, meaning no hive matched.
        size_t hive = std::size(kHives);
        for (size_t i = 0; i < std::size(kHives); ++i) {
            if (levels.front() == kHives[i].name) hive = i;
        }
        if (hive == std::size(kHives)) {
            ADD_FAILURE() << "the registry sandbox has no hive " << levels.front();
            continue;
        }
        std::string subkey;
        std::wstring folded = Folded(levels.front());
        std::vector<std::wstring> levelsAbove;
        // For example, HKEY_CURRENT_USER\Software\A gives the subkey "Software\A" and adds
        // HKEY_CURRENT_USER\SOFTWARE and HKEY_CURRENT_USER\SOFTWARE\A to levelsAbove. The hive
        // level itself is never added, because Prune never removes a hive.
        for (size_t i = 1; i < levels.size(); ++i) {
            subkey += (i > 1 ? "\\" : "") + levels[i];
            folded += L"\\" + Folded(levels[i]);
            levelsAbove.push_back(folded);
        }
        const HKEY hiveKey = static_cast<HKEY>(m_Hives[hive]);
        // A deleted key stays out of keys, so Prune also removes it if an earlier section created
        // it.
        if (section.deleteKey) {
            RegDeleteTreeW(hiveKey, Wide(subkey).c_str());
            continue;
        }
        keys.insert(levelsAbove.begin(), levelsAbove.end());
        HKEY key = nullptr;
        if (RegCreateKeyExW(hiveKey, Wide(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            ADD_FAILURE() << "the registry sandbox cannot create " << section.path;
            continue;
        }
        for (const auto& value : section.values) {
            const std::wstring name = Wide(value.name);
            // A value without data is a deletion, so it is not recorded in values.
            if (value.data) {
                const std::string& bytes = value.data->bytes;
                RegSetValueExW(key, name.c_str(), 0, value.data->type,
                               reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()));
                // Recorded against the key's folded path, e.g. HKEY_CURRENT_USER\SOFTWARE\A, a
                // newline, then X. A section that names only the hive uses the folded hive name,
                // which matches what Prune starts from.
                values.insert(folded + L"\n" + Folded(value.name));
            } else {
                RegDeleteValueW(key, name.c_str());
            }
        }
        RegCloseKey(key);
    }
    for (size_t i = 0; i < std::size(kHives); ++i) {
        // Runs after every section has been applied, so a key or value that any section keeps is
        // never removed.
        Prune(static_cast<HKEY>(m_Hives[i]), Folded(kHives[i].name), keys, values);
    }
}

}  // namespace testing_support
