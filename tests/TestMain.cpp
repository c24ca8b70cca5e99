// Every test binary runs inside the process's one event loop, with a registry store of its own
// so that no test reads or changes the user's.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "platform/Events.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::EventLoopApp app(argc, argv);
    QTemporaryDir registryFolder;
    const QByteArray registry = (registryFolder.path() + "/registry.reg").toUtf8();
    setenv("JANTREL_REGISTRY", registry.constData(), 1);
    return RUN_ALL_TESTS();
}
