// A small INI file: section lines "[name]" and "key=value" lines. Lines the reader does not
// understand (comments, blank lines, other sections) are kept as they were, so rewriting a
// file changes only the keys that were set. Keys and sections compare without regard to case.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CIniFile {
public:
    enum class ELoadResult { Loaded, Missing, Unreadable };

    // Reads the file (CR LF or LF line ends); a missing file gives an empty one.
    ELoadResult Load(const std::string& path);

    // The value of the key with the blanks around it removed; none when the key is absent.
    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    // Replaces the key's value, or adds the key at the end of its section (and the section at
    // the end of the file).
    void Set(const std::string& section, const std::string& key, const std::string& value);

    // Writes the whole file beside the target and renames it into place (LF line ends); the old
    // file stays whole when anything fails.
    bool Save(const std::string& path) const;

private:
    std::vector<std::string> m_vLines;

    // Index of the section's line, or -1.
    long FindSection(const std::string& section) const;
    // Index of the key's line inside the section starting after line sectionLine, or -1.
    long FindKey(long sectionLine, const std::string& key) const;
};
