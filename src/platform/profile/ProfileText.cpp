#include "platform/profile/ProfileText.h"

#include <algorithm>
#include <unordered_set>

#include "platform/system/Text.h"

namespace platform {

namespace {

constexpr std::size_t npos = std::string::npos;

// The blanks that a written value loses at its start: the ASCII white space.
constexpr const char* kLeadingBlanks = " \t\n\v\f\r";

// What a key name begins with that key lists take for a comment.
constexpr char kCommentStart = ';';

std::ptrdiff_t Offset(std::size_t index) {
    return static_cast<std::ptrdiff_t>(index);
}

}  // namespace

ProfileText::Line ProfileText::Parse(const std::string& text, std::string end) {
    Line line;
    line.text = text;
    line.end = std::move(end);
    const std::string t = Trim(text);
    if (!t.empty() && t[0] == '[') {
        // The name runs to the last "]", which may be followed by anything.
        if (const auto close = t.rfind(']'); close != npos && close > 0) {
            line.kind = Kind::Section;
            line.name = Trim(t.substr(1, close - 1));
            return line;
        }
    }
    if (const auto eq = t.find('='); eq != npos) {
        line.kind = Kind::Key;
        line.name = Trim(t.substr(0, eq));
    }
    return line;
}

std::string ProfileText::RawValue(const Line& line) {
    const auto eq = line.text.find('=');
    return eq == npos ? std::string() : Trim(line.text.substr(eq + 1));
}

ProfileText::ProfileText(const std::string& text) {
    if (const auto first = text.find_first_of("\r\n"); first != npos) {
        m_sNewline = text.compare(first, 2, "\r\n") == 0 ? "\r\n" : text.substr(first, 1);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const auto stop = text.find_first_of("\r\n", start);
        if (stop == npos) {
            m_Lines.push_back(Parse(text.substr(start)));
            break;
        }
        const std::size_t after = text.compare(stop, 2, "\r\n") == 0 ? stop + 2 : stop + 1;
        m_Lines.push_back(Parse(text.substr(start, stop - start), text.substr(stop, after - stop)));
        start = after;
    }
}

std::size_t ProfileText::SectionEnd(std::size_t begin) const {
    std::size_t i = begin;
    while (i < m_Lines.size() && m_Lines[i].kind != Kind::Section) ++i;
    return i;
}

std::optional<ProfileText::Range> ProfileText::FindSection(const std::string& section) const {
    const std::string wanted = Trim(section);
    if (wanted.empty()) return Range{0, SectionEnd(0)};
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        if (m_Lines[i].kind == Kind::Section && EqualsIgnoreCase(m_Lines[i].name, wanted)) {
            return Range{i + 1, SectionEnd(i + 1)};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::Read(const std::string& section,
                                             const std::string& key) const {
    const auto range = FindSection(section);
    // The empty name is a name like any other: it finds a line "=v".
    const std::string wanted = Trim(key);
    if (!range) return std::nullopt;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        const Line& line = m_Lines[i];
        if (line.kind != Kind::Key || !EqualsIgnoreCase(line.name, wanted)) continue;
        std::string value = RawValue(line);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

void ProfileText::InsertLine(std::size_t at, const std::string& text) {
    if (at > 0 && m_Lines[at - 1].end.empty()) m_Lines[at - 1].end = m_sNewline;
    m_Lines.insert(m_Lines.begin() + Offset(at), Parse(text, m_sNewline));
}

void ProfileText::Write(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string sectionName = Trim(section);
    const std::string keyName = Trim(key);
    // The value is stored without its leading blanks and with its trailing ones, as the
    // Windows routine stores it.
    const auto first = value.find_first_not_of(kLeadingBlanks);
    const std::string stored = first == npos ? std::string() : value.substr(first);
    const auto range = FindSection(sectionName);
    if (!range) {
        InsertLine(m_Lines.size(), "[" + sectionName + "]");
        InsertLine(m_Lines.size(), keyName + "=" + stored);
        return;
    }
    std::size_t at = range->begin;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        Line& line = m_Lines[i];
        if (line.kind == Kind::Key && EqualsIgnoreCase(line.name, keyName)) {
            if (RawValue(line) != stored) line = Parse(line.name + "=" + stored, line.end);
            return;
        }
        if (!Trim(line.text).empty()) at = i + 1;
    }
    // New key: after the section's last non-blank line, so blank separators stay in place.
    InsertLine(at, keyName + "=" + stored);
}

namespace {

// Names in the order they first appear, each once (compared without regard to case).
class NameList {
  public:
    void Add(const std::string& name) {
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
        if (line.kind == Kind::Section) names.Add(line.name);
    }
    return std::move(names).Names();
}

std::vector<std::string> ProfileText::KeyNames(const std::string& section) const {
    const auto range = FindSection(section);
    if (!range) return {};
    NameList names;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        const Line& line = m_Lines[i];
        // A key that begins with ";" is a comment to the list, though its name still finds it.
        if (line.kind == Kind::Key && !line.name.starts_with(kCommentStart)) names.Add(line.name);
    }
    return std::move(names).Names();
}

void ProfileText::DeleteSection(const std::string& section) {
    const std::string wanted = Trim(section);
    // The lines before the first header have no header of their own to remove.
    if (wanted.empty()) m_Lines.erase(m_Lines.begin(), m_Lines.begin() + Offset(SectionEnd(0)));
    for (std::size_t i = 0; i < m_Lines.size();) {
        if (m_Lines[i].kind == Kind::Section && EqualsIgnoreCase(m_Lines[i].name, wanted)) {
            m_Lines.erase(m_Lines.begin() + Offset(i), m_Lines.begin() + Offset(SectionEnd(i + 1)));
        } else {
            ++i;
        }
    }
}

void ProfileText::DeleteKey(const std::string& section, const std::string& key) {
    const auto range = FindSection(section);
    if (!range) return;
    const std::string wanted = Trim(key);
    const auto first = m_Lines.begin() + Offset(range->begin);
    const auto last = m_Lines.begin() + Offset(range->end);
    m_Lines.erase(std::remove_if(first, last,
                                 [&](const Line& line) {
                                     return line.kind == Kind::Key &&
                                            EqualsIgnoreCase(line.name, wanted);
                                 }),
                  last);
}

std::string ProfileText::Content() const {
    std::string out;
    for (const Line& line : m_Lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

}  // namespace platform
