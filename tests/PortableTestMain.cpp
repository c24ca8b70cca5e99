// The main of the test programs that need only portable code: no toolkit, no event loop, no
// registry store. The Windows build runs them under Wine; the C library's locale stays "C"
// until a test sets one (CLocaleScope).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
