#include "problem_file_util.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

using namespace problem_file_test;

namespace {

// The message of reading the text as a whole problem file, "" when it reads.
std::string ReadError(const std::string& text, TChessProblemCollection& collection)
{
    return ErrorOf([&] { ReadProblemFileText(text, collection); });
}

} // namespace

// A problem holds only the placement: the fields after it pass only when they say what every
// problem is solved with, so that no position is solved as another one without a word.
TEST(FenFields, AProblemFileTakesOnlyTheFieldsEveryProblemIsSolvedWith)
{
    struct Case {
        const char* fen;
        const char* fault; // part of the error, "" when the problem reads
    };
    const Case cases[] = {
        // White may castle either way here; 0-0 is a key of the #3 the position is read as.
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w - - 0 1", "FEN castling field \"-\" is not supported"},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w K - 0 1", "FEN castling field \"K\" is not supported"},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w KQ - 0 1", ""},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w QK - 12 40", ""},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w KQkq - 0 1", "FEN castling field \"KQkq\" names a castling the position does not permit."},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R w KK - 0 1", "FEN castling field is invalid: KK"},
        {"8/4p3/8/Q7/5k2/8/8/R3K2R", ""},
        // e5xd6 e.p. mates at once, which a problem's first move never allows.
        {"3rkr2/7R/8/3pP3/8/8/8/4R2K w - d6 0 1", "FEN en passant field \"d6\" is not supported"},
        {"3rkr2/7R/8/3pP3/8/8/8/4R2K w - e3 0 1", "FEN en passant field is invalid: e3"},
        {"3rkr2/7R/8/3pP3/8/8/8/4R2K w - z9 0 1", "FEN en passant field is invalid: z9"},
        {"3rkr2/7R/8/3pP3/8/8/8/4R2K w - c6 0 1", "FEN en passant field is invalid: c6"},
        {"3rkr2/7R/8/3p4/4P3/8/8/4R2K w - d6 0 1", ""}, // no pawn can take
        {"8/8/8/8/8/5K2/8/5k1R b - - 0 1", "FEN side to move \"b\" is not supported"},
        {"7k/8/6K1/8/8/8/8/R7 w - - x 1", "FEN move counter is invalid: x"},
        {"7k/8/6K1/8/8/8/8/R7 w", ""},
        {"7k/8/6K1/8/8/8/8/R7 w - -", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        for (const char* close : {" }", "\n}"}) {
            TChessProblemCollection collection;
            const std::string error = ReadError(std::string("UTF-8\n1 #3 { FEN: ") + c.fen + close + "\n", collection);
            if (*c.fault) {
                EXPECT_NE(error.find(std::string("Error parsing problem 1: ") + c.fault), std::string::npos) << error;
                EXPECT_TRUE(collection.m_mapProblems.empty());
            } else {
                EXPECT_EQ(error, "");
                EXPECT_EQ(collection.m_mapProblems.size(), 1u);
            }
        }
    }
}

// Some editors put a byte-order mark before the first line; it says UTF-8 as the line does.
TEST(FenFields, AByteOrderMarkStartsAReadableFile)
{
    for (const char* head : {"\xEF\xBB\xBFUTF-8\n", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(head);
        TChessProblemCollection collection;
        EXPECT_EQ(ReadError(std::string(head) + "1 #1 { Description: Caf\xC3\xA9\n FEN: 7k/8/6K1/8/8/8/8/R7 }\n", collection),
                  "");
        ASSERT_EQ(collection.m_mapProblems.size(), 1u);
        EXPECT_EQ(collection.m_mapProblems.begin()->second->m_sDescription, L"Caf\u00E9");
    }
}
