#include "settings/RegEntry.h"

#include <array>

#include "automation/AutomationError.h"
#include "automation/VariantArray.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/LanguageCode.h"

using automation::AutomationError;
using automation::Variant;
using automation::VariantArray;

namespace {

constexpr uint32_t kAccess = platform::KEY_READ | platform::KEY_WRITE;  // 0x2001F
constexpr uint32_t kBufferSize = 255;

// Closes a key handle when it goes out of scope, errors ignored.
class KeyGuard {
  public:
    explicit KeyGuard(RegEntry::Handle key) : m_lKey(key) {}
    ~KeyGuard() {
        if (m_lKey != 0) platform::RegCloseKey(m_lKey);
    }
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;
    RegEntry::Handle Get() const { return m_lKey; }

  private:
    RegEntry::Handle m_lKey;
};

// The text of a buffer filled by the registry: up to the first NUL, at most cb bytes.
std::string BufferText(const std::array<char, kBufferSize + 1>& buffer, uint32_t cb) {
    std::string text(buffer.data(), cb);
    return text.substr(0, text.find('\0'));
}

// Reads the default value of a subkey, as RegQueryValue does; false when it cannot.
bool ReadSubkeyDefault(RegEntry::Handle key, const std::string& subkey, std::string& text) {
    RegEntry::Handle sub = 0;
    if (platform::RegOpenKeyExA(key, subkey, 0, kAccess, &sub) != platform::ERROR_SUCCESS) {
        return false;
    }
    KeyGuard guard(sub);
    std::array<char, kBufferSize + 1> buffer{};
    uint32_t cb = kBufferSize;
    if (platform::RegQueryValueExA(sub, "", nullptr, reinterpret_cast<uint8_t*>(buffer.data()),
                                   &cb) != platform::ERROR_SUCCESS) {
        return false;
    }
    text = BufferText(buffer, cb);
    return true;
}

// Runs one step whose errors are ignored.
template <typename Step>
void IgnoringErrors(Step step) {
    try {
        step();
    } catch (const AutomationError&) {
    }
}

}  // namespace

RegEntry::RegEntry() : sBaseKey("SOFTWARE\\Hollerstam") {}

RegEntry::~RegEntry() {
    CloseKey();
}

void RegEntry::CloseKey() {
    if (lCurrentKey != 0) {
        platform::RegCloseKey(lCurrentKey);
        lCurrentKey = 0;
    }
}

RegEntry::Handle RegEntry::OpenInternal(Handle lParentKey, const std::string& sPath) {
    Handle key = 0;
    if (platform::RegOpenKeyExA(lParentKey, sPath, 0, kAccess, &key) != platform::ERROR_SUCCESS) {
        throw AutomationError(5001, "RegEntry.OpenInternal", "Unable to open key: " + sPath);
    }
    return key;
}

RegEntry::Handle RegEntry::CreateInternal(Handle lParentKey, const std::string& sPath) {
    auto openOrCreate = [lParentKey](const std::string& segment) -> Handle {
        Handle key = 0;
        if (platform::RegOpenKeyExA(lParentKey, segment, 0, kAccess, &key) ==
            platform::ERROR_SUCCESS) {
            return key;
        }
        if (platform::RegCreateKeyExA(lParentKey, segment, platform::REG_OPTION_NON_VOLATILE,
                                      kAccess, &key, nullptr) == platform::ERROR_SUCCESS) {
            return key;
        }
        return 0;
    };
    const auto slash = sPath.find('\\');
    if (slash == std::string::npos) {
        const Handle key = openOrCreate(sPath);
        if (key == 0) {
            throw AutomationError(5000, "RegEntry.CreateInternal", "Unable to open key: " + sPath);
        }
        return key;
    }
    const std::string segment = sPath.substr(0, slash);
    const Handle key = openOrCreate(segment);
    if (key == 0) {
        throw AutomationError(5000, "RegEntry.CreateInternal", "Unable to create key: " + segment);
    }
    KeyGuard guard(key);
    return CreateInternal(key, sPath.substr(slash + 1));
}

void RegEntry::OpenKey(const std::string& sKey) {
    CloseKey();
    lCurrentKey = OpenInternal(platform::HKEY_LOCAL_MACHINE, sBaseKey + "\\" + sKey);
}

void RegEntry::CreateKey(const std::string& sKey) {
    CloseKey();
    lCurrentKey = CreateInternal(platform::HKEY_LOCAL_MACHINE, sBaseKey + "\\" + sKey);
}

bool RegEntry::TestKey(const std::string& sKey) {
    try {
        const Handle key = OpenInternal(platform::HKEY_LOCAL_MACHINE, sBaseKey + "\\" + sKey);
        platform::RegCloseKey(key);
        return true;
    } catch (const AutomationError&) {
        return false;
    }
}

std::string RegEntry::GetString(const std::string& sName) {
    if (lCurrentKey == 0) return {};
    std::array<char, kBufferSize + 1> buffer{};
    uint32_t cb = kBufferSize;
    if (platform::RegQueryValueExA(lCurrentKey, sName, nullptr,
                                   reinterpret_cast<uint8_t*>(buffer.data()),
                                   &cb) != platform::ERROR_SUCCESS) {
        return {};
    }
    return BufferText(buffer, cb);
}

std::string RegEntry::GetStringInternational(const std::string& sName, int32_t lID) {
    std::string value = GetString(modUtilities::GetLanguageCode(lID) + sName);
    if (value.empty()) value = GetString(sName);
    return value;
}

bool RegEntry::GetBoolean(const std::string& sName) {
    if (lCurrentKey == 0) return false;
    const std::string value = GetString(sName);
    return !(value.empty() || value == "0" || platform::EqualsIgnoreCase(value, "NO") ||
             platform::EqualsIgnoreCase(value, "FALSE"));
}

void RegEntry::SetString(const std::string& sName, const std::string& sValue) {
    if (lCurrentKey == 0) return;
    if (sValue.empty()) {
        DeleteValue(sName);
        return;
    }
    const std::string data = sValue + '\0';
    if (platform::RegSetValueExA(lCurrentKey, sName, platform::REG_SZ,
                                 reinterpret_cast<const uint8_t*>(data.data()),
                                 static_cast<uint32_t>(data.size())) != platform::ERROR_SUCCESS) {
        throw AutomationError(5002, "RegEntry.SetValue", "Unable to set: " + sName);
    }
}

void RegEntry::SetBoolean(const std::string& sName, bool bValue) {
    SetString(sName, bValue ? "true" : "false");
}

void RegEntry::DeleteValue(const std::string& sName) {
    if (lCurrentKey != 0) platform::RegDeleteValueA(lCurrentKey, sName);
}

void RegEntry::DeleteKey(const std::string& sKey) {
    if (lCurrentKey != 0) DeleteInternal(lCurrentKey, sKey);
}

void RegEntry::DeleteInternal(Handle lParentKey, const std::string& sKey) {
    Handle key = 0;
    if (platform::RegOpenKeyExA(lParentKey, sKey, 0, kAccess, &key) != platform::ERROR_SUCCESS) {
        throw AutomationError(5001, "RegEntry.CopyInternal", "Unable to open key: " + sKey);
    }
    {
        KeyGuard guard(key);
        std::string previous;
        while (true) {
            std::array<char, kBufferSize + 1> name{};
            uint32_t cch = kBufferSize;
            if (platform::RegEnumKeyExA(key, 0, name.data(), &cch) != platform::ERROR_SUCCESS) {
                break;
            }
            const std::string subkey(name.data(), cch);
            // Each pass removes the subkey it found; finding it again means it could be opened
            // but not deleted, and asking again would never end.
            if (subkey == previous) {
                throw AutomationError(5003, "RegEntry.DeleteInternal",
                                      "Unable to delete key: " + subkey);
            }
            DeleteInternal(key, subkey);
            previous = subkey;
        }
    }
    platform::RegDeleteKeyA(lParentKey, sKey);
}

void RegEntry::Copy(const std::string& sNewKey) {
    if (lCurrentKey == 0) return;
    KeyGuard target(CreateInternal(platform::HKEY_LOCAL_MACHINE, sBaseKey + "\\" + sNewKey));
    CopyInternal(target.Get(), lCurrentKey);
}

void RegEntry::CopyInternal(Handle lTargetKey, Handle lSourceKey) {
    for (uint32_t index = 0;; ++index) {
        std::array<char, kBufferSize + 1> name{};
        std::array<uint8_t, kBufferSize> data{};
        uint32_t cchName = kBufferSize;
        uint32_t cbData = kBufferSize;
        uint32_t type = 0;
        if (platform::RegEnumValueA(lSourceKey, index, name.data(), &cchName, &type, data.data(),
                                    &cbData) != platform::ERROR_SUCCESS) {
            break;
        }
        // The copy keeps each value's type, so numbers and binary data stay what they were.
        platform::RegSetValueExA(lTargetKey, std::string(name.data(), cchName), type, data.data(),
                                 cbData);
    }
    for (uint32_t index = 0;; ++index) {
        std::array<char, kBufferSize + 1> buffer{};
        uint32_t cch = kBufferSize;
        if (platform::RegEnumKeyExA(lSourceKey, index, buffer.data(), &cch) !=
            platform::ERROR_SUCCESS) {
            break;
        }
        const std::string name(buffer.data(), cch);
        Handle source = 0;
        if (platform::RegOpenKeyExA(lSourceKey, name, 0, kAccess, &source) !=
            platform::ERROR_SUCCESS) {
            throw AutomationError(5001, "RegEntry.CopyInternal", "Unable to open key: " + name);
        }
        KeyGuard sourceGuard(source);
        Handle target = 0;
        if (platform::RegCreateKeyExA(lTargetKey, name, platform::REG_OPTION_NON_VOLATILE, kAccess,
                                      &target, nullptr) != platform::ERROR_SUCCESS) {
            throw AutomationError(5000, "RegEntry.CopyInternal", "Unable to create key: " + name);
        }
        KeyGuard targetGuard(target);
        CopyInternal(target, source);
    }
}

int16_t RegEntry::Query(std::vector<std::string>& colKeys) {
    if (lCurrentKey == 0) return 0;
    for (uint32_t index = 0;; ++index) {
        std::array<char, kBufferSize + 1> buffer{};
        uint32_t cch = kBufferSize;
        if (platform::RegEnumKeyExA(lCurrentKey, index, buffer.data(), &cch) !=
            platform::ERROR_SUCCESS) {
            break;
        }
        colKeys.emplace_back(buffer.data(), cch);
    }
    return static_cast<int16_t>(colKeys.size());
}

int16_t RegEntry::QueryValues(Variant& vResults) {
    vResults = VariantArray({0, 2}, {0, 0});
    if (lCurrentKey == 0) return 0;
    int16_t count = 0;
    for (uint32_t index = 0;; ++index) {
        std::array<char, kBufferSize + 1> name{};
        std::array<char, kBufferSize + 1> data{};
        uint32_t cchName = kBufferSize;
        uint32_t cbData = kBufferSize;
        if (platform::RegEnumValueA(lCurrentKey, index, name.data(), &cchName, nullptr,
                                    reinterpret_cast<uint8_t*>(data.data()),
                                    &cbData) != platform::ERROR_SUCCESS) {
            break;
        }
        std::string text(data.data(), cbData);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        // Keeps what is stored and adds one column, as ReDim Preserve does.
        const VariantArray& old = vResults.AsArray();
        VariantArray grown({0, 2}, {0, count + 1});
        for (int32_t i = 0; i <= 2; ++i) {
            for (int32_t j = 0; j <= old.UBound(2); ++j) grown.At(i, j) = old.At(i, j);
        }
        grown.At(0, count) = std::string(name.data(), cchName);
        grown.At(1, count) = text;
        vResults = std::move(grown);
        ++count;
    }
    return count;
}

std::string RegEntry::GetServer(const std::string& sProgID) {
    std::string result;
    try {
        std::string classId;
        {
            KeyGuard progId(OpenInternal(platform::HKEY_CLASSES_ROOT, sProgID));
            if (!ReadSubkeyDefault(progId.Get(), "Clsid", classId)) return {};
        }
        KeyGuard classKey(OpenInternal(platform::HKEY_CLASSES_ROOT, "CLSID\\" + classId));
        std::string server;
        if (ReadSubkeyDefault(classKey.Get(), "LocalServer32", server) && !server.empty()) {
            result = server;
        } else if (ReadSubkeyDefault(classKey.Get(), "InprocServer32", server)) {
            result = server;
        }
    } catch (const AutomationError&) {
    }
    return result;
}

void RegEntry::RemoveProgID(const std::string& sProgID) {
    Handle progId = 0;
    try {
        progId = OpenInternal(platform::HKEY_CLASSES_ROOT, sProgID);
    } catch (const AutomationError&) {
        return;
    }
    std::string classId;
    const bool haveClass = ReadSubkeyDefault(progId, "Clsid", classId);
    platform::RegCloseKey(progId);
    if (!haveClass) return;

    IgnoringErrors([&] { DeleteInternal(platform::HKEY_CLASSES_ROOT, sProgID); });

    std::string typeLib;
    Handle classKey = 0;
    try {
        classKey = OpenInternal(platform::HKEY_CLASSES_ROOT, "CLSID\\" + classId);
    } catch (const AutomationError&) {
        return;
    }
    const bool haveTypeLib = ReadSubkeyDefault(classKey, "TypeLib", typeLib);
    platform::RegCloseKey(classKey);
    if (!haveTypeLib) return;

    IgnoringErrors([&] {
        KeyGuard classes(OpenInternal(platform::HKEY_CLASSES_ROOT, "CLSID"));
        IgnoringErrors([&] { DeleteInternal(classes.Get(), classId); });
    });
    IgnoringErrors([&] {
        KeyGuard typeLibs(OpenInternal(platform::HKEY_CLASSES_ROOT, "TypeLib"));
        IgnoringErrors([&] { DeleteInternal(typeLibs.Get(), typeLib); });
    });
}
