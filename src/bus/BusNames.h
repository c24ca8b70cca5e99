#pragma once

#include <cstdint>

// The names by which automation objects meet on D-Bus. A class's bus name is its ProgID
// ("Jantrel.RecordMove"); its class object lives at the ProgID with "/" for "." and a leading
// "/" ("/Jantrel/RecordMove"); the objects it creates live below kObjectsPath, one path each,
// never reused within a process.
namespace bus {

// The class object: creates objects, hands out the direct connection and the process's
// services. Methods:
//   CreateInstance() -> o                 a new object of the class, for the caller
//   OpenPeerConnection() -> (s address, s token)
//                                          a private socket for the caller's calls; the token
//                                          is good for one Attach, by that caller only
//   Attach(s token)                        (on the direct connection) who the connection is
//   ProvideClasses(as progIDs, v factory)  classes that the caller serves to the objects it
//                                          created: the factory's CreateObject(progID) makes one
//   SetEnvironment(a{say} variables)       the caller's environment for what it creates, the
//                                          values as bytes (an empty value unsets;
//                                          kCreatorFolderVariable is also the working folder,
//                                          and a folder that cannot be entered refuses the
//                                          caller); a{ss} is taken too
//   GetService(s name) -> o                a service object of the server's process
inline constexpr const char* kClassInterface = "org.jantrel.ClassObject";
// A class object's answer when its server cannot create for the caller: it serves another
// creator (a server serves the one creator that first asked it), or it is ending. The bus
// starts another server for the caller's next try.
inline constexpr const char* kServerBusyErrorName = "org.jantrel.ClassObject.Error.Busy";

// Every exported automation object. Methods:
//   Invoke(s member, y kind, av args) -> (v result, av changedArgs)
//                                          kind: 1 method, 2 get, 4 put
//   <Member>(av args) -> (v result, av changedArgs)
//                                          one per member, as a method call; a name the object
//                                          does not have answers UnknownMethod (Invoke of it
//                                          gets error 438)
//   Release(u count)                       drops references the caller held
//   Grant(s peer)                          lets a peer the caller handed a reference to call
//                                          the object
// The changedArgs of a reply are the arguments as the member left them when it changed one (by
// reference), else empty: the caller's arguments stand. The properties (Dispatch::Properties)
// are served through org.freedesktop.DBus.Properties (PropertyCalls.h).
inline constexpr const char* kObjectInterface = "org.jantrel.Automation";
inline constexpr const char* kObjectsPath = "/Jantrel/objects";

// An automation error crosses as this D-Bus error; its body is (s description, i number,
// s source), each text as ay instead when D-Bus cannot carry it as s (as Strings cross).
inline constexpr const char* kAutomationErrorName = "org.jantrel.Automation.Error";

// Invoke kinds on the wire (the values of the automation platform's dispatch flags).
inline constexpr uint8_t kWireMethod = 1;
inline constexpr uint8_t kWireGet = 2;
inline constexpr uint8_t kWirePut = 4;

// The service of the server's process through which its creator drives its windows.
inline constexpr const char* kUiAutomationService = "UiAutomation";

// The variable of the activation environment in which a creator names its working folder, so
// that the servers the bus starts read the relative file names it hands over as it does.
inline constexpr const char* kCreatorFolderVariable = "JANTREL_WORKING_DIRECTORY";

}  // namespace bus
