#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The lines of a private-profile (INI) file as UTF-8 text, with the lookups and edits of the
// profile routines.
//
// A line "[name]" starts a section named by the text up to its last "]"; a "[" without a
// closing "]" is an ordinary line. A line with "=" is a key, whatever it begins with (";x=1"
// is the key ";x", "=v" the key with the empty name); other lines are kept but neither found
// nor listed. Lines before the first section header form the section with the empty name.
// Section and key names are trimmed and match case-insensitively, and the first section of a
// name wins. Lines end with CR LF, LF or CR; each line keeps its own line end, and a new line
// gets the first line end of the text (LF in a text without one). Every line that is not changed is
// kept exactly as it was.
class ProfileText {
  public:
    explicit ProfileText(const std::string& text = {});

    // The value of a key, trimmed, with one matching pair of surrounding quotes removed;
    // std::nullopt when the section or the key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;

    // Writes the value without its leading blanks (spaces, tabs, CR, LF, VT, FF; trailing ones
    // stay): replaces it in place (a line that holds that value already stays as it is), or
    // adds the key after the last non-blank line of its section, or appends the section at the
    // end of the text.
    void Write(const std::string& section, const std::string& key, const std::string& value);

    // The names of the sections, in file order; a name that appears again is listed once.
    std::vector<std::string> SectionNames() const;
    // The names of the keys of the first section with that name, listed once each; empty when
    // the section is missing. Names that begin with ";" are comments to the list and left out
    // (those that begin with "#" are listed), and so is the empty name: in a list of
    // NUL-terminated names it would end the list.
    std::vector<std::string> KeyNames(const std::string& section) const;

    // Removes every section of that name, its header and all of its lines.
    void DeleteSection(const std::string& section);
    // Removes every line of the key from the first section of that name.
    void DeleteKey(const std::string& section, const std::string& key);

    std::string Content() const;

  private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text;  // without the line end
        std::string end;   // "\r\n", "\n", "\r", or empty on a last line without one
        Kind kind = Kind::Other;
        std::string name;  // section name or key name, trimmed
    };
    // The lines of one section after its header: [begin, end).
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // The body of the first section with that name; the lines before the first header for the
    // empty name.
    std::optional<Range> FindSection(const std::string& section) const;
    // Index one past the last line of the section whose body starts at `begin`.
    std::size_t SectionEnd(std::size_t begin) const;
    // Inserts a new line before index `at`, giving the line before it a line end if it had none.
    void InsertLine(std::size_t at, const std::string& text);
    static Line Parse(const std::string& text, std::string end = {});
    static std::string RawValue(const Line& line);

    std::vector<Line> m_Lines;
    std::string m_sNewline = "\n";
};

}  // namespace platform
