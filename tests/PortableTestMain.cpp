// The main of the test programs that need only portable code: no toolkit, no event loop, no
// registry store. The Windows build runs them under Wine.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // The user's locale, as the toolkit sets it for the Linux programs: the suites must give the
    // same results in any locale.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
