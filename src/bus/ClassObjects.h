#pragma once

#include <QDBusVirtualObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/Bus.h"
#include "bus/PeerCredentials.h"

class QDBusServer;
class QTemporaryDir;

namespace bus {

// The class objects of a server, at the path of each class (BusNames.h lists their methods):
// they create objects for the peer that asks, open the direct connection, and take the
// classes a creator serves to its objects. Anyone on the bus may call a class object.
class ClassObjects : public QDBusVirtualObject {
  public:
    explicit ClassObjects(const ServerSettings& settings);
    ~ClassObjects() override;

    // Registers the class objects on a connection (the bus, or a direct one).
    void RegisterOn(QDBusConnection connection);
    // Listens for direct connections on a socket in a folder only this user can enter; false
    // with the reason when it cannot.
    bool Listen(std::string* problem);
    // Whether any object was ever created.
    bool Created() const { return m_bCreated; }
    // The server is ending: it creates nothing more (a creator that asks tries a new server).
    void SetEnding() { m_bEnding = true; }
    // A creator left: the classes it served go.
    void DropCreator(const std::string& peer);
    // Runs once, when the first creator claims this server: it serves that creator only.
    void SetOnClaimed(std::function<void()> onClaimed) { m_OnClaimed = std::move(onClaimed); }
    // Runs when the creator that claimed this server has created nothing within the claim
    // window: the server is of no use to anybody any more.
    void SetOnAbandoned(std::function<void()> onAbandoned) {
        m_OnAbandoned = std::move(onAbandoned);
    }
    // The peer that claimed this server; "" before one has.
    const std::string& Creator() const { return m_Creator; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  private:
    void Serve(const QDBusMessage& message, const QDBusConnection& connection);
    void Attach(const QDBusMessage& message, const QDBusConnection& connection);
    // Nobody new may connect: the socket's name goes.
    void StopListening();
    // Whether this server counts as claimed by its creator without an object yet (other
    // servers count the claims of a peer by the mark).
    void MarkPendingClaim(bool pending);

    // What an Attach must present: the token, from the process that asked for it.
    struct Grant {
        std::string peer;
        PeerCredentials credentials;
    };

    ServerSettings m_Settings;
    std::map<std::string, std::string> m_ClassOfPath;            // path -> ProgID
    std::map<std::string, Grant> m_Tokens;                       // token -> who it was given to
    std::map<std::string, std::vector<std::string>> m_Provided;  // creator -> ProgIDs
    QDBusServer* m_Server = nullptr;
    std::unique_ptr<QTemporaryDir> m_Folder;
    std::string m_Creator;  // the one peer this server serves, once one has asked
    std::string m_BusId;    // the id of the bus that the creators call through
    std::function<void()> m_OnClaimed;
    std::function<void()> m_OnAbandoned;
    // The timer of the claim window checks this flag: it may fire after this object is gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    bool m_bCreated = false;
    bool m_bListening = false;
    bool m_bEnding = false;
};

// The path of a class object: "/" + the ProgID with "/" for ".".
std::string ClassPath(const std::string& progID);

}  // namespace bus
