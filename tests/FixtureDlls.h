#pragma once

#include <string>

#include "platform/system/Files.h"

namespace testing_support {

// The folder of the resource libraries that only the tests use (tests/fixtures/*.rc). The
// Linux build names it (JANTREL_FIXTURE_DLLS); the Windows build puts it in the program folder,
// so that the programs find it wherever the build folder is seen from (a path of the build
// machine means nothing to Wine's programs).
inline std::string FixtureDlls() {
#if defined(JANTREL_FIXTURE_DLLS)
    return JANTREL_FIXTURE_DLLS;
#else
    return platform::ProgramFolder() + "/fixtures";
#endif
}

}  // namespace testing_support
