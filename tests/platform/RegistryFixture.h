/*
 * A gtest fixture for the registry suites on both systems, with a RegistrySandbox member and three
 * helpers on raw handles. Create makes or opens a key under HKEY_LOCAL_MACHINE with read and write
 * access, SetText stores a REG_SZ, and Enumerate joins subkey names in index order. Each test must
 * close every raw handle it gets, because TearDown counts them.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "RegistrySandbox.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryForTesting.h"

namespace testing_support {

// A registry of the test's own (RegistrySandbox.h), and no handle left open at the end; the
// suites of the registry functions on either system share it.
class RegistryFixture : public ::testing::Test {
  protected:
    void TearDown() override {
        EXPECT_EQ(platform::OpenRegKeyCount(), 0u) << "a handle was left open";
    }

    static platform::RegKeyHandle Create(const std::string& path) {
        platform::RegKeyHandle key = 0;
        EXPECT_EQ(
            platform::RegCreateKeyExA(platform::kHkeyLocalMachine, path, 0,
                                      platform::kKeyRead | platform::kKeyWrite, &key, nullptr),
            platform::kErrorSuccess);
        return key;
    }
    static int32_t SetText(platform::RegKeyHandle key, const std::string& name,
                           const std::string& text) {
        // The size passed is text.size() + 1, so the stored data includes its terminating NUL.
        return platform::RegSetValueExA(key, name, platform::kRegSz,
                                        reinterpret_cast<const uint8_t*>(text.c_str()),
                                        static_cast<uint32_t>(text.size() + 1));
    }
    static std::string Enumerate(platform::RegKeyHandle key) {
        std::string names;
        for (uint32_t i = 0;; ++i) {
            std::array<char, 256> name{};
            uint32_t cch = name.size();
            // The loop stops at the first call that does not succeed, which is the end of the list
            // or any other error alike.
            if (platform::RegEnumKeyExA(key, i, name.data(), &cch) != platform::kErrorSuccess)
                break;
            names += std::string(name.data(), cch) + ";";
        }
        return names;
    }

    RegistrySandbox m_Registry;
};

}  // namespace testing_support
