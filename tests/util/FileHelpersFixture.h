#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

// A folder of the test's own for the file helpers.
namespace testing_support {

class FileHelpers : public ::testing::Test {
  protected:
    static void MakeReadOnly(const std::string& path) {
        namespace fs = std::filesystem;
        fs::permissions(PathOf(path),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    TempFolder m_Root;
    std::string root = m_Root.Path();
};

}  // namespace testing_support

using testing_support::FileHelpers;
