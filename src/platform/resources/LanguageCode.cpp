/*
 * Maps a numeric locale id to its three-letter code through a fixed table, built once on first
 * call. Looking up 2052 gives "CHS", and any id not in the table, such as 0, gives "ENU".
 */
#include "platform/resources/LanguageCode.h"

#include <map>

namespace platform {

std::string GetLanguageCode(int32_t lLanguageID) {
    static const std::map<int32_t, const char*> codes = {
        {2052, "CHS"}, {1028, "CHT"}, {1030, "DAN"}, {1043, "NLD"}, {2067, "NLB"}, {1033, "ENU"},
        {2057, "ENG"}, {3081, "ENA"}, {4105, "ENC"}, {6153, "ENI"}, {5129, "ENZ"}, {1036, "FRA"},
        {2060, "FRB"}, {3084, "FRC"}, {4108, "FRS"}, {1031, "DEU"}, {3079, "DEA"}, {2055, "DES"},
        {1040, "ITA"}, {2064, "ITS"}, {1041, "JPN"}, {1042, "KOR"}, {1044, "NOR"}, {2068, "NON"},
        {-1, "PIG"},   {1046, "PTB"}, {2070, "PTG"}, {1034, "ESP"}, {2058, "ESM"}, {3082, "ESN"},
        {1053, "SVE"},
    };
    const auto it = codes.find(lLanguageID);
    return it == codes.end() ? "ENU" : it->second;
}

}  // namespace platform
