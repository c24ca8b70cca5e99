#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "automation/Variant.h"

// Automation objects across processes on D-Bus, for the two sides: a creator (the host) that
// has a class's server started and creates objects in it, and that server (the agent's
// executable). Every call is by member name with automation Variants; an object crosses as a
// reference and arrives as a proxy; automation errors cross with their number, source and
// description. Both sides stay single-threaded: while a call waits for its reply the thread
// keeps serving incoming calls and window events.
//
// The bus is the session bus of DBUS_SESSION_BUS_ADDRESS.
namespace bus {

// How long one call waits for its reply at most (a person may be answering a message box on
// the other side), unless a setting says otherwise.
inline constexpr int kDefaultCallTimeoutMs = 60 * 60 * 1000;
// How long the bus may take to start a server and hand out the first object.
inline constexpr int kDefaultStartTimeoutMs = 25 * 1000;

struct ClientSettings {
    int callTimeoutMs = kDefaultCallTimeoutMs;
    int startTimeoutMs = kDefaultStartTimeoutMs;
    // Carry the calls over a direct connection to each server (else through the bus daemon).
    bool peerToPeer = true;
    // Classes of this process's ClassRegistry that the objects this process creates may
    // create in turn (CreateObject of one of these ProgIDs in the server comes back here).
    std::vector<std::string> providedClasses;
    // Variables that the servers the bus starts from now on get (the bus starts them with its
    // own environment, not the creator's): those a server reads as it starts (window system,
    // locale). The bus keeps them for every server it starts later, whoever asks; an empty
    // value stands for an unset variable.
    std::map<std::string, std::string> activationEnvironment;
    // Variables for this creator's own servers only, handed to each once it serves this
    // creator (with the activation environment again, which another creator may have changed
    // meanwhile): those read later (files, folders). kCreatorFolderVariable also sets the
    // server's working folder.
    std::map<std::string, std::string> serverEnvironment;
};

// Makes this process a creator: connects to the bus. Raises error 429 with a description that
// says why when there is no bus. Later calls change the settings.
void InitClient(const ClientSettings& settings);

// Creates an object of a class whose server the bus starts (by its ProgID, which is also the
// server's bus name). A server serves one creator: this process's objects of one server (by
// `server`, its registered command line, when given; else by ProgID) live in one server
// process of their own. Error 429, with the reason, when the bus or the server cannot be
// reached or the class cannot be created.
automation::ObjectRef CreateRemoteObject(const std::string& progID,
                                         const std::string& server = std::string());

// A service object of the process that serves `remote` (kUiAutomationService, ...); error 438
// when the process offers no such service, 5 when `remote` is not a proxy.
automation::ObjectRef GetProcessService(const automation::ObjectRef& remote,
                                        const std::string& name);

// Whether obj is a proxy of an object in another process.
bool IsRemote(const automation::ObjectRef& obj);

// Calls `lost` once, from the loop, when the process that serves `remote` has gone (exited or
// killed). A call waiting on that process ends at once with error 462.
void WatchServer(const automation::ObjectRef& remote, std::function<void()> lost);

// Once the process that serves `remote` counts as gone: "" when it has ended, else what
// happened (the bus has closed, so the connection to it was lost) and whether that process
// still runs.
std::string DescribeServerLoss(const automation::ObjectRef& remote);

// Ends every call of this process that waits for its reply now, with error 462 (the process
// is ending on a signal); calls made afterwards wait as usual.
void AbandonCalls();

// Installs CreateRemoteObject as this process's activator of classes registered with a local
// server (automation::SetLocalServerActivator).
void InstallActivator();

inline constexpr int kDefaultAttachWindowMs = 5 * 1000;
inline constexpr int kDefaultClaimWindowMs = 5 * 1000;
// How many direct connections may wait to be attached at once; a connection beyond them is
// closed as it comes (a creator attaches its one connection within milliseconds).
inline constexpr std::size_t kMaxUnattachedConnections = 64;
// How many servers one peer may hold claimed at once without having created anything in them;
// a further claim is answered Busy.
inline constexpr int kMaxPendingClaims = 4;

struct ServerSettings {
    // The classes of this process's ClassRegistry that the server offers, by ProgID.
    std::vector<std::string> classes;
    // Service objects of the process, by name, made for each creator that asks.
    std::map<std::string, std::function<automation::ObjectRef()>> services;
    int callTimeoutMs = kDefaultCallTimeoutMs;
    // How long a server that was started waits for its first object before it exits.
    int firstObjectTimeoutMs = 30 * 1000;
    // How long a direct connection may stay open without being attached before it is closed.
    int attachWindowMs = kDefaultAttachWindowMs;
    // How long a creator that claimed the server may take to create its first object before
    // the server ends (the bus starts a new one for the next creator).
    int claimWindowMs = kDefaultClaimWindowMs;
};

// Serves the classes until the last object is released (or none is created in time, or the
// creator that claimed the server leaves the bus or creates nothing in time), and
// returns the process's exit status: 0, or 1 when the bus cannot be reached or another
// process already serves the classes (the reason goes to standard error). When a creator
// leaves the bus, every object it created is released as if it had called its Terminate.
int RunServer(const ServerSettings& settings);

}  // namespace bus
