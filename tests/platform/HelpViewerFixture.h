#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HelpViewerStub.h"
#include "TempFolder.h"

namespace testing_support {

// A recording viewer and a help file whose name a shell would take apart.
class HelpViewerTest : public ::testing::Test {
  protected:
    HelpViewerStub m_Viewer;
    TempFolder m_Folder;
    std::string m_File = m_Folder.File("help files/DEU OV;$(touch x)'.chm");
};

}  // namespace testing_support

using testing_support::HelpViewerTest;
