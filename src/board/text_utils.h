// Small text and file utilities shared by the whole system. Narrow text is UTF-8.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string WideToNarrow(const std::wstring& text);
std::wstring NarrowToWide(const char* text); // null gives an empty text
std::wstring NarrowToWide(const std::string& text);

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// Whether every byte belongs to a well-formed UTF-8 sequence (no overlong form, surrogate or
// code point beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The text with each byte that belongs to no well-formed UTF-8 sequence written as "\xHH", so
// that a message quoting a file never shows a raw byte.
std::string EscapeInvalidUtf8(std::string_view text);

std::string UIntToString(uint64_t number);
std::wstring NumberToWideString(int64_t number);
// The number with "0" put in front up to width characters (width 0: no padding).
std::string FormatPaddedNumber(int64_t number, unsigned width);
// "" -> "00", "5" -> "05"; longer texts unchanged.
std::string PadToTwoDigits(const std::string& text);
// The special-heuristic bits of the board the progress display showed last; written by the
// display from a solving thread, read anywhere.
extern std::atomic<uint32_t> g_nShownSpecialHeuristics;
// The special heuristics last shown by the progress display, as "1a2bh".
std::string FormatHeuristicsHex();

// Removes the blanks (' ' only) at both ends.
std::string TrimSpaces(const std::string& text);
// Removes the given character at both ends.
std::wstring TrimWideChar(const std::wstring& text, wchar_t c);
// The pieces between separators; a separator at the end gives no empty last piece.
void SplitWideString(std::wstring_view text, std::vector<std::wstring>& pieces, wchar_t separator);

// Removes every occurrence of the character.
void RemoveCharFromWideString(std::wstring& text, wchar_t c);

// True when the path names an existing object that is not a directory.
bool FileExists(const std::wstring& path);

// Keeps the file at path as path + ".BAK" before its writer replaces it. With
// bDeleteOldBackup an old backup is deleted first; a backup that stays in the way makes the
// copy "1" + name + ".BAK" in the same folder (or 2, 3, ...). Nothing happens when path names
// no file. Throws ChessException when the file could not be moved aside, so that the writer
// never overwrites a file without its backup.
void MakeBackupCopy(const std::string& path, bool bDeleteOldBackup);
// The wide-path form; it always deletes the old backup first.
void MakeBackupCopy(const std::wstring& path);
