/*
 * Holds an INI file as a list of lines. Each line is kept verbatim and classified as a section
 * header, a key line or neither, so edits change only the lines they touch and Content writes
 * everything else back as read. Lookups find the first section whose trimmed name matches without
 * regard to case, and take the lines up to the next header as its body. Read, Write, KeyNames and
 * DeleteKey act on that first matching section only, while DeleteSection removes every section of
 * that name.
 */
#include "platform/ProfileText.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::size_t npos = std::string::npos;

}  // namespace

// Blank lines, and lines starting with ';' or '#' after trimming, are neither sections nor keys. A
// header's name runs to the first ']', or to the end when there is none. A key's name runs to the
// first '=', or is the whole line.
ProfileText::Line ProfileText::Parse(const std::string& text) {
    Line line;
    line.text = text;
    const std::string t = Trim(text);
    if (t.empty() || t[0] == ';' || t[0] == '#') return line;
    if (t[0] == '[') {
        line.isSection = true;
        const auto close = t.find(']');
        line.name = Trim(t.substr(1, close == npos ? npos : close - 1));
        return line;
    }
    line.isKey = true;
    line.name = Trim(t.substr(0, t.find('=')));
    return line;
}

ProfileText::ProfileText(const std::string& content) {
    std::string body = content;
    // A UTF-8 byte-order mark is set aside here and put back by Content.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) {
        m_sBom = body.substr(0, 3);
        body.erase(0, 3);
    }
    // The line ending is judged from the first line only: a CRLF there makes Content write CRLF
    // after every line.
    if (const auto nl = body.find('\n'); nl != npos && nl > 0 && body[nl - 1] == '\r') {
        m_sNewline = "\r\n";
    }
    std::size_t start = 0;
    // The loop stops when start reaches the end, so "a\nb\n" gives two lines, not a trailing empty
    // one. Content ends every line with the newline, so a file without a final newline gains one.
    while (start < body.size()) {
        auto nl = body.find('\n', start);
        if (nl == npos) nl = body.size();
        std::string text = body.substr(start, nl - start);
        // A trailing CR is stripped from every line, whatever ending the first line had.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        m_Lines.push_back(Parse(text));
        start = nl + 1;
    }
}

std::size_t ProfileText::FindSection(const std::string& section) const {
    const std::string wanted = Trim(section);
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        if (m_Lines[i].isSection && EqualsIgnoreCase(m_Lines[i].name, wanted)) return i;
    }
    return npos;
}

// Returns the index of the next header, or the line count; the section's lines lie strictly
// between header and this index.
std::size_t ProfileText::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_Lines.size() && !m_Lines[i].isSection) ++i;
    return i;
}

std::optional<std::string> ProfileText::Read(const std::string& section,
                                             const std::string& key) const {
    const std::size_t header = FindSection(section);
    if (header == npos) return std::nullopt;
    const std::string wanted = Trim(key);
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        const Line& line = m_Lines[i];
        if (!line.isKey || !EqualsIgnoreCase(line.name, wanted)) continue;
        const auto eq = line.text.find('=');
        // The value is everything after the first '=', trimmed, and a key line without '=' reads
        // as empty.
        std::string value = eq == npos ? std::string() : Trim(line.text.substr(eq + 1));
        // One matching pair of quotes is removed: k = "a b" reads as a b, while "a' keeps both
        // characters.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

void ProfileText::Write(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string sectionName = Trim(section);
    const std::string keyName = Trim(key);
    const std::size_t header = FindSection(sectionName);
    // A missing section is appended at the end, together with its key.
    if (header == npos) {
        m_Lines.push_back(Parse("[" + sectionName + "]"));
        m_Lines.push_back(Parse(keyName + "=" + value));
        return;
    }
    const std::size_t end = SectionEnd(header);
    std::size_t lastContent = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        Line& line = m_Lines[i];
        if (line.isKey && EqualsIgnoreCase(line.name, keyName)) {
            // The line is rebuilt as name=value, dropping its spacing around '='; the stored name
            // keeps the case it had in the file.
            line = Parse(line.name + "=" + value);
            return;
        }
        // Comment lines count as content as well; only blank lines are passed over. Example: for
        // "[s]", "k=1", "", "[t]" the new key goes in at index 2, before the blank line.
        if (!Trim(line.text).empty()) lastContent = i;
    }
    // New key: after the section's last non-blank line, so blank separators stay in place.
    m_Lines.insert(m_Lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                   Parse(keyName + "=" + value));
}

namespace {

// Names in the order they first appear, each once (compared without regard to case).
class NameList {
  public:
    void Add(const std::string& name) {
        // Empty names are skipped, and a name whose upper-case form was already seen is dropped,
        // so [A] then [a] lists only A.
        if (!name.empty() && m_Seen.insert(ToUpper(name)).second) m_Names.push_back(name);
    }
    std::vector<std::string> Names() && { return std::move(m_Names); }

  private:
    std::vector<std::string> m_Names;
    std::unordered_set<std::string> m_Seen;
};

}  // namespace

std::vector<std::string> ProfileText::SectionNames() const {
    NameList names;
    for (const Line& line : m_Lines) {
        if (line.isSection) names.Add(line.name);
    }
    return std::move(names).Names();
}

std::vector<std::string> ProfileText::KeyNames(const std::string& section) const {
    const std::size_t header = FindSection(section);
    if (header == npos) return {};
    NameList names;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (m_Lines[i].isKey) names.Add(m_Lines[i].name);
    }
    return std::move(names).Names();
}

void ProfileText::DeleteSection(const std::string& section) {
    // FindSection is repeated after each erase, so every section of that name goes, each with its
    // lines up to the next header.
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        m_Lines.erase(m_Lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_Lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    }
}

void ProfileText::DeleteKey(const std::string& section, const std::string& key) {
    const std::size_t header = FindSection(section);
    if (header == npos) return;
    const std::string wanted = Trim(key);
    const auto first = m_Lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
    const auto last = m_Lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header));
    // Every key line of that name in the first matching section is removed, and remove_if keeps
    // the order of the remaining lines.
    m_Lines.erase(std::remove_if(first, last,
                                 [&](const Line& line) {
                                     return line.isKey && EqualsIgnoreCase(line.name, wanted);
                                 }),
                  last);
}

std::string ProfileText::Content() const {
    // Every line, the last one included, is followed by the newline chosen at construction.
    std::string out = m_sBom;
    for (const Line& line : m_Lines) {
        out += line.text;
        out += m_sNewline;
    }
    return out;
}

}  // namespace platform
