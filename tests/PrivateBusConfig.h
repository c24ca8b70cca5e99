#pragma once

#include <QString>

namespace testing_support {

// The configuration of a private D-Bus session bus (for tests and benchmarks): it listens on a
// socket in `listenFolder`, starts the services whose files are in `servicesFolder`, and lets
// every peer of this user own names and call anything (scripts/private-bus-config.sh writes
// the same for the scripts).
inline QString PrivateBusConfig(const QString& listenFolder, const QString& servicesFolder) {
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <servicedir>%2</servicedir>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(listenFolder, servicesFolder);
}

}  // namespace testing_support
