// Small text tests shared by the readers of problem files, problem texts and database texts.
#pragma once

#include <cctype>
#include <initializer_list>
#include <string>

// The text with its ASCII letters in upper case (clause and option names are read in any case).
inline std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline bool IsOneOf(const std::string& word, std::initializer_list<const char*> choices)
{
    for (const char* choice : choices)
        if (word == choice)
            return true;
    return false;
}

inline bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

inline bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}
