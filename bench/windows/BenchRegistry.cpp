/*
 * Sets up a registry area of the process's own. The constructor creates a key under
 * HKEY_CURRENT_USER named after the process id and maps HKEY_LOCAL_MACHINE onto it with
 * RegOverridePredefKey. It then writes the install-directory value and the extra product keys that
 * the code under test reads. The destructor removes the mapping, closes the root and deletes the
 * whole tree.
 */
#include "BenchRegistry.h"

#include <windows.h>

namespace bench {

namespace {

// Returns nullptr when the key cannot be created or opened, and callers check for it before use.
HKEY CreateKey(HKEY parent, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

}  // namespace

BenchRegistry::BenchRegistry(int64_t extraKeys)
    : m_Path(L"Software\\JantrelBench\\" + std::to_wstring(GetCurrentProcessId())) {
    const HKEY root = CreateKey(HKEY_CURRENT_USER, m_Path);
    m_Root = root;
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, root);
    if (const HKEY common = CreateKey(root, L"SOFTWARE\\Hollerstam\\Common")) {
        static const wchar_t kFolder[] = L"C:\\Program Files\\Hollerstam";
        RegSetValueExW(common, L"InstallDirectory", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(kFolder), sizeof kFolder);
        RegCloseKey(common);
    }
    for (int64_t i = 0; i < extraKeys; ++i) {
        if (const HKEY product =
                CreateKey(root, L"SOFTWARE\\Hollerstam\\Product" + std::to_wstring(i))) {
            RegCloseKey(product);
        }
    }
}

BenchRegistry::~BenchRegistry() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (m_Root != nullptr) RegCloseKey(static_cast<HKEY>(m_Root));
    RegDeleteTreeW(HKEY_CURRENT_USER, m_Path.c_str());
}

}  // namespace bench
