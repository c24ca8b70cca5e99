// Every test binary runs inside the process's one event loop.
#include <gtest/gtest.h>

#include "platform/Events.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::EventLoopApp app(argc, argv);
    return RUN_ALL_TESTS();
}
