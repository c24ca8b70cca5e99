// bus_test_creator: creates a JantrelTest.Probe object, prints the server's process id, and
// waits in its loop until it is killed (for the tests of a creator that goes away).
#include <iostream>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "bus/Bus.h"
#include "platform/system/Events.h"

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv, false);
    try {
        bus::InitClient({});
        const automation::ObjectRef probe = bus::CreateRemoteObject("JantrelTest.Probe");
        automation::Args none;
        std::cout << automation::CLng(automation::CallMethod(probe, "Pid", none)) << std::endl;
        while (true) platform::WaitForEvents();
    } catch (const automation::AutomationError& e) {
        std::cerr << "bus_test_creator: " << e.Description() << '\n';
        return 1;
    }
}
