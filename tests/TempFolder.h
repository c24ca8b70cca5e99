#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "platform/system/Files.h"

namespace testing_support {

// A folder of the test's own, removed with everything in it when the test ends.
class TempFolder {
  public:
    TempFolder() = default;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // Give every folder back its write permission so that the removal can go through.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(Path(), ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink() && it->is_directory(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
    }

    std::string Path() const { return m_Folder.path().toStdString(); }
    std::string operator/(const std::string& relative) const { return Path() + "/" + relative; }

    // Creates the file (and the folders before it) with the content.
    std::string File(const std::string& relative, const std::string& content = "x") const {
        const std::string path = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        platform::WriteFileAtomically(path, content);
        return path;
    }
    std::string Folder(const std::string& relative) const {
        const std::string path = *this / relative;
        std::filesystem::create_directories(path);
        return path;
    }

  private:
    QTemporaryDir m_Folder;
};

}  // namespace testing_support
