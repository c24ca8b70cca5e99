// The main of the test programs of the Windows build: the process's one event loop, no toolkit,
// no registry store. The Windows build runs them under Wine.
#include <gtest/gtest.h>

#include <clocale>
#include <iostream>

#include "platform/system/Events.h"
#include "platform/system/Locale.h"

int main(int argc, char** argv) {
    // The user's locale, as the toolkit sets it for the Linux programs: the suites must give the
    // same results in any locale.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    platform::EventLoopApp app(argc, argv);
    // The locale that the suites run in, for the log of each run (scripts/test-windows.sh
    // checks that the German run is a German one).
    std::cout << "user locale " << platform::GetUserDefaultLCID() << ", decimal separator \""
              << platform::DecimalSeparator() << "\"" << std::endl;
    return RUN_ALL_TESTS();
}
