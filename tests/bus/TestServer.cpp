// bus_test_server: serves JantrelTest.Probe objects on the bus for the bridge's tests.
//   --attach-window-ms N   how long a direct connection may stay unattached
//   --claim-window-ms N    how long the creator that claimed the server may take to create
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "automation/ClassRegistry.h"
#include "bus/Bus.h"
#include "bus/ProbeObject.h"
#include "platform/system/Events.h"

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv, false);
    automation::ClassRegistry::Instance().Register(testing_support::kProbeProgID, [] {
        return std::make_shared<testing_support::ProbeObject>();
    });
    bus::ServerSettings settings;
    settings.classes = {testing_support::kProbeProgID};
    settings.services["Probe"] = [] { return std::make_shared<testing_support::ProbeObject>(); };
    for (int i = 1; i + 1 < argc; i += 2) {
        int* setting = std::strcmp(argv[i], "--attach-window-ms") == 0  ? &settings.attachWindowMs
                       : std::strcmp(argv[i], "--claim-window-ms") == 0 ? &settings.claimWindowMs
                                                                        : nullptr;
        const char* value = argv[i + 1];
        if (setting == nullptr ||
            std::from_chars(value, value + std::strlen(value), *setting).ec != std::errc()) {
            std::fprintf(stderr, "bus_test_server: bad argument '%s'\n", argv[i]);
            return 2;
        }
    }
    return bus::RunServer(settings);
}
