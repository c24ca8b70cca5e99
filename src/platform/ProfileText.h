#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The lines of a private-profile (INI) file, with the lookups and edits of the profile
// routines. Section and key names match case-insensitively and the first match wins;
// every line that is not changed is kept exactly as it was, comments included.
class ProfileText {
  public:
    explicit ProfileText(const std::string& content = {});

    // The value of a key, trimmed, with one matching pair of surrounding quotes removed;
    // std::nullopt when the section or the key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;

    // Replaces the value in place, or appends the key at the end of its section, or appends
    // the section at the end of the text.
    void Write(const std::string& section, const std::string& key, const std::string& value);

    // The names of the sections, in file order; a name that appears again is listed once.
    std::vector<std::string> SectionNames() const;
    // The names of the keys of the first section with that name, listed once each.
    std::vector<std::string> KeyNames(const std::string& section) const;

    // Removes every section of that name, its header and all of its lines.
    void DeleteSection(const std::string& section);
    // Removes every line of the key from the first section of that name.
    void DeleteKey(const std::string& section, const std::string& key);

    std::string Content() const;

  private:
    struct Line {
        std::string text;  // without the line end
        bool isSection = false;
        std::string name;  // section name or key name, trimmed
        bool isKey = false;
    };

    // Index of the first section header with that name, or npos.
    std::size_t FindSection(const std::string& section) const;
    // Index one past the last line of the section that starts at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    static Line Parse(const std::string& text);

    std::vector<Line> m_Lines;
    std::string m_sBom;
    std::string m_sNewline = "\n";
};

}  // namespace platform
