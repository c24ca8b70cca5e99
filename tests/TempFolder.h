#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/system/Files.h"

namespace testing_support {

// UTF-8 texts to and from paths of the standard library: on Windows a path's narrow form is the
// ANSI code page, so the conversion goes through char8_t on both systems.
inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A folder of the test's own in the system's temporary folder, readable by its owner only,
// removed with everything in it when the test ends.
class TempFolder {
  public:
    TempFolder() {
        static constexpr int kTries = 100;
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int i = 0; i < kTries; ++i) {
            const auto candidate = base / ("jantrel-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                // For the owner only, as a runtime folder must be.
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, error);
                m_Folder = candidate;
                return;
            }
        }
        throw std::runtime_error("no temporary folder could be made in " + TextOf(base));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // Give every folder back its write permission so that the removal can go through.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(m_Folder, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink() && it->is_directory(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string Path() const { return TextOf(m_Folder); }
    std::string operator/(const std::string& relative) const { return Path() + "/" + relative; }

    // Creates the file (and the folders before it) with the content.
    std::string File(const std::string& relative, const std::string& content = "x") const {
        const std::string path = *this / relative;
        std::filesystem::create_directories(PathOf(path).parent_path());
        platform::WriteFileAtomically(path, content);
        return path;
    }
    std::string Folder(const std::string& relative) const {
        const std::string path = *this / relative;
        std::filesystem::create_directories(PathOf(path));
        return path;
    }

  private:
    std::filesystem::path m_Folder;
};

}  // namespace testing_support
