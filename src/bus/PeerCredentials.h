#pragma once

#include <QDBusConnection>
#include <cstdint>
#include <optional>
#include <string>

namespace bus {

// Who runs a peer: its process and user, as the kernel reports them for a socket.
struct PeerCredentials {
    int64_t pid = -1;
    int64_t uid = -1;
    bool operator==(const PeerCredentials&) const = default;
};

// The credentials of the process at the other end of a direct connection, as the kernel reports
// them for its socket; nullopt when they cannot be read.
std::optional<PeerCredentials> CredentialsOfConnection(const QDBusConnection& connection);

// The credentials that the bus daemon reports for a peer's unique name; nullopt with the reason
// when the daemon does not answer them.
std::optional<PeerCredentials> CredentialsOfBusPeer(const std::string& peer, std::string* problem);

}  // namespace bus
