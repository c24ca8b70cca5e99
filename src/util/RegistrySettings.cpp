#include "util/RegistrySettings.h"

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "settings/RegEntry.h"

namespace modUtilities {

namespace {

// Replaces the result with the current key's "RepositoryRoot" when that is not empty.
void TakeRepositoryRoot(RegEntry& reg, std::string& sResult) {
    const std::string root = reg.GetString("RepositoryRoot");
    if (!root.empty()) sResult = root;
}

// Opens the key when it exists and takes its "RepositoryRoot".
void TakeRepositoryRootOf(RegEntry& reg, const std::string& sKey, std::string& sResult) {
    if (!reg.TestKey(sKey)) return;
    reg.OpenKey(sKey);
    TakeRepositoryRoot(reg, sResult);
}

}  // namespace

std::vector<std::string> GetNoticeLines() {
    std::vector<std::string> lines;
    RegEntry reg;
    // Each step goes on after an error in the one before.
    try {
        reg.OpenKey("Copyright");
    } catch (const automation::AutomationError&) {
    }
    int16_t count = 0;
    try {
        count = automation::CInt(automation::Variant(reg.GetString("NumLines")));
    } catch (const automation::AutomationError&) {
    }
    for (int32_t i = 1; i <= count; ++i) {
        lines.push_back(reg.GetString("Line" + std::to_string(i)));
    }
    return lines;
}

std::string GetRepositoryRoot(const std::string& sApplication) {
    RegEntry reg;
    reg.OpenKey("Common");
    std::string result = reg.GetString("RepositoryRoot");
    const std::string application =
        sApplication.empty() ? reg.GetString("StartupApp") : sApplication;

    if (application == "Orvinta") {
        reg.OpenKey("Pelmara\\Settings");
        TakeRepositoryRoot(reg, result);
        reg.OpenKey("Users");
        TakeRepositoryRootOf(reg, "Users\\" + reg.GetString("LastUser"), result);
    } else if (application == "Pelmara") {
        TakeRepositoryRootOf(reg, "Pelmara\\Settings", result);
    } else if (application == "Corvanel") {
        reg.OpenKey("Ostrevin");
        TakeRepositoryRootOf(reg, reg.GetString("OstrevinUser"), result);
    }
    return result;
}

}  // namespace modUtilities
