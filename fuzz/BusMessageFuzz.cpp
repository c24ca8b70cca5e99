// D-Bus messages → automation values: each input is a marshalled D-Bus message (libdbus
// validates it as the bus would); a method call among them is sent over a real peer
// connection to a QtDBus object that decodes its arguments as the bridge does and encodes the
// values again. Decoding may refuse a message (MalformedMessage) or an object it cannot reach
// (AutomationError); anything else, a crash or a sanitizer report, is a finding.
//
// With JANTREL_FUZZ_SEEDS=DIR the target writes a seed corpus of well-formed calls into DIR
// and exits.
#include <dbus/dbus.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "automation/AutomationError.h"
#include "bus/VariantCodec.h"

namespace {

class Plain : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        return {};
    }
};

// Objects of one well-known peer can be reached; any other raises as an unreachable one does.
class Table : public bus::ReferenceTable {
  public:
    bus::ObjectAddress Export(const automation::ObjectRef&) override { return {":1.1", "/o/1"}; }
    automation::ObjectRef Import(const bus::ObjectAddress& address) override {
        if (address.busName != ":1.1")
            automation::RaiseError(automation::err::ObjectDisconnected, "fuzz");
        return std::make_shared<Plain>();
    }
};

// Every String that decoding produced, whatever its bytes, comes back the same when it is
// encoded and decoded again (text crosses as s, or as ay when D-Bus cannot carry it as s).
void CheckTextsSurvive(const automation::Args& args, Table& table) {
    for (const automation::Variant& arg : args) {
        if (arg.Type() != automation::VarType::String) continue;
        // A String encodes to a plain QString or QByteArray, which decodes without a message.
        const automation::Variant back =
            bus::DecodeVariant(bus::EncodeVariant(arg, table).variant(), table);
        if (back.Type() != automation::VarType::String || back.AsString() != arg.AsString())
            std::abort();
    }
}

constexpr const char* kPath = "/fuzz";
constexpr const char* kInterface = "org.jantrel.Fuzz";

class Decoder : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() == QLatin1String("Sync")) {
            synced = true;
            return true;
        }
        Table table;
        for (const QVariant& argument : message.arguments()) {
            try {
                automation::Args args = bus::DecodeArgs(argument, table);
                (void)bus::EncodeArgs(args, table);
                CheckTextsSurvive(args, table);
            } catch (const bus::MalformedMessage&) {
            } catch (const automation::AutomationError&) {
            }
            try {
                (void)bus::EncodeVariant(bus::DecodeVariant(argument, table), table);
            } catch (const bus::MalformedMessage&) {
            } catch (const automation::AutomationError&) {
            }
        }
        return true;
    }
    bool synced = false;
};

struct Loopback {
    QTemporaryDir folder;
    QDBusServer* server = nullptr;
    Decoder decoder;
    DBusConnection* raw = nullptr;

    bool Connect() {
        if (raw) {
            dbus_connection_close(raw);
            dbus_connection_unref(raw);
            raw = nullptr;
        }
        DBusError error;
        dbus_error_init(&error);
        raw = dbus_connection_open_private(server->address().toUtf8().constData(), &error);
        if (!raw) {
            std::fprintf(stderr, "fuzz: cannot connect: %s\n", error.message);
            dbus_error_free(&error);
            return false;
        }
        dbus_connection_set_exit_on_disconnect(raw, false);
        return true;
    }

    // Sends the message, then a Sync call, and serves the loop until Sync has arrived: by
    // then the message has been handled (messages on one connection keep their order).
    void Deliver(DBusMessage* message) {
        if (!raw || !dbus_connection_get_is_connected(raw)) {
            if (!Connect()) std::abort();
        }
        decoder.synced = false;
        dbus_connection_send(raw, message, nullptr);
        DBusMessage* sync = dbus_message_new_method_call(nullptr, kPath, kInterface, "Sync");
        dbus_message_set_no_reply(sync, true);
        dbus_connection_send(raw, sync, nullptr);
        dbus_message_unref(sync);
        dbus_connection_flush(raw);
        QEventLoop loop;
        while (!decoder.synced && dbus_connection_get_is_connected(raw))
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        // Drop whatever came back.
        dbus_connection_read_write(raw, 0);
        while (DBusMessage* in = dbus_connection_pop_message(raw)) dbus_message_unref(in);
    }
};

Loopback* g_Loopback = nullptr;

// --- seeds --------------------------------------------------------------------------------
void AppendVariantByte(DBusMessageIter* into, unsigned char y) {
    DBusMessageIter v;
    dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "y", &v);
    dbus_message_iter_append_basic(&v, DBUS_TYPE_BYTE, &y);
    dbus_message_iter_close_container(into, &v);
}

void AppendArray(DBusMessageIter* into, int32_t lower, int32_t upper, int elements) {
    DBusMessageIter v, s, bounds, pair, items;
    dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, "(a(ii)av)", &v);
    dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &s);
    dbus_message_iter_open_container(&s, DBUS_TYPE_ARRAY, "(ii)", &bounds);
    dbus_message_iter_open_container(&bounds, DBUS_TYPE_STRUCT, nullptr, &pair);
    dbus_message_iter_append_basic(&pair, DBUS_TYPE_INT32, &lower);
    dbus_message_iter_append_basic(&pair, DBUS_TYPE_INT32, &upper);
    dbus_message_iter_close_container(&bounds, &pair);
    dbus_message_iter_close_container(&s, &bounds);
    dbus_message_iter_open_container(&s, DBUS_TYPE_ARRAY, "v", &items);
    for (int k = 0; k < elements; ++k) AppendVariantByte(&items, 0);
    dbus_message_iter_close_container(&s, &items);
    dbus_message_iter_close_container(&v, &s);
    dbus_message_iter_close_container(into, &v);
}

void WriteSeeds(const std::string& folder) {
    for (int seed = 0; seed < 4; ++seed) {
        DBusMessage* m = dbus_message_new_method_call(nullptr, kPath, kInterface, "Invoke");
        DBusMessageIter args, av, v, s;
        dbus_message_iter_init_append(m, &args);
        const char* member = "CommandComplete";
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &member);
        const unsigned char kind = 1;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_BYTE, &kind);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "v", &av);
        AppendVariantByte(&av, seed == 3 ? 10 : 0);
        const dbus_bool_t b = true;
        dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "b", &v);
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &b);
        dbus_message_iter_close_container(&av, &v);
        const int32_t i = 42;
        dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "i", &v);
        dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &i);
        dbus_message_iter_close_container(&av, &v);
        const char* text = "AM X1 Y2 Z3";
        dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "s", &v);
        dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &text);
        dbus_message_iter_close_container(&av, &v);
        if (seed >= 1) {
            const double d = 1.5;
            dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "(d)", &v);
            dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &s);
            dbus_message_iter_append_basic(&s, DBUS_TYPE_DOUBLE, &d);
            dbus_message_iter_close_container(&v, &s);
            dbus_message_iter_close_container(&av, &v);
            const char* peer = ":1.1";
            const char* path = "/o/1";
            dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "(so)", &v);
            dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &s);
            dbus_message_iter_append_basic(&s, DBUS_TYPE_STRING, &peer);
            dbus_message_iter_append_basic(&s, DBUS_TYPE_OBJECT_PATH, &path);
            dbus_message_iter_close_container(&v, &s);
            dbus_message_iter_close_container(&av, &v);
        }
        if (seed >= 2) AppendArray(&av, -1, 1, 3);
        if (seed >= 3) {
            // Text that D-Bus strings cannot hold: a NUL and a byte that is not UTF-8.
            static const char bytes[] = {'R', '\0', 'j', '\xe9'};
            const char* data = bytes;
            DBusMessageIter ay;
            dbus_message_iter_open_container(&av, DBUS_TYPE_VARIANT, "ay", &v);
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "y", &ay);
            dbus_message_iter_append_fixed_array(&ay, DBUS_TYPE_BYTE, &data, int(sizeof bytes));
            dbus_message_iter_close_container(&v, &ay);
            dbus_message_iter_close_container(&av, &v);
        }
        dbus_message_iter_close_container(&args, &av);
        dbus_message_set_serial(m, 1);
        char* bytes = nullptr;
        int length = 0;
        if (dbus_message_marshal(m, &bytes, &length)) {
            std::ofstream(folder + "/seed" + std::to_string(seed), std::ios::binary)
                .write(bytes, length);
            dbus_free(bytes);
        }
        dbus_message_unref(m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (const char* seeds = std::getenv("JANTREL_FUZZ_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    static QCoreApplication app(*argc, *argv);
    g_Loopback = new Loopback;
    g_Loopback->server = new QDBusServer(QStringLiteral("unix:dir=") + g_Loopback->folder.path());
    QObject::connect(g_Loopback->server, &QDBusServer::newConnection,
                     [](const QDBusConnection& connection) {
                         QDBusConnection c(connection);
                         c.registerVirtualObject(QString::fromLatin1(kPath), &g_Loopback->decoder,
                                                 QDBusConnection::SubPath);
                     });
    if (!g_Loopback->server->isConnected() || !g_Loopback->Connect()) {
        std::fprintf(stderr, "fuzz: the loopback connection cannot be made\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dbus_message_demarshal_bytes_needed(reinterpret_cast<const char*>(data), int(size)) !=
        int(size))
        return 0;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* loaded =
        dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error);
    if (!loaded) {
        dbus_error_free(&error);
        return 0;
    }
    // A copy is not locked, so that its header can be pointed at the decoder.
    DBusMessage* message = dbus_message_copy(loaded);
    dbus_message_unref(loaded);
    if (!message) return 0;
    if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
        !dbus_message_contains_unix_fds(message)) {
        dbus_message_set_destination(message, nullptr);
        dbus_message_set_path(message, kPath);
        dbus_message_set_interface(message, kInterface);
        dbus_message_set_member(message, "Decode");
        dbus_message_set_no_reply(message, true);
        g_Loopback->Deliver(message);
    }
    dbus_message_unref(message);
    return 0;
}
