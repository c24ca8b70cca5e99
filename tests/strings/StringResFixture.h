#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "RegistrySandbox.h"
#include "platform/system/FilesForTesting.h"
#include "strings/modStringRes.h"

// The string resources started in US English, with a registry of the test's own.
namespace testing_support {

class StringResTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(1033); }
    void TearDown() override {
        modStringRes::CloseStringRes();
        platform::SetProgramFolderOverride(std::nullopt);
    }
    static void Start(int32_t language) {
        modStringRes::CloseStringRes();
        modStringRes::InitStringRes();
        modStringRes::SetResLanguage(language);
    }

    RegistrySandbox m_Registry;
};

}  // namespace testing_support

using testing_support::StringResTest;
