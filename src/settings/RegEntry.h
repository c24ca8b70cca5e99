#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/Variant.h"
#include "platform/registry/RegKey.h"

// One open key below the maker's base key, HKEY_LOCAL_MACHINE\SOFTWARE\Hollerstam, and its
// string values. Made for one read or write and dropped at once; nothing is cached.
class RegEntry {
  public:
    using Handle = uint32_t;

    RegEntry();
    ~RegEntry();
    RegEntry(const RegEntry&) = delete;
    RegEntry& operator=(const RegEntry&) = delete;

    // Opens an existing key (path relative to the base); raises 5001 when it cannot.
    void OpenKey(const std::string& sKey);
    // Opens a key, creating every missing level; raises 5000 when it cannot.
    void CreateKey(const std::string& sKey);
    // Whether the key exists and can be opened; never raises, keeps the current key.
    bool TestKey(const std::string& sKey);

    // The text of a value of the current key; "" when missing, longer than 254 bytes, or no
    // key is open.
    std::string GetString(const std::string& sName);
    // The value named by the language code of lID followed by sName, else sName.
    std::string GetStringInternational(const std::string& sName, int32_t lID);
    // False for "", "0", "no" and "false" (any case) and when no key is open.
    bool GetBoolean(const std::string& sName);
    // Writes a string value; an empty text deletes the value. Raises 5002 when it cannot.
    void SetString(const std::string& sName, const std::string& sValue);
    void SetBoolean(const std::string& sName, bool bValue);
    void DeleteValue(const std::string& sName);
    // Deletes a subkey of the current key with everything below it; raises 5001 when it
    // cannot be opened.
    void DeleteKey(const std::string& sKey);
    // Deletes sKey below lParentKey with everything below it.
    void DeleteInternal(Handle lParentKey, const std::string& sKey);
    // Copies the current key's values and subkeys into sNewKey (relative to the base): every
    // value whatever its size, with its type. Raises 5000 or 5001 for a subkey that cannot be
    // created or opened.
    void Copy(const std::string& sNewKey);
    // Appends the names of the current key's subkeys; the collection's count afterwards, 0 on
    // any error, a count past 32767 included.
    int16_t Query(std::vector<std::string>& colKeys);
    // Names (row 0) and data (row 1) of the current key's values in a (0 to 2, 0 to n) array.
    int16_t QueryValues(automation::Variant& vResults);
    // The server path registered for a ProgID below HKEY_CLASSES_ROOT; "" when none.
    std::string GetServer(const std::string& sProgID);
    // Removes a ProgID with its class and type library keys below the classes' root
    // (HKEY_CLASSES_ROOT, or an open Software\Classes key of one hive); never raises.
    void RemoveProgID(const std::string& sProgID, Handle lClassesRoot = platform::kHkeyClassesRoot);

    // The handle of the current key; 0 when none is open.
    Handle CurrentKey() const { return lCurrentKey.Handle(); }

  private:
    void CloseKey();
    platform::RegKey OpenInternal(Handle lParentKey, const std::string& sPath);
    platform::RegKey CreateInternal(Handle lParentKey, const std::string& sPath);
    void CopyInternal(platform::RegKey& lTargetKey, const platform::RegKey& lSourceKey);

    platform::RegKey lCurrentKey;
    const std::string sBaseKey;
};
