#pragma once

#include <ostream>
#include <string>

// Registering the agent's server with COM (Windows): the ProgIDs, the class keys with the
// server's LocalServer32 and the type library, under HKEY_LOCAL_MACHINE\Software\Classes when
// this user may write there, else under HKEY_CURRENT_USER\Software\Classes.
namespace server_app {

// Writes the registration for the executable, all or nothing. Returns 0, or 1 after saying on
// `err` what could not be written and why; then nothing of the registration is left.
int RegisterComServer(const std::string& executable, std::ostream& err);

// Removes the registration from both places and the type library's file. Returns 0, or 1
// after saying on `err` what could not be removed.
int UnregisterComServer(std::ostream& err);

}  // namespace server_app
