// Every test binary runs inside the process's one event loop, with a registry store of its own
// so that no test reads or changes the user's. Windows are shown offscreen on a fixed screen of
// 1024 x 768 pixels at 96 dots per inch, unless the caller chose a window system.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/system/Events.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) == "offscreen") {
        const std::string fixed = std::string("offscreen:configfile=") + JANTREL_TEST_FIXTURES +
                                  "/offscreen-1024x768.json";
        setenv("QT_QPA_PLATFORM", fixed.c_str(), 1);
    }
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    platform::EventLoopApp app(argc, argv, true);
    QTemporaryDir registryFolder;
    const QByteArray registry = (registryFolder.path() + "/registry.reg").toUtf8();
    setenv("JANTREL_REGISTRY", registry.constData(), 1);
    return RUN_ALL_TESTS();
}
