/*
 * Keeps the file as a list of text lines and parses them anew on each lookup, so no index has to
 * follow the edits. A lookup finds the section line first, then scans the key lines up to the next
 * section line. Set changes or inserts lines in memory, and nothing reaches the disk until Save.
 * Where a section or a key is repeated, the first one is used.
 */
#include "platform/ini_file.h"

#include "platform/files.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter b. The casts keep negative char values, such as UTF-8 bytes, out of tolower, which
    // is undefined for them.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a section line, or none.
std::optional<std::string> SectionName(const std::string& line)
{
    const std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    // Text after the bracket is ignored: "[ chess ] x" gives "chess". "[]" gives an empty name,
    // which still counts as a section line.
    return Trim(text.substr(1, close - 1));
}

// Splits a key line at its first '='; false for any other line.
bool SplitKeyLine(const std::string& line, std::string& key, std::string& value)
{
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#' || text[0] == '[')
        return false;
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    key = Trim(text.substr(0, equals));
    // Later equals signs belong to the value: "a = b=c" gives "a" and "b=c". An empty value is
    // accepted, an empty key is not.
    value = Trim(text.substr(equals + 1));
    return !key.empty();
}

} // namespace

CIniFile::ELoadResult CIniFile::Load(const std::string& path)
{
    m_vLines.clear();
    const TFileAttributes attributes = GetFileAttributes(path);
    if (!attributes.m_bExists)
        return ELoadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (attributes.m_bDirectory || !in)
        return ELoadResult::Unreadable;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_vLines.push_back(line);
    }
    // Reaching the end of the file sets only the eof and fail bits; bad means a read error, and
    // the lines read before it stay in the list.
    if (in.bad())
        return ELoadResult::Unreadable;
    return ELoadResult::Loaded;
}

long CIniFile::FindSection(const std::string& section) const
{
    for (size_t i = 0; i < m_vLines.size(); ++i)
        if (const auto name = SectionName(m_vLines[i]); name && SameNoCase(*name, section))
            return static_cast<long>(i);
    return -1;
}

long CIniFile::FindKey(long sectionLine, const std::string& key) const
{
    std::string name, value;
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < m_vLines.size(); ++i) {
        if (SectionName(m_vLines[i]))
            break;
        if (SplitKeyLine(m_vLines[i], name, value) && SameNoCase(name, key))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> CIniFile::Get(const std::string& section, const std::string& key) const
{
    const long sectionLine = FindSection(section);
    if (sectionLine < 0)
        return std::nullopt;
    const long keyLine = FindKey(sectionLine, key);
    if (keyLine < 0)
        return std::nullopt;
    std::string name, value;
    SplitKeyLine(m_vLines[static_cast<size_t>(keyLine)], name, value);
    return value;
}

void CIniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    long sectionLine = FindSection(section);
    if (sectionLine < 0) {
        m_vLines.push_back("[" + section + "]");
        sectionLine = static_cast<long>(m_vLines.size()) - 1;
    }
    const long keyLine = FindKey(sectionLine, key);
    if (keyLine >= 0) {
        m_vLines[static_cast<size_t>(keyLine)] = key + "=" + value;
        return;
    }
    // After the section's last key line, so blank lines and comments before the next section
    // stay where they are.
    size_t insertAt = static_cast<size_t>(sectionLine) + 1;
    std::string name, ignored;
    // With "[chess]", "a=1", "" and "[x]", insertAt starts at 1 and moves to 2 after "a=1", so the
    // new key lands before the blank line. A section without keys gets it right below its header.
    for (size_t i = insertAt; i < m_vLines.size() && !SectionName(m_vLines[i]); ++i)
        if (SplitKeyLine(m_vLines[i], name, ignored))
            insertAt = i + 1;
    m_vLines.insert(m_vLines.begin() + static_cast<long>(insertAt), key + "=" + value);
}

bool CIniFile::Save(const std::string& path) const
{
    std::string content;
    for (const std::string& line : m_vLines)
        content += line + '\n';
    CReplacingFile file(path);
    // The first failing step ends the chain; without a successful Commit the destructor removes
    // the temporary file.
    return file.IsOpen() && file.Write(content.data(), content.size()) && file.Commit();
}
