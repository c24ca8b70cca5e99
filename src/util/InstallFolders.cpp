/*
 * Reads the install folder from the registry on every call. GetBinDirectory appends "\Bin" without
 * checking for a separator that is already there.
 */
#include "util/InstallFolders.h"

#include "platform/system/Text.h"
#include "settings/RegEntry.h"

namespace modUtilities {

std::string GetInstallDirectory() {
    RegEntry reg;
    reg.OpenKey("Pelmara\\Settings");
    return platform::TrimSpaces(reg.GetString("InstallDirectory"));
}

std::string GetBinDirectory() {
    return GetInstallDirectory() + "\\Bin";
}

}  // namespace modUtilities
