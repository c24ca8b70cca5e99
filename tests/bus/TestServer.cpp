// bus_test_server: serves JantrelTest.Probe objects on the bus for the bridge's tests.
#include <cstdio>
#include <memory>

#include "automation/ClassRegistry.h"
#include "bus/Bus.h"
#include "bus/ProbeObject.h"
#include "platform/Events.h"

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv, false);
    automation::ClassRegistry::Instance().Register(testing_support::kProbeProgID, [] {
        return std::make_shared<testing_support::ProbeObject>();
    });
    bus::ServerSettings settings;
    settings.classes = {testing_support::kProbeProgID};
    settings.services["Probe"] = [] { return std::make_shared<testing_support::ProbeObject>(); };
    return bus::RunServer(settings);
}
