// The private-profile routines on Linux: a FIFO in the file's place is neither waited on nor
// replaced (Windows has no FIFOs in folders). ProfileTest.cpp holds what every system does alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/profile/Profile.h"

namespace fs = std::filesystem;

TEST(ProfileFifo, AFifoInPlaceOfTheFileIsNeitherWaitedOnNorReplaced) {
    testing_support::TempFolder temp;
    const std::string fifo = temp / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string buffer;
    EXPECT_EQ(platform::GetPrivateProfileString("S", "K", "none", buffer, 4096, fifo), 4u);
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "2", fifo));
    EXPECT_TRUE(fs::is_fifo(fifo));
}
