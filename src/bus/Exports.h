#pragma once

#include <QDBusVirtualObject>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "bus/VariantCodec.h"

namespace bus {

// The objects this process has handed out, each at a path of its own below kObjectsPath. An
// object answers only the peers that hold a reference to it: the one that created it and those
// it was handed to. Each time a reference goes to a peer, that peer's count goes up; the
// peer's proxies give the count back with Release; the object is dropped when no peer holds
// one any more, or when the peers that hold them leave the bus.
class Exports : public QDBusVirtualObject {
  public:
    Exports();
    ~Exports() override;

    // The address of obj for `peer`, counting one reference for it. creator: the peer made the
    // object (it is terminated when that peer leaves).
    ObjectAddress Export(const automation::ObjectRef& obj, const std::string& peer,
                         bool creator = false);
    // The object at a path of ours, or nullptr.
    automation::ObjectRef Find(const std::string& path) const;
    // The same, when `peer` holds a reference to it.
    automation::ObjectRef FindFor(const std::string& path, const std::string& peer) const;
    // Lets another peer call an object that `grantor` may call, counting one reference for it.
    bool Grant(const std::string& path, const std::string& grantor, const std::string& peer);
    // Drops what a peer held. The objects it created are terminated first.
    void DropPeer(const std::string& peer);

    // Whether `peer` created an object here that it still holds.
    bool HasCreated(const std::string& peer) const;

    std::size_t Count() const { return m_Entries.size(); }
    // Runs when the last object has been dropped.
    void SetOnEmpty(std::function<void()> onEmpty) { m_OnEmpty = std::move(onEmpty); }

    // QDBusVirtualObject
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  private:
    struct Entry {
        automation::ObjectRef object;
        std::string creator;
        std::map<std::string, uint32_t> references;
    };

    void Serve(const QDBusMessage& message, const QDBusConnection& connection);
    // The reply to Introspect: the whole document, also of kObjectsPath itself (its objects
    // as children); UnknownObject for a path without an object.
    QDBusMessage Introspection(const QDBusMessage& message) const;
    void Release(const std::string& path, const std::string& peer, uint32_t count);
    void Erase(std::map<std::string, Entry>::iterator it);

    std::map<std::string, Entry> m_Entries;
    std::map<const automation::Dispatch*, std::string> m_PathOf;
    uint64_t m_NextId = 1;
    std::function<void()> m_OnEmpty;
};

// The references that one call carries to or from `peer`.
class PeerReferences : public ReferenceTable {
  public:
    explicit PeerReferences(std::string peer) : m_sPeer(std::move(peer)) {}
    ObjectAddress Export(const automation::ObjectRef& obj) override;
    automation::ObjectRef Import(const ObjectAddress& address) override;

  private:
    std::string m_sPeer;
};

}  // namespace bus
