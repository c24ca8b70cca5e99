#include "platform/system/Process.h"

#include <windows.h>

#include "platform/system/Utf16.h"

namespace platform {

namespace {

// The name of the running executable's file as the system started it; empty when it cannot be
// told.
std::wstring ModuleName() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name that does not fit is cut to the buffer's size.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace

int32_t CurrentProcessId() {
    return static_cast<int32_t>(::GetCurrentProcessId());
}

std::string ExecutableName() {
    const std::string path = Utf8FromWide(ModuleName());
    const auto slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string ExecutablePath() {
    // The file is opened by the name that the system started and asked for its final name,
    // every link resolved; a file renamed or removed since does not open by that name.
    const std::wstring module = ModuleName();
    if (module.empty()) return {};
    const HANDLE file =
        ::CreateFileW(module.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length < name.size()) break;
        name.resize(length + 1);
    }
    ::CloseHandle(file);
    if (length == 0) return {};
    name.resize(length);
    // The final name comes in its long form: "\\?\C:\..." or "\\?\UNC\server\share\...".
    if (name.starts_with(L"\\\\?\\UNC\\")) {
        name = L"\\\\" + name.substr(8);
    } else if (name.starts_with(L"\\\\?\\")) {
        name = name.substr(4);
    }
    return Utf8FromWide(name);
}

}  // namespace platform
