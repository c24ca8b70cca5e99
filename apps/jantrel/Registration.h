#pragma once

#include <ostream>
#include <string>

// Registering the agent's server: a D-Bus service file per class, so that the session bus
// starts the server when a creator first asks for the class, and the class registrations under
// HKEY_CLASSES_ROOT in the registry store, where CreateObject finds the local server.
namespace server_app {

// Writes both for the executable, the service files into servicesFolder (made when missing).
// Returns the exit status: 0, or 1 after saying on `err` what could not be written and why;
// then nothing of the registration is left behind and files it would have replaced keep
// their contents.
int RegisterServer(const std::string& executable, const std::string& servicesFolder,
                   std::ostream& err);

// Removes both: the class, ProgID and type library keys, then the service files (missing ones
// are fine). Returns 0, or 1 after saying on `err` what could not be removed and why; the
// service files stay while the class registrations cannot be removed.
int UnregisterServer(const std::string& servicesFolder, std::ostream& err);

}  // namespace server_app
