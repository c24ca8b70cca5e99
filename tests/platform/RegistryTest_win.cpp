#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "RegistryFixture.h"
#include "platform/registry/RegKey.h"

// The registry functions on Windows are the system's registry: what they write, the system's
// own calls read, and the other way round (in the test's sandbox, RegistrySandbox_win.h).
using platform::RegKey;
using platform::RegValue;

namespace {

using RegistrySystemTest = testing_support::RegistryFixture;

platform::RegKeyHandle LocalMachine() {
    return platform::HiveKey("HKEY_LOCAL_MACHINE");
}

// A value as the system's RegGetValueW reads it: its type and its bytes.
struct SystemValue {
    LSTATUS status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::string bytes;
};

SystemValue ReadSystemValue(const wchar_t* key, const wchar_t* name, DWORD flags) {
    SystemValue value;
    DWORD size = 0;
    value.status = RegGetValueW(HKEY_LOCAL_MACHINE, key, name, flags, &value.type, nullptr, &size);
    if (value.status != ERROR_SUCCESS) return value;
    value.bytes.resize(size);
    value.status =
        RegGetValueW(HKEY_LOCAL_MACHINE, key, name, flags, &value.type, value.bytes.data(), &size);
    value.bytes.resize(size);
    return value;
}

std::string BytesOf(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

TEST_F(RegistrySystemTest, WhatTheFunctionsWriteTheSystemReadsInUtf16) {
    RegKey key = RegKey::Create(LocalMachine(), "SOFTWARE\\Jantrel\\Direct");
    ASSERT_TRUE(key);
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80";
    const std::string expand("%SystemRoot%\\Temp\0", 18);
    const std::string multi("eins\0zw\xc3\xb6lf\0\0", 13);
    const std::string number("\x2a\0\0\0", 4);
    ASSERT_EQ(key.SetText("Text", text), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Expand", {REG_EXPAND_SZ, expand}), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Multi", {REG_MULTI_SZ, multi}), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Number", {REG_DWORD, number}), ERROR_SUCCESS);

    const wchar_t* path = L"SOFTWARE\\Jantrel\\Direct";
    const struct {
        const wchar_t* name;
        DWORD flags;
        DWORD type;
        std::string bytes;
    } rows[] = {
        {L"Text", RRF_RT_REG_SZ, REG_SZ,
         BytesOf(std::wstring(L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600") + L'\0')},
        {L"Expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, REG_EXPAND_SZ,
         BytesOf(std::wstring(L"%SystemRoot%\\Temp", 17) + L'\0')},
        {L"Multi", RRF_RT_REG_MULTI_SZ, REG_MULTI_SZ,
         BytesOf(std::wstring(L"eins\0zw\u00f6lf\0\0", 12))},
        {L"Number", RRF_RT_REG_DWORD, REG_DWORD, number},
    };
    for (const auto& row : rows) {
        const SystemValue value = ReadSystemValue(path, row.name, row.flags);
        const std::string name = testing::PrintToString(std::wstring(row.name));
        ASSERT_EQ(value.status, ERROR_SUCCESS) << name;
        EXPECT_EQ(value.type, row.type) << name;
        EXPECT_EQ(value.bytes, row.bytes) << name;
    }
    // ... and the functions give every value back as it was written.
    EXPECT_EQ(key.Text("Text"), text);
    for (const auto& [name, type, data] :
         {std::tuple{"Expand", REG_EXPAND_SZ, expand}, std::tuple{"Multi", REG_MULTI_SZ, multi},
          std::tuple{"Number", REG_DWORD, number}}) {
        const auto value = key.Value(name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->type, static_cast<uint32_t>(type)) << name;
        EXPECT_EQ(value->data, data) << name;
    }
}

TEST_F(RegistrySystemTest, WhatTheSystemWritesTheFunctionsReadInUtf8AndInTheirOrder) {
    HKEY system = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Jantrel\\FromTheSystem", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &system, nullptr),
              ERROR_SUCCESS);
    for (const wchar_t* name : {L"zulu", L"\u00c4rger", L"beta", L"Alpha"}) {
        HKEY subkey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(system, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &subkey, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(subkey);
        const std::wstring data = std::wstring(name) + L'\0';
        ASSERT_EQ(
            RegSetValueExW(system, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }
    // A text value without its NUL and with half a surrogate pair, as another program may
    // write one: the text up to the end, the lone half as U+FFFD. (The system counts a NUL
    // that follows the data in memory as part of them, so a character follows instead.)
    const wchar_t odd[] = {L'a', 0xD800, L'b', L'!'};
    ASSERT_EQ(RegSetValueExW(system, L"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd),
                             sizeof(odd) - sizeof(wchar_t)),
              ERROR_SUCCESS);
    RegCloseKey(system);

    const RegKey key = RegKey::Open(LocalMachine(), "software\\jantrel\\fromthesystem");
    ASSERT_TRUE(key);
    // Case-insensitive alphabetical order by code point, as the store of Linux lists them.
    const std::vector<std::string> expected = {"Alpha", "beta", "zulu", "\xc3\x84rger"};
    EXPECT_EQ(key.SubkeyNames(), expected);
    auto values = expected;
    values.insert(values.begin() + 2, "Odd");
    EXPECT_EQ(key.ValueNames(), values);
    EXPECT_EQ(key.Text("\xc3\x84RGER"), "\xc3\x84rger");
    EXPECT_EQ(key.Value("Odd")->data,
              "a\xef\xbf\xbd"
              "b");
}

// A key name of 255 characters is the system's own key, found by the system's calls; a longer
// one, which Windows refuses, the functions refuse before asking the system (Wine would take it).
TEST_F(RegistrySystemTest, AKeyNameOf255CharactersIsTheSystemsLimit) {
    RegKey parent = RegKey::Create(LocalMachine(), "SOFTWARE\\Jantrel\\Names");
    ASSERT_TRUE(parent);
    const std::string longest(255, 'n');
    ASSERT_TRUE(RegKey::Create(parent.Handle(), longest));
    HKEY opened = nullptr;
    const std::wstring path = L"SOFTWARE\\Jantrel\\Names\\" + std::wstring(255, L'n');
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    int32_t status = ERROR_SUCCESS;
    EXPECT_FALSE(RegKey::Create(parent.Handle(), longest + "n", &status));
    EXPECT_EQ(status, ERROR_INVALID_PARAMETER);
}
