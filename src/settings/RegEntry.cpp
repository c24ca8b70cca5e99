#include "settings/RegEntry.h"

#include <cstddef>
#include <limits>
#include <optional>

#include "automation/AutomationError.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "platform/resources/LanguageCode.h"
#include "platform/system/Text.h"
#include "settings/RegEntryErrors.h"

using automation::AutomationError;
using automation::Variant;
using automation::VariantArray;
using platform::RegKey;
namespace err = settings::err;

namespace {

// The size of the buffers that single values and value listings are read into: a value name
// must fit with its NUL, data must fit as they are.
constexpr size_t kBufferSize = 255;
// Counts are 16-bit; a larger one is an error.
constexpr size_t kMaxCount = std::numeric_limits<int16_t>::max();

// The text of a value that fits the buffer, up to its first NUL; std::nullopt when the value
// is missing or longer than the buffer. The type is not looked at.
std::optional<std::string> FittingText(const RegKey& key, const std::string& name) {
    auto value = key.Value(name);
    if (!value || value->data.size() > kBufferSize) return std::nullopt;
    return value->data.substr(0, value->data.find('\0'));
}

// The default value of a subkey, as RegQueryValue reads it; std::nullopt when it cannot.
std::optional<std::string> ReadSubkeyDefault(const RegKey& key, const std::string& subkey) {
    const RegKey sub = RegKey::Open(key.Handle(), subkey);
    if (!sub) return std::nullopt;
    return FittingText(sub, "");
}

// Whether a value can be listed through the name and data buffers.
bool FitsBuffers(const platform::NamedRegValue& value) {
    return value.name.size() + 1 <= kBufferSize && value.value.data.size() <= kBufferSize;
}

}  // namespace

RegEntry::RegEntry() : sBaseKey("SOFTWARE\\Hollerstam") {}

RegEntry::~RegEntry() {
    CloseKey();
}

void RegEntry::CloseKey() {
    lCurrentKey.Close();
}

RegKey RegEntry::OpenInternal(Handle lParentKey, const std::string& sPath) {
    RegKey key = RegKey::Open(lParentKey, sPath);
    if (!key) {
        throw AutomationError(err::RegistryOpen, "RegEntry.OpenInternal",
                              "Unable to open key: " + sPath);
    }
    return key;
}

RegKey RegEntry::CreateInternal(Handle lParentKey, const std::string& sPath) {
    const auto slash = sPath.find('\\');
    const std::string segment = sPath.substr(0, slash);
    RegKey key = RegKey::Open(lParentKey, segment);
    if (!key) key = RegKey::Create(lParentKey, segment);
    if (slash == std::string::npos) {
        if (!key) {
            throw AutomationError(err::RegistryCreate, "RegEntry.CreateInternal",
                                  "Unable to open key: " + sPath);
        }
        return key;
    }
    if (!key) {
        throw AutomationError(err::RegistryCreate, "RegEntry.CreateInternal",
                              "Unable to create key: " + segment);
    }
    return CreateInternal(key.Handle(), sPath.substr(slash + 1));
}

void RegEntry::OpenKey(const std::string& sKey) {
    CloseKey();
    lCurrentKey = OpenInternal(platform::kHkeyLocalMachine, sBaseKey + "\\" + sKey);
}

void RegEntry::CreateKey(const std::string& sKey) {
    CloseKey();
    lCurrentKey = CreateInternal(platform::kHkeyLocalMachine, sBaseKey + "\\" + sKey);
}

bool RegEntry::TestKey(const std::string& sKey) {
    return RegKey::Open(platform::kHkeyLocalMachine, sBaseKey + "\\" + sKey).IsOpen();
}

std::string RegEntry::GetString(const std::string& sName) {
    if (!lCurrentKey) return {};
    return FittingText(lCurrentKey, sName).value_or("");
}

std::string RegEntry::GetStringInternational(const std::string& sName, int32_t lID) {
    std::string value = GetString(modUtilities::GetLanguageCode(lID) + sName);
    if (value.empty()) value = GetString(sName);
    return value;
}

bool RegEntry::GetBoolean(const std::string& sName) {
    if (!lCurrentKey) return false;
    const std::string value = GetString(sName);
    return !(value.empty() || value == "0" || platform::EqualsIgnoreCase(value, "NO") ||
             platform::EqualsIgnoreCase(value, "FALSE"));
}

void RegEntry::SetString(const std::string& sName, const std::string& sValue) {
    if (!lCurrentKey) return;
    if (sValue.empty()) {
        DeleteValue(sName);
        return;
    }
    if (lCurrentKey.SetText(sName, sValue) != platform::kErrorSuccess) {
        throw AutomationError(err::RegistrySet, "RegEntry.SetValue", "Unable to set: " + sName);
    }
}

void RegEntry::SetBoolean(const std::string& sName, bool bValue) {
    SetString(sName, bValue ? "true" : "false");
}

void RegEntry::DeleteValue(const std::string& sName) {
    // A missing value or a failed deletion is ignored.
    if (lCurrentKey) lCurrentKey.DeleteValue(sName);
}

void RegEntry::DeleteKey(const std::string& sKey) {
    if (lCurrentKey) DeleteInternal(lCurrentKey.Handle(), sKey);
}

void RegEntry::DeleteInternal(Handle lParentKey, const std::string& sKey) {
    {
        const RegKey key = RegKey::Open(lParentKey, sKey);
        if (!key) {
            throw AutomationError(err::RegistryOpen, "RegEntry.CopyInternal",
                                  "Unable to open key: " + sKey);
        }
        std::string previous;
        while (true) {
            const auto names = key.SubkeyNames();
            if (!names || names->empty()) break;
            const std::string& subkey = names->front();
            // Each pass removes the subkey it found; finding it again means it could be opened
            // but not deleted, and asking again would never end.
            if (subkey == previous) {
                throw AutomationError(err::RegistryDelete, "RegEntry.DeleteInternal",
                                      "Unable to delete key: " + subkey);
            }
            DeleteInternal(key.Handle(), subkey);
            previous = subkey;
        }
    }
    // The outcome is not checked: a key that stays is found again by the caller's next pass.
    platform::RegDeleteKeyA(lParentKey, sKey);
}

void RegEntry::Copy(const std::string& sNewKey) {
    if (!lCurrentKey) return;
    RegKey target = CreateInternal(platform::kHkeyLocalMachine, sBaseKey + "\\" + sNewKey);
    CopyInternal(target, lCurrentKey);
}

void RegEntry::CopyInternal(RegKey& lTargetKey, const RegKey& lSourceKey) {
    // Every value whole, whatever its size; the copy keeps each value's type, so numbers and
    // binary data stay what they were. A failed write is ignored.
    if (const auto values = lSourceKey.Values()) {
        for (const auto& value : *values) lTargetKey.SetValue(value.name, value.value);
    }
    const auto names = lSourceKey.SubkeyNames();
    if (!names) return;
    for (const std::string& name : *names) {
        const RegKey source = RegKey::Open(lSourceKey.Handle(), name);
        if (!source) {
            throw AutomationError(err::RegistryOpen, "RegEntry.CopyInternal",
                                  "Unable to open key: " + name);
        }
        RegKey target = RegKey::Create(lTargetKey.Handle(), name);
        if (!target) {
            throw AutomationError(err::RegistryCreate, "RegEntry.CopyInternal",
                                  "Unable to create key: " + name);
        }
        CopyInternal(target, source);
    }
}

int16_t RegEntry::Query(std::vector<std::string>& colKeys) {
    if (!lCurrentKey) return 0;
    const auto names = lCurrentKey.SubkeyNames();
    if (!names) return 0;
    colKeys.insert(colKeys.end(), names->begin(), names->end());
    // The names stay in the collection; only the count cannot be given.
    if (colKeys.size() > kMaxCount) return 0;
    return static_cast<int16_t>(colKeys.size());
}

int16_t RegEntry::QueryValues(Variant& vResults) {
    vResults = VariantArray({0, 2}, {0, 0});
    if (!lCurrentKey) return 0;
    const auto values = lCurrentKey.Values();
    if (!values) return 0;
    // The listing ends at the first value that does not fit the buffers.
    size_t count = 0;
    while (count < values->size() && FitsBuffers((*values)[count])) ++count;
    // Row 2 and the last column stay empty.
    VariantArray results({0, 2}, {0, static_cast<int32_t>(count)});
    for (size_t i = 0; i < count; ++i) {
        const auto& value = (*values)[i];
        std::string text = value.value.data;
        while (!text.empty() && text.back() == '\0') text.pop_back();
        results.At(0, static_cast<int32_t>(i)) = value.name;
        results.At(1, static_cast<int32_t>(i)) = std::move(text);
    }
    vResults = std::move(results);
    if (count > kMaxCount) return 0;
    return static_cast<int16_t>(count);
}

std::string RegEntry::GetServer(const std::string& sProgID) {
    std::optional<std::string> classId;
    {
        const RegKey progId = RegKey::Open(platform::kHkeyClassesRoot, sProgID);
        if (!progId) return {};
        classId = ReadSubkeyDefault(progId, "Clsid");
    }
    if (!classId) return {};
    const RegKey classKey = RegKey::Open(platform::kHkeyClassesRoot, "CLSID\\" + *classId);
    if (!classKey) return {};
    if (auto server = ReadSubkeyDefault(classKey, "LocalServer32"); server && !server->empty()) {
        return *server;
    }
    return ReadSubkeyDefault(classKey, "InprocServer32").value_or("");
}

void RegEntry::RemoveProgID(const std::string& sProgID, Handle lClassesRoot) {
    std::optional<std::string> classId;
    {
        const RegKey progId = RegKey::Open(lClassesRoot, sProgID);
        if (!progId) return;
        classId = ReadSubkeyDefault(progId, "Clsid");
    }
    if (!classId) return;

    automation::IgnoreAutomationErrors([&] { DeleteInternal(lClassesRoot, sProgID); });

    std::optional<std::string> typeLib;
    {
        const RegKey classKey = RegKey::Open(lClassesRoot, "CLSID\\" + *classId);
        if (!classKey) return;
        typeLib = ReadSubkeyDefault(classKey, "TypeLib");
    }
    if (!typeLib) return;

    if (const RegKey classes = RegKey::Open(lClassesRoot, "CLSID")) {
        automation::IgnoreAutomationErrors([&] { DeleteInternal(classes.Handle(), *classId); });
    }
    if (const RegKey typeLibs = RegKey::Open(lClassesRoot, "TypeLib")) {
        automation::IgnoreAutomationErrors([&] { DeleteInternal(typeLibs.Handle(), *typeLib); });
    }
}
