#include "com/LocalServer.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include "com/ClassFactory.h"
#include "com/DispatchObject.h"
#include "platform/system/Events.h"

namespace com {

Apartment::Apartment() : m_bStarted(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

Apartment::~Apartment() {
    if (m_bStarted) CoUninitialize();
}

bool ServeUntilReleased(const std::vector<ServedClass>& classes, uint32_t firstObjectTimeoutMs,
                        std::string* problem) {
    // REGCLS_SINGLEUSE: a class object serves one creation, then COM starts a new process
    // for the next creator. So each creator has a server of its own, as on Linux, where a
    // server that was claimed gives its names back and the bus starts another one: one
    // creator's session (its windows, its state, its end) never touches another's. For the
    // same reason the other class's object is revoked once one object has been handed out
    // (the loop does it at its next turn), as the Linux server gives back all its names.
    RegisteredClassObjects classObjects;
    for (const ServedClass& served : classes) {
        if (!classObjects.Register(served.classId, served.name, served.make, REGCLS_SINGLEUSE,
                                   problem))
            return false;
    }
    // The loop runs until nothing holds the process: an object was handed out and every
    // one of ours (DispatchObject::Count(), which counts the objects returned from members
    // too) and every lock is gone; or none was asked for in time. Each wait returns after
    // an event (a call, a release) or at the deadline, so the check follows every event.
    const uint32_t started = platform::GetTickCount();
    while (true) {
        if (ClassFactory::Created() > 0) {
            classObjects.Revoke();
            if (DispatchObject::Count() == 0 && ClassFactory::Locks() == 0) break;
            platform::WaitForEvents();
            continue;
        }
        const uint32_t waited = platform::GetTickCount() - started;
        if (waited >= firstObjectTimeoutMs && ClassFactory::Locks() == 0) break;
        platform::WaitForEvents(
            waited >= firstObjectTimeoutMs ? -1 : static_cast<int>(firstObjectTimeoutMs - waited));
    }
    classObjects.Revoke();
    return true;
}

}  // namespace com
