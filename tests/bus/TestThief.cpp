// bus_test_thief: a hostile program of the same user, for the bridge's tests. It tries to take
// a creator's direct connection to its server with the one-time token.
//
//   bus_test_thief attach ADDRESS TOKEN PATH   connects to ADDRESS and presents TOKEN at the
//                                              class object PATH
//   bus_test_thief monitor PATH                watches the bus (BecomeMonitor) and does the same
//                                              with every token it sees crossing
//
// Each try prints one line: "attached", "refused NAME" or "no-connection"; the monitor prints
// "monitoring" once it watches. The monitor runs until it is killed.
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kCallTimeoutMs = 10000;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void TryAttach(const char* address, const char* token, const char* path) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* peer = dbus_connection_open_private(address, &error);
    if (peer == nullptr) {
        dbus_error_free(&error);
        return Say("no-connection");
    }
    dbus_connection_set_exit_on_disconnect(peer, false);
    DBusMessage* call =
        dbus_message_new_method_call(nullptr, path, "org.jantrel.ClassObject", "Attach");
    dbus_message_append_args(call, DBUS_TYPE_STRING, &token, DBUS_TYPE_INVALID);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(peer, call, kCallTimeoutMs, &error);
    dbus_message_unref(call);
    if (reply != nullptr) {
        Say("attached");
        dbus_message_unref(reply);
    } else {
        Say(std::string("refused ") + (error.name ? error.name : "?"));
        dbus_error_free(&error);
    }
    dbus_connection_close(peer);
    dbus_connection_unref(peer);
}

const char* g_Path = nullptr;

// Every reply with two strings whose first is a socket address is a token being handed out.
DBusHandlerResult Watch(DBusConnection*, DBusMessage* message, void*) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        std::strcmp(dbus_message_get_signature(message), "ss") != 0)
        return DBUS_HANDLER_RESULT_HANDLED;
    const char* address = nullptr;
    const char* token = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_STRING,
                              &token, DBUS_TYPE_INVALID) &&
        std::strncmp(address, "unix:", 5) == 0)
        TryAttach(address, token, g_Path);
    return DBUS_HANDLER_RESULT_HANDLED;
}

int Monitor(const char* path) {
    g_Path = path;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "bus_test_thief: no bus: %s\n", error.message);
        return 1;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    DBusMessage* become =
        dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    DBusMessageIter args, rules;
    dbus_message_iter_init_append(become, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &rules);
    const char* rule = "type='method_return'";
    dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule);
    dbus_message_iter_close_container(&args, &rules);
    const dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &flags);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(bus, become, kCallTimeoutMs, &error);
    dbus_message_unref(become);
    if (reply == nullptr) {
        std::fprintf(stderr, "bus_test_thief: BecomeMonitor refused: %s\n", error.message);
        return 1;
    }
    dbus_message_unref(reply);
    dbus_connection_add_filter(bus, Watch, nullptr, nullptr);
    Say("monitoring");
    while (dbus_connection_read_write_dispatch(bus, -1)) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "attach") == 0) {
        TryAttach(argv[2], argv[3], argv[4]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "monitor") == 0) return Monitor(argv[2]);
    std::fprintf(stderr, "usage: bus_test_thief attach ADDRESS TOKEN PATH | monitor PATH\n");
    return 2;
}
