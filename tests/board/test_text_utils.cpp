/*
 * Checks the text helpers for numbers, trimming, splitting and UTF-8, and the backup of files on
 * disk. The text tests compare results directly, with edge cases such as empty input and malformed
 * bytes. The BackupCopy tests each work in a fresh temporary folder that is removed afterwards,
 * and they look at file contents to tell which file went where. MakeBackupCopy moves the file
 * rather than copying it, so a test has to write the file again before the next backup.
 */
#include "board/chess_exception.h"
#include "board/text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(TextUtils, Numbers)
{
    EXPECT_EQ(FormatPaddedNumber(7, 3), "007");
    EXPECT_EQ(FormatPaddedNumber(1234, 3), "1234");
    // The width is a minimum: longer numbers are not cut, and 0 adds nothing.
    EXPECT_EQ(FormatPaddedNumber(7, 0), "7");
    EXPECT_EQ(PadToTwoDigits(""), "00");
    EXPECT_EQ(PadToTwoDigits("5"), "05");
    EXPECT_EQ(PadToTwoDigits("12"), "12");
    EXPECT_EQ(PadToTwoDigits("123"), "123");
    // Lies above 2147483647, so a detour through a signed 32-bit number would turn it negative.
    EXPECT_EQ(UIntToString(4000000000u), "4000000000");
    EXPECT_EQ(NumberToWideString(-42), L"-42");

    // The value is global, so it is put back at the end. A failed EXPECT does not leave the test,
    // so the restoring line is still reached.
    const uint32_t saved = g_nShownSpecialHeuristics.exchange(0x8000204);
    EXPECT_EQ(FormatHeuristicsHex(), "8000204h");
    g_nShownSpecialHeuristics = 0;
    EXPECT_EQ(FormatHeuristicsHex(), "0h");
    g_nShownSpecialHeuristics = saved;
}

TEST(TextUtils, Trimming)
{
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    // Only spaces are removed, and a tab stops the trimming: the last space goes, both tabs stay.
    EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(""), "");
    EXPECT_EQ(TrimWideChar(L"\"quoted\"\"", L'"'), L"quoted");
    EXPECT_EQ(TrimWideChar(L"xxx", L'x'), L"");
    EXPECT_EQ(TrimWideChar(L" a ", L'x'), L" a ");
}

TEST(TextUtils, SplitWideString)
{
    // A separator ends a piece instead of opening a new one, so one at the very end adds no empty
    // piece: "a;;" gives "a" and "", and an empty text gives no pieces at all.
    const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
        {L"a;b;;c", {L"a", L"b", L"", L"c"}},
        {L"a;", {L"a"}},
        {L";a", {L"", L"a"}},
        {L";", {L""}},
        {L"abc", {L"abc"}},
        {L"", {}},
        {L"a;;", {L"a", L""}},
    };
    // The old content shows that the function empties the vector before it fills it.
    std::vector<std::wstring> pieces = {L"stale"};
    for (const auto& [text, expected] : cases) {
        SplitWideString(text, pieces, L';');
        EXPECT_EQ(pieces, expected) << WideToNarrow(text);
    }
}

TEST(TextUtils, Utf8RoundTrip)
{
    const std::wstring texts[] = {
        L"Wystąpił błąd: źdźbło, żółć, ĄĘŁŃÓŚŹŻ",
        L"Сталася помилка: ідеальний мат, Ґанок, їжак, Є",
        L"plain ASCII",
        L"\U0001F600 four bytes, \u00E9 two, \u20AC three",
        L"",
    };
    for (const std::wstring& text : texts) {
        const std::string narrow = WideToNarrow(text);
        EXPECT_EQ(NarrowToWide(narrow), text);
        EXPECT_EQ(NarrowToWide(narrow.c_str()), text);
    }
    // Fixed bytes catch an error that both directions share and that a round trip would hide.
    // U+0142 splits into 00101 and 000010, which gives C5 82.
    EXPECT_EQ(WideToNarrow(L"ł"), "\xC5\x82");
    EXPECT_EQ(WideToNarrow(L"ї"), "\xD1\x97");
    EXPECT_EQ(NarrowToWide(static_cast<const char*>(nullptr)), L"");
}

TEST(TextUtils, MalformedUtf8BecomesReplacementCharactersOrIsEscaped)
{
    struct Case {
        std::string narrow;
        std::wstring wide;
        std::string escaped; // for a message: the bytes of no sequence by their values
    };
    const Case cases[] = {
        {"a\x80z", L"a\uFFFDz", "a\\x80z"},                                    // stray continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD", "\\xC0\\xAF"},                           // overlong '/'
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", "\\xED\\xA0\\x80"},            // surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", "\\xF4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"ab\xC5", L"ab\uFFFD", "ab\\xC5"},                                    // cut short at the end
        {"\xC5z", L"\uFFFDz", "\\xC5z"},                                       // cut short by an ASCII byte
    };
    // Each byte that belongs to no valid sequence is replaced or escaped by itself, so the three
    // bytes of a surrogate give three characters. A cut sequence does not swallow what follows:
    // the 'z' after C5 is kept.
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowToWide(c.narrow), c.wide);
        EXPECT_FALSE(IsValidUtf8(c.narrow)) << c.escaped;
        EXPECT_EQ(EscapeInvalidUtf8(c.narrow), c.escaped);
    }
    EXPECT_EQ(WideToNarrow(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    // A replacement character written out, and text of every length, are valid and kept.
    const std::string valid = "\xEF\xBF\xBD \xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xF0\x9F\x98\x80";
    // Valid text may contain U+FFFD itself, so finding that character after decoding does not
    // prove that the input was malformed.
    EXPECT_TRUE(IsValidUtf8(valid));
    EXPECT_EQ(EscapeInvalidUtf8(valid), valid);
}

class BackupCopy : public ::testing::Test {
protected:
    fs::path m_Dir;

    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, which then holds the
        // real name.
        std::string pattern = (fs::temp_directory_path() / "velmora-backup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    std::string Path(const std::string& name) const { return (m_Dir / name).string(); }
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the caller goes on.
    static void Write(const std::string& path, const std::string& content) { std::ofstream(path) << content; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream content;
        content << in.rdbuf();
        // Reading through rdbuf leaves the state of `in` alone, so it is false only when the file
        // could not be opened. An empty file gives "" and not "<missing>".
        return in ? content.str() : "<missing>";
    }
};

TEST_F(BackupCopy, FileExists)
{
    Write(Path("f.cp"), "x");
    fs::create_directory(Path("d"));
    EXPECT_TRUE(FileExists(NarrowToWide(Path("f.cp"))));
    EXPECT_FALSE(FileExists(NarrowToWide(Path("d"))));
    EXPECT_FALSE(FileExists(NarrowToWide(Path("none"))));
}

TEST_F(BackupCopy, ReplacesOldBackup)
{
    const std::string file = Path("p.cp");
    Write(file, "old");
    Write(file + ".BAK", "older");
    MakeBackupCopy(file, true);
    EXPECT_EQ(Read(file + ".BAK"), "old");
    EXPECT_FALSE(fs::exists(file));

    Write(file, "new");
    // The wide overload without a second argument replaces an old backup too.
    MakeBackupCopy(NarrowToWide(file));
    EXPECT_EQ(Read(file + ".BAK"), "new");
    EXPECT_FALSE(fs::exists(Path("1p.cp.BAK")));
}

TEST_F(BackupCopy, NumberedBackupStaysInTheFolder)
{
    const std::string file = Path("p.cp");
    Write(file + ".BAK", "first");
    Write(file, "second");
    MakeBackupCopy(file, false);
    // The number goes before the file name, not before the whole path, which would lead to another
    // folder. The first number not yet taken is used, so earlier backups stay as they are.
    EXPECT_EQ(Read(Path("1p.cp.BAK")), "second");
    Write(file, "third");
    MakeBackupCopy(file, false);
    EXPECT_EQ(Read(Path("2p.cp.BAK")), "third");
    EXPECT_EQ(Read(file + ".BAK"), "first");

    // A backup name that cannot be deleted (a folder) is stepped over as well.
    const std::string other = Path("q.cp");
    // The inner folder keeps a plain delete from removing the one that blocks the backup name.
    fs::create_directories(other + ".BAK/inside");
    Write(other, "q");
    MakeBackupCopy(NarrowToWide(other));
    EXPECT_EQ(Read(Path("1q.cp.BAK")), "q");
    EXPECT_TRUE(fs::is_directory(other + ".BAK/inside"));
}

TEST_F(BackupCopy, NothingToBackUp)
{
    // A missing file and a folder are both passed over without an error, and the folder is not
    // renamed.
    EXPECT_NO_THROW(MakeBackupCopy(Path("missing.cp"), true));
    fs::create_directory(Path("folder"));
    EXPECT_NO_THROW(MakeBackupCopy(Path("folder"), true));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_FALSE(fs::exists(Path("folder.BAK")));
}

TEST_F(BackupCopy, FailureIsReportedAndTheFileKept)
{
    // The longest name a folder entry may have: adding ".BAK" makes a name no file can have.
    const std::string file = Path(std::string(255, 'n'));
    Write(file, "precious");
    try {
        MakeBackupCopy(file, true);
        // Leaves the test at once, so the content check at the end runs only after the expected
        // exception.
        FAIL() << "no error reported";
    } catch (const ChessException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot make a backup copy of " + file);
    }
    EXPECT_EQ(Read(file), "precious");
}
