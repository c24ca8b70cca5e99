// The type library through oleaut32: ICreateTypeLib2 writes it, RegisterTypeLib(ForUser)
// registers it, LoadTypeLibEx reads it back (never registering what it loads: LoadTypeLib would).
#include "com/TypeLibrary.h"

#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <string_view>

#include "platform/system/Text.h"
#include "platform/system/Utf16.h"

// Declared by the Windows SDK's oleauto.h (since Vista SP1) but not by mingw-w64's; oleaut32
// exports them and its import library has them.
extern "C" {
// These take the path as a non-const OLECHAR*, as RegisterTypeLib does, so the callers pass
// std::wstring::data() rather than c_str().
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* helpFolder);
// The registration is found by identifier, version, locale and SYSKIND; the callers pass
// LOCALE_NEUTRAL and SYS_WIN64, the values WriteTypeLibrary writes the library with.
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libraryId, WORD majorVersion, WORD minorVersion,
                                        LCID locale, SYSKIND system);
}

namespace com {

namespace {

// Converts UTF-8 to UTF-16 code units and copies each char16_t into one wchar_t. Windows' wchar_t
// is 16 bits wide, so surrogate pairs stay pairs.
std::wstring Wide(std::string_view utf8) {
    const std::u16string units = platform::Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// A null pointer, as a BSTR may be, gives the empty string.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr) return {};
    return platform::Utf8FromUtf16(reinterpret_cast<const char16_t*>(text));
}

// Formats the HRESULT as eight upper-case hex digits, e.g. E_ACCESSDENIED gives "0x80070005". The
// 16-byte buffer holds those 10 characters and the terminator.
std::string HresultText(HRESULT hr) {
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// Returns true when hr is a failure, and then sets *problem to "<what> failed (0x...)" if problem
// is given. Callers chain it with ||, so the first failing step ends the chain and its message is
// the one kept.
bool Failed(HRESULT hr, const std::string& what, std::string* problem) {
    if (SUCCEEDED(hr)) return false;
    if (problem != nullptr) *problem = what + " failed (" + HresultText(hr) + ")";
    return true;
}

// Parses a braced identifier such as the descriptions hold. On failure the reason quotes the text
// as given.
bool ParseGuid(const std::string& text, GUID* guid, std::string* problem) {
    std::wstring wide = Wide(text);
    if (FAILED(CLSIDFromString(wide.data(), guid))) {
        if (problem != nullptr) *problem = "not an identifier: " + text;
        return false;
    }
    return true;
}

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Ref {
    // The owned interface pointer; null means there is nothing to release.
    T* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p != nullptr) p->Release();
    }
    // Yields the address of p, so a Ref can be passed straight to a COM out parameter (&created
    // gives ICreateTypeInfo**). Every use here is on a fresh, empty Ref.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Initializes COM on this thread for the duration of a call, when it is not yet.
struct ComScope {
    HRESULT hr;
    // S_FALSE, for a thread already in a single-threaded apartment, still counts as success and
    // needs its own CoUninitialize. A thread in another apartment gets RPC_E_CHANGED_MODE: COM
    // stays as it was and nothing is undone.
    ComScope() : hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

// One function of a dispatch interface: a method with a variable list of VARIANT arguments
// (a SAFEARRAY of VARIANT), a property get returning a VARIANT or a property put of one.
bool AddFunction(ICreateTypeInfo* info, UINT index, const TypeLibraryMember& member, MEMBERID id,
                 INVOKEKIND kind, std::string* problem) {
    // The element type of the method's SAFEARRAY parameter. This and parameter stay on the stack
    // while AddFuncDesc reads them through the pointers set below.
    TYPEDESC arrayOfVariants{};
    arrayOfVariants.vt = VT_VARIANT;
    ELEMDESC parameter{};
    FUNCDESC function{};
    function.memid = id;
    function.funckind = FUNC_DISPATCH;
    function.invkind = kind;
    function.callconv = CC_STDCALL;
    // A put returns nothing; a get and a method each return a VARIANT.
    function.elemdescFunc.tdesc.vt = kind == INVOKE_PROPERTYPUT ? VT_VOID : VT_VARIANT;
    // A method gets one [in] SAFEARRAY(VARIANT) parameter, a put gets one [in] VARIANT, and a get
    // gets none.
    if (kind == INVOKE_FUNC) {
        parameter.tdesc.vt = VT_SAFEARRAY;
        parameter.tdesc.lptdesc = &arrayOfVariants;
        parameter.paramdesc.wParamFlags = PARAMFLAG_FIN;
        function.cParams = 1;
        function.cParamsOpt = -1;  // the last parameter takes every argument
    } else if (kind == INVOKE_PROPERTYPUT) {
        parameter.tdesc.vt = VT_VARIANT;
        parameter.paramdesc.wParamFlags = PARAMFLAG_FIN;
        function.cParams = 1;
    }
    // A get has cParams 0 and is given a null parameter list.
    function.lprgelemdescParam = function.cParams > 0 ? &parameter : nullptr;
    const std::string what = "adding the member " + member.name;
    if (Failed(info->AddFuncDesc(index, &function), what, problem)) return false;
    std::wstring name = Wide(member.name);
    std::wstring arguments = L"arguments";
    LPOLESTR names[] = {name.data(), arguments.data()};
    // Only a method also names its parameter; a get or a put passes just the member's name.
    const UINT count = kind == INVOKE_FUNC ? 2 : 1;
    return !Failed(info->SetFuncAndParamNames(index, names, count), what, problem);
}

// Adds the dispatch interface I<name> and the creatable coclass <name> that has it as its default
// interface. Both identifiers are parsed first, so a bad one stops the call before anything is
// added to the library.
bool AddClass(ICreateTypeLib2* library, ITypeInfo* dispatch, const TypeLibraryClass& c,
              std::string* problem) {
    GUID interfaceId{};
    GUID classId{};
    if (!ParseGuid(c.interfaceId, &interfaceId, problem)) return false;
    if (!ParseGuid(c.classId, &classId, problem)) return false;

    // E.g. the class "RecordMove" gets the interface "IRecordMove".
    std::wstring interfaceName = Wide("I" + c.name);
    Ref<ICreateTypeInfo> created;
    if (Failed(library->CreateTypeInfo(interfaceName.data(), TKIND_DISPATCH, &created),
               "making the interface of " + c.name, problem))
        return false;
    HREFTYPE dispatchRef = 0;
    // The interface's base is IDispatch from stdole2, referenced through an HREFTYPE as
    // implemented type 0.
    if (Failed(created->SetGuid(interfaceId), "the interface id of " + c.name, problem) ||
        Failed(created->AddRefTypeInfo(dispatch, &dispatchRef), "IDispatch", problem) ||
        Failed(created->AddImplType(0, dispatchRef), "IDispatch", problem))
        return false;
    // index counts function descriptions and id counts members, so a read-write property's get and
    // put share one dispatch id. E.g. Move (method), Count (read-write) and Name (read-only) give
    // indexes 0, 1, 2, 3 with ids 1, 2, 2, 3. A property with neither flag adds no function but
    // still uses up an id.
    UINT index = 0;
    MEMBERID id = 1;
    for (const TypeLibraryMember& member : c.members) {
        if (!member.isProperty) {
            if (!AddFunction(created.p, index++, member, id, INVOKE_FUNC, problem)) return false;
        } else {
            if (member.readable &&
                !AddFunction(created.p, index++, member, id, INVOKE_PROPERTYGET, problem))
                return false;
            if (member.writable &&
                !AddFunction(created.p, index++, member, id, INVOKE_PROPERTYPUT, problem))
                return false;
        }
        ++id;
    }
    // The interface is laid out before the coclass refers to it.
    if (Failed(created->LayOut(), "laying out the interface of " + c.name, problem)) {
        return false;
    }
    Ref<ITypeInfo> interfaceInfo;
    // AddRefTypeInfo needs an ITypeInfo, and the object made through ICreateTypeInfo also answers
    // that interface.
    if (Failed(created->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&interfaceInfo)),
               "the interface of " + c.name, problem))
        return false;

    std::wstring className = Wide(c.name);
    Ref<ICreateTypeInfo> coclass;
    HREFTYPE interfaceRef = 0;
    // TYPEFLAG_FCANCREATE marks the class as one that can be created. IMPLTYPEFLAG_FDEFAULT makes
    // the interface its default one.
    if (Failed(library->CreateTypeInfo(className.data(), TKIND_COCLASS, &coclass),
               "making the class " + c.name, problem) ||
        Failed(coclass->SetGuid(classId), "the class id of " + c.name, problem) ||
        Failed(coclass->SetTypeFlags(TYPEFLAG_FCANCREATE), "the class " + c.name, problem) ||
        Failed(coclass->AddRefTypeInfo(interfaceInfo.p, &interfaceRef), c.name, problem) ||
        Failed(coclass->AddImplType(0, interfaceRef), c.name, problem) ||
        Failed(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), c.name, problem) ||
        Failed(coclass->LayOut(), "laying out the class " + c.name, problem))
        return false;
    return true;
}

}  // namespace

// Opening the key with create-subkey and set-value rights succeeds only for a user who may write
// there. The key is closed at once, since only the check matters.
bool MachineClassesWritable() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0,
                      KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::optional<std::string> UserLibraryFolder() {
    wchar_t folder[MAX_PATH];
    // The result is 0 when the variable is not set, and the size needed (terminator included) when
    // MAX_PATH is too small; both give std::nullopt. Otherwise it is the length without the
    // terminator.
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return platform::Utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(folder), length));
}

bool WriteTypeLibrary(const TypeLibraryDescription& description, const std::string& path,
                      std::string* problem) {
    // Every oleaut32 type library call below runs inside this scope, on this thread.
    ComScope com;
    GUID libraryId{};
    if (!ParseGuid(description.libraryId, &libraryId, problem)) return false;
    // The system's own library of standard types gives IDispatch, which every interface
    // derives from.
    Ref<ITypeLib> standard;
    // REGKIND_NONE: loading the library registers nothing.
    if (Failed(LoadTypeLibEx(L"stdole2.tlb", REGKIND_NONE, &standard), "loading stdole2.tlb",
               problem)) {
        return false;
    }
    Ref<ITypeInfo> dispatch;
    if (Failed(standard->GetTypeInfoOfGuid(IID_IDispatch, &dispatch), "IDispatch", problem)) {
        return false;
    }
    std::wstring file = Wide(path);
    // A file left from an earlier run would be written over; the writer wants a new one.
    DeleteFileW(file.c_str());
    Ref<ICreateTypeLib2> library;
    // The locale set below, LOCALE_NEUTRAL, is the one UnregisterTypeLibrary and
    // RegisteredTypeLibraryPath look up. SYS_WIN64 is the platform UnregisterTypeLibrary names.
    if (Failed(CreateTypeLib2(SYS_WIN64, file.c_str(), &library), "CreateTypeLib2", problem)) {
        return false;
    }
    std::wstring name = Wide(description.name);
    if (Failed(library->SetGuid(libraryId), "the library id", problem) ||
        Failed(library->SetName(name.data()), "the library name", problem) ||
        Failed(library->SetVersion(description.majorVersion, description.minorVersion),
               "the library version", problem) ||
        Failed(library->SetLcid(LOCALE_NEUTRAL), "the library locale", problem))
        return false;
    // The first class that cannot be added stops the write with its reason, and the library is not
    // saved.
    for (const TypeLibraryClass& c : description.classes) {
        if (!AddClass(library.p, dispatch.p, c, problem)) return false;
    }
    // SaveAllChanges writes the file. When it fails, whatever is at path is deleted, so no
    // unusable library stays there.
    if (Failed(library->SaveAllChanges(), "writing " + path, problem)) {
        DeleteFileW(file.c_str());
        return false;
    }
    return true;
}

// The file is loaded with REGKIND_NONE and then registered explicitly, so the scope alone decides
// where the registration goes.
bool RegisterTypeLibrary(const std::string& path, RegistrationScope scope, std::string* problem) {
    ComScope com;
    std::wstring file = Wide(path);
    Ref<ITypeLib> library;
    if (Failed(LoadTypeLibEx(file.c_str(), REGKIND_NONE, &library), "loading " + path, problem))
        return false;
    const HRESULT hr = scope == RegistrationScope::Machine
                           ? RegisterTypeLib(library.p, file.data(), nullptr)
                           : RegisterTypeLibForUser(library.p, file.data(), nullptr);
    return !Failed(hr, "registering the type library " + path, problem);
}

bool UnregisterTypeLibrary(const std::string& libraryId, uint16_t majorVersion,
                           uint16_t minorVersion, RegistrationScope scope, std::string* problem) {
    ComScope com;
    GUID id{};
    if (!ParseGuid(libraryId, &id, problem)) return false;
    const HRESULT hr =
        scope == RegistrationScope::Machine
            ? UnRegisterTypeLib(id, majorVersion, minorVersion, LOCALE_NEUTRAL, SYS_WIN64)
            : UnRegisterTypeLibForUser(id, majorVersion, minorVersion, LOCALE_NEUTRAL, SYS_WIN64);
    // A library that is not registered (any more) is what was asked for.
    if (hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_LIBNOTREGISTERED) return true;
    return !Failed(hr, "removing the type library's registration", problem);
}

// Runs without a ComScope. An unparsable identifier quietly gives std::nullopt, just as an
// unregistered library does.
std::optional<std::string> RegisteredTypeLibraryPath(const std::string& libraryId,
                                                     uint16_t majorVersion, uint16_t minorVersion) {
    GUID id{};
    if (!ParseGuid(libraryId, &id, nullptr)) return std::nullopt;
    // QueryPathOfRegTypeLib allocates the BSTR; it is freed once converted.
    BSTR path = nullptr;
    if (FAILED(QueryPathOfRegTypeLib(id, majorVersion, minorVersion, LOCALE_NEUTRAL, &path))) {
        return std::nullopt;
    }
    std::string text = Narrow(path);
    SysFreeString(path);
    return text;
}

// Loads the file without registering it and lists the interface's own functions by dispatch id. A
// function whose description cannot be read is skipped rather than failing the whole read.
std::optional<std::vector<LoadedMember>> ReadTypeLibraryMembers(const std::string& path,
                                                                const std::string& interfaceId,
                                                                std::string* problem) {
    ComScope com;
    GUID id{};
    if (!ParseGuid(interfaceId, &id, problem)) return std::nullopt;
    std::wstring file = Wide(path);
    Ref<ITypeLib> library;
    if (Failed(LoadTypeLibEx(file.c_str(), REGKIND_NONE, &library), "loading " + path, problem)) {
        return std::nullopt;
    }
    Ref<ITypeInfo> info;
    if (Failed(library->GetTypeInfoOfGuid(id, &info), "the interface " + interfaceId, problem)) {
        return std::nullopt;
    }
    // cFuncs counts function descriptions, so a property's get and put are counted separately.
    TYPEATTR* attributes = nullptr;
    if (Failed(info->GetTypeAttr(&attributes), "the interface " + interfaceId, problem)) {
        return std::nullopt;
    }
    std::vector<LoadedMember> members;
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(i, &function))) continue;
        // IDispatch's own functions, which the interface inherits, are not its members.
        if (function->memid <= 0 || function->memid >= 0x60000000) {
            info->ReleaseFuncDesc(function);
            continue;
        }
        BSTR name = nullptr;
        UINT count = 0;
        // With room for one name, GetNames returns the function's own name. A property's get and
        // put give the same name and id, so the check below keeps the pair once: e.g. Count with a
        // get and a put at id 2 yields one Count=2.
        if (SUCCEEDED(info->GetNames(function->memid, &name, 1, &count)) && count == 1) {
            LoadedMember member{Narrow(name), function->memid};
            SysFreeString(name);
            bool seen = false;
            for (const LoadedMember& m : members) seen = seen || m == member;
            if (!seen) members.push_back(std::move(member));
        }
        info->ReleaseFuncDesc(function);
    }
    // The attributes are released after the loop; each function description was released as soon
    // as it was read.
    info->ReleaseTypeAttr(attributes);
    return members;
}

}  // namespace com
