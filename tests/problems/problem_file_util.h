// Helpers of the problem file tests: a temporary folder, file contents, and a comparison of
// two problem records by everything a problem file holds.
#pragma once

#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace problem_file_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp needs a writable buffer ending in six X characters and overwrites those six in
        // place, so the pattern is a mutable string and afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "velmora-problemfile-XXXXXX").string();
        // A null result means no folder was made. Throwing from the constructor also keeps the
        // destructor from running, so nothing is removed for an object that never got its path.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_Path = pattern;
    }
    // Removes the whole tree, so paths handed out by this object are usable only while it lives.
    ~TempFolder() { fs::remove_all(m_Path); }
    // Only joins the names and creates nothing. Pass a relative name: with an absolute one,
    // filesystem::path drops the folder in front.
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

inline void WriteFile(const std::string& path, const std::string& content)
{
    // Binary mode keeps line endings as given. The temporary stream closes at the end of this
    // statement, so a read right after the call sees the full content.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as "", the same as an empty one.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline std::wstring Wide(const std::string& text)
{
    return NarrowToWide(text);
}

// The message of whatever the call throws, wide texts as UTF-8; "" when it throws nothing.
template <class F>
std::string ErrorOf(F&& call)
{
    // Strings thrown as exceptions are not std::exception objects, so each string type needs its
    // own handler. A thrown type not listed here passes through to the caller.
    try {
        call();
    } catch (const std::string& message) {
        return message;
    } catch (const std::wstring& message) {
        return WideToNarrow(message);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Everything a problem file keeps of a problem.
inline void ExpectSameProblem(const TChessProblem& a, const TChessProblem& b)
{
    SCOPED_TRACE("problem " + std::to_string(a.m_nNumber));
    EXPECT_EQ(a.m_nNumber, b.m_nNumber);
    EXPECT_EQ(a.m_cProblemType, b.m_cProblemType);
    EXPECT_EQ(a.m_shPlies, b.m_shPlies);
    EXPECT_EQ(a.m_shOptions, b.m_shOptions);
    EXPECT_EQ(a.m_cThreadsOption, b.m_cThreadsOption);
    EXPECT_EQ(a.m_cThreadsOption2, b.m_cThreadsOption2);
    EXPECT_EQ(a.m_shGuiCheckDepth, b.m_shGuiCheckDepth);
    EXPECT_EQ(a.m_shSchedulerLevelsOption, b.m_shSchedulerLevelsOption);
    EXPECT_EQ(a.m_shLichessLevelsOption, b.m_shLichessLevelsOption);
    EXPECT_EQ(a.m_nGlobRegMB, b.m_nGlobRegMB);
    EXPECT_EQ(a.m_bStopRelaxHeuristicsOnFirstSolution, b.m_bStopRelaxHeuristicsOnFirstSolution);
    EXPECT_EQ(a.m_setRequires, b.m_setRequires);
    EXPECT_EQ(a.m_setAllSolutionsRequires, b.m_setAllSolutionsRequires);
    EXPECT_EQ(a.m_mapHeuristicOptions, b.m_mapHeuristicOptions);
    EXPECT_EQ(a.m_setTags, b.m_setTags);
    EXPECT_EQ(a.m_mapSortIndications, b.m_mapSortIndications);
    EXPECT_EQ(a.m_sDescription, b.m_sDescription);
    // The loop below tests only ia for the end, so equal sizes are what keep ib in range. A failed
    // ASSERT leaves this function alone, and the caller goes on.
    ASSERT_EQ(a.m_mapVariants.size(), b.m_mapVariants.size());
    for (auto ia = a.m_mapVariants.begin(), ib = b.m_mapVariants.begin(); ia != a.m_mapVariants.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        // IsEqual accepts moves that differ only in their written text, so the text comparison,
        // here with the names included, is needed as well.
        EXPECT_TRUE(ia->second.IsEqual(ib->second));
        EXPECT_TRUE(ia->second.IsSameText(ib->second, true));
    }
    // The size check comes first because the loop indexes y by the length of x.
    const auto sameMoves = [](const std::vector<TMove>& x, const std::vector<TMove>& y) {
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!AreMovesEqual(x[i], y[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(sameMoves(a.m_vAnswer, b.m_vAnswer));
    EXPECT_TRUE(sameMoves(a.m_vExpectedSortWhiteMoves, b.m_vExpectedSortWhiteMoves));
    // Compares the 64 fields by content, as the two problems may hold separate boards. Both board
    // pointers must be set.
    EXPECT_EQ(0, std::memcmp(a.m_pStartChessboard->m_cFields, b.m_pStartChessboard->m_cFields, 64));
    EXPECT_EQ(a.m_pStartChessboard->m_shPliesAtRoot, b.m_pStartChessboard->m_shPliesAtRoot);
    EXPECT_EQ(0, std::memcmp(a.m_pCurrentChessboard->m_cFields, b.m_pCurrentChessboard->m_cFields, 64));
    EXPECT_EQ(a.m_pCurrentChessboard->m_shPliesLeft, b.m_pCurrentChessboard->m_shPliesLeft);
}

inline void ExpectSameCollection(const TChessProblemCollection& a, const TChessProblemCollection& b)
{
    ASSERT_EQ(a.m_mapProblems.size(), b.m_mapProblems.size());
    for (auto ia = a.m_mapProblems.begin(), ib = b.m_mapProblems.begin(); ia != a.m_mapProblems.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        // Compares what the pointers refer to, not the pointers. A size mismatch inside one
        // problem ends only that call, so later problems are still compared.
        ExpectSameProblem(*ia->second, *ib->second);
    }
}

} // namespace problem_file_test
