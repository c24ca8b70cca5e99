#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The type library of an automation server: one dispatch interface and one class per class of
// the server, so that script editors and object browsers list the members. Written with the
// system's type library writer (CreateTypeLib2) and registered with the system (Windows only).
namespace com {

// A member of a class: a method takes any number of VARIANT arguments and returns a VARIANT;
// a property is read (a VARIANT) and written (one VARIANT) as its flags say.
struct TypeLibraryMember {
    std::string name;
    bool isProperty = false;
    bool readable = false;
    bool writable = false;
};

struct TypeLibraryClass {
    std::string name;                        // the class's name in the library ("RecordMove")
    std::string classId;                     // "{...}"
    std::string interfaceId;                 // its dispatch interface, "{...}"
    std::vector<TypeLibraryMember> members;  // dispatch ids 1, 2, ... in this order
};

struct TypeLibraryDescription {
    std::string libraryId;  // "{...}"
    std::string name;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    std::vector<TypeLibraryClass> classes;
};

// Where a type library is registered: for every user (HKEY_LOCAL_MACHINE\Software\Classes)
// or for the current user (HKEY_CURRENT_USER\Software\Classes).
enum class RegistrationScope { Machine, User };

// Whether this user may write the classes of every user (make keys and set values below
// HKEY_LOCAL_MACHINE\Software\Classes); a user who may only read them may not.
bool MachineClassesWritable();

// The current user's local application data folder (%LOCALAPPDATA%), where a library that is
// registered for this user only is written; std::nullopt when it is not known.
std::optional<std::string> UserLibraryFolder();

// Writes the library to a file (replaced when it exists). False, with the reason in *problem,
// when it cannot.
bool WriteTypeLibrary(const TypeLibraryDescription& library, const std::string& path,
                      std::string* problem);

// Registers the library file for the scope (RegisterTypeLib or RegisterTypeLibForUser).
bool RegisterTypeLibrary(const std::string& path, RegistrationScope scope, std::string* problem);

// Removes the registration of a library by its identifier and version (UnRegisterTypeLib or
// UnRegisterTypeLibForUser); a library that is not registered is fine.
bool UnregisterTypeLibrary(const std::string& libraryId, uint16_t majorVersion,
                           uint16_t minorVersion, RegistrationScope scope, std::string* problem);

// The path of a registered library's file (win64), from its registration; std::nullopt when it
// is not registered.
std::optional<std::string> RegisteredTypeLibraryPath(const std::string& libraryId,
                                                     uint16_t majorVersion, uint16_t minorVersion);

// What a library file holds, as LoadTypeLib reads it back: for each class's interface
// identifier, the names of its members with their dispatch ids. std::nullopt, with the reason
// in *problem, when it cannot be loaded or an interface is missing.
struct LoadedMember {
    std::string name;
    int32_t dispatchId = 0;
    bool operator==(const LoadedMember&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const LoadedMember& member) {
        return out << member.name << '=' << member.dispatchId;
    }
};
std::optional<std::vector<LoadedMember>> ReadTypeLibraryMembers(const std::string& path,
                                                                const std::string& interfaceId,
                                                                std::string* problem);

}  // namespace com
