#pragma once

#include <string>

namespace testing_support {

// The registry of the test's own on Windows, for the test's lifetime: the process's
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE lead to fresh keys below
// HKEY_CURRENT_USER\Software\JantrelTests\<process>-<number>, which are deleted with everything
// in them when the sandbox ends and the hives are the system's again. Text() and Write() give
// and take the three hives as .reg text, in the form the Linux store keeps in its file.
class RegistrySandbox {
  public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // The sandbox's keys and values as .reg text (version 5 header, each key in a section of
    // its own, subkeys and values in the registry's enumeration order), as an export of the
    // Linux store gives them.
    std::string Text() const;
    // Makes the three hives hold what the .reg text says and nothing else, keeping the keys
    // that the text still has (so that handles open on them stay valid), as a new file of the
    // Linux store does. A text that cannot be parsed is a test failure.
    void Write(const std::string& text) const;
    // Whether nothing has been written to the registry: the hives hold no key and no value.
    bool Untouched() const;
    // The sandbox's key below HKEY_CURRENT_USER ("Software\JantrelTests\<process>-<number>"),
    // the hives of the sandbox being its subkeys HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
    // HKEY_LOCAL_MACHINE.
    const std::string& Location() const { return m_Location; }

  private:
    std::string m_Location;
    void* m_Root = nullptr;  // HKEY of the sandbox's key
    void* m_Hives[3] = {};   // HKEY of each hive's key, in the order above
};

}  // namespace testing_support
