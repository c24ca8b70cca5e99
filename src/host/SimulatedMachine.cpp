/*
 * Keeps a registry from handle to machine, so a machine-language object can find its machine by
 * process and handle values. Create registers each new machine under the next handle and the
 * destructor removes it. The registry holds weak pointers, so it never keeps a machine alive.
 */
#include "host/SimulatedMachine.h"

#include <map>

#include "platform/system/Process.h"

namespace host {

namespace {
std::map<int32_t, std::weak_ptr<SimulatedMachine>>& Machines() {
    static std::map<int32_t, std::weak_ptr<SimulatedMachine>> machines;
    return machines;
}
int32_t g_lNextHandle = 0x4A10;
}  // namespace

std::shared_ptr<SimulatedMachine> SimulatedMachine::Create() {
    std::shared_ptr<SimulatedMachine> machine(new SimulatedMachine);
    machine->m_lProcess = platform::CurrentProcessId();
    // Pre-increment, so the first machine gets one more than the starting value and each later one
    // the next.
    machine->m_lHandle = ++g_lNextHandle;
    Machines()[machine->m_lHandle] = machine;
    return machine;
}

SimulatedMachine::~SimulatedMachine() {
    Machines().erase(m_lHandle);
}

std::shared_ptr<SimulatedMachine> SimulatedMachine::Find(int32_t process, int32_t handle) {
    const auto it = Machines().find(handle);
    if (it == Machines().end()) return nullptr;
    auto machine = it->second.lock();
    // A handle whose machine has expired, or whose process value differs, finds nothing.
    if (!machine || machine->m_lProcess != process) return nullptr;
    return machine;
}

}  // namespace host
