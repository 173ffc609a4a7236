/*
 * Checks the FEN writer and the FEN reader of TChessboard against each other and against fixed
 * texts. The writer takes the side to move and the move number from the plies, the en passant
 * field from the last move, and the castlings from the boards back to the root; so the tests set
 * the plies by hand and build lines of moves with Play. The reader takes over the position but not
 * the side to move, and reports through two flags whether the text denies a castling or gives an
 * en passant field. A refused text must leave the board as it was.
 */
#include "problems/fen.h"

#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Only the placement; the tests add the remaining FEN fields where they expect them.
constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

std::string Fen(const TChessboard& board, bool bPlacementOnly = false)
{
    std::string text;
    board.GetFEN(text, bPlacementOnly);
    return text;
}

// Reads text into the board; fails the test when the text is refused.
void Read(TChessboard& board, const char* text)
{
    // The flags are dropped, as callers of this helper only want the position. ASSERT_TRUE leaves
    // only this function: after a refused text the test is marked as failed, but the calling test
    // goes on.
    bool bCastlingDenied = false;
    bool bEnPassantGiven = false;
    ASSERT_TRUE(board.ReadFEN(text, bCastlingDenied, bEnPassantGiven)) << text;
}

// Plays a move on a copy in the next slot, by hand: only what the FEN writer reads.
TChessboard* Play(TChessboard& board, const char* from, const char* to)
{
    // FieldOf takes file and rank from 0, and fields count from a1 along the ranks: "e2" is file
    // 4, rank 1, field 12, and "e4" is field 28.
    const uint8_t f = FieldOf(from[0] - 'a', from[1] - '1');
    const uint8_t t = FieldOf(to[0] - 'a', to[1] - '1');
    // The board played from stays unchanged in its slot. The castling tests need that, since the
    // writer compares the boards of the line. Figure counts, king places and checks are not
    // brought up to date on the copy.
    TChessboard* next = board.CopyToNextSlot();
    next->m_cFields[t] = next->m_cFields[f];
    next->m_cFields[f] = 0;
    // The writer derives the en passant field from this move, so it has to match the change made
    // to the fields.
    next->m_LastMove = TMove{f, t, 0, 0};
    // One ply less changes the side to move and, after a Black move, raises the move number.
    next->m_shPliesLeft = static_cast<uint16_t>(board.m_shPliesLeft - 1);
    return next;
}

// The parts of the record a reader may touch.
void ExpectSameBoard(const TChessboard& a, const TChessboard& b, const char* text)
{
    EXPECT_EQ(std::memcmp(a.m_cFields, b.m_cFields, 64), 0) << text;
    EXPECT_EQ(std::memcmp(a.m_cFigureCounts, b.m_cFigureCounts, sizeof(a.m_cFigureCounts)), 0) << text;
    EXPECT_EQ(a.m_cWhiteKingFile, b.m_cWhiteKingFile) << text;
    EXPECT_EQ(a.m_cWhiteKingRank, b.m_cWhiteKingRank) << text;
    EXPECT_EQ(a.m_cBlackKingFile, b.m_cBlackKingFile) << text;
    EXPECT_EQ(a.m_cBlackKingRank, b.m_cBlackKingRank) << text;
    EXPECT_EQ(a.m_cWhiteKingCheck, b.m_cWhiteKingCheck) << text;
    EXPECT_EQ(a.m_cBlackKingCheck, b.m_cBlackKingCheck) << text;
    EXPECT_EQ(a.m_shState, b.m_shState) << text;
    EXPECT_EQ(a.m_cCaptures, b.m_cCaptures) << text;
    EXPECT_EQ(a.m_bWhiteFigureListsValid, b.m_bWhiteFigureListsValid) << text;
    EXPECT_EQ(a.m_nSpecialHeuristics, b.m_nSpecialHeuristics) << text;
    EXPECT_EQ(a.m_shNodeFlags, b.m_shNodeFlags) << text;
    EXPECT_EQ(a.m_shPliesLeft, b.m_shPliesLeft) << text;
}

} // namespace

TEST(Fen, WritesTheInitialPosition)
{
    TChessboard board(true);
    // An odd number of plies left means White to move. The move number is the plies played since
    // the root, halved, plus one: (1 - 1) / 2 + 1 = 1.
    board.m_shPliesLeft = board.m_shPliesAtRoot = 1;
    Read(board, INITIAL);
    EXPECT_EQ(Fen(board), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(Fen(board, true), INITIAL);

    char buffer[FEN_BUFFER_SIZE];
    // The last argument is the move number to write, in place of the one derived from the plies.
    // With the placement alone it has no effect.
    board.WriteFEN(buffer, false, 64);
    EXPECT_STREQ(buffer, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 64");
    board.WriteFEN(buffer, true, 0);
    EXPECT_STREQ(buffer, INITIAL);

    // Three of five plies are played and two are left: an even number, so Black is to move, and 3
    // / 2 + 1 gives move 2.
    board.m_shPliesAtRoot = 5;
    board.m_shPliesLeft = 2;
    EXPECT_EQ(Fen(board), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 2");
}

TEST(Fen, EnPassantFieldFromTheLastMove)
{
    TChessboard board(true);
    board.m_shPliesLeft = board.m_shPliesAtRoot = 3;
    Read(board, INITIAL);
    TChessboard* afterE4 = Play(board, "e2", "e4");
    // The field passed over is written after any double step, even though no black pawn could
    // capture on e3 here.
    EXPECT_EQ(Fen(*afterE4), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    TChessboard* afterD5 = Play(*afterE4, "d7", "d5");
    EXPECT_EQ(Fen(*afterD5), "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
    TChessboard* afterNf3 = Play(*afterD5, "g1", "f3");
    // A knight move follows, so the d6 of the move before is gone: only the very last move counts.
    EXPECT_EQ(Fen(*afterNf3), "rnbqkbnr/ppp1pppp/8/3p4/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2");

    // A root board has no last move to look at; a single step is no double step.
    TChessboard root(true);
    root.m_shPliesLeft = root.m_shPliesAtRoot = 2;
    Read(root, "4k3/8/8/8/4P3/8/8/4K3");
    // Fields 12 and 28 are e2 and e4. It looks just like a double step, yet the root must still
    // write "-".
    root.m_LastMove = TMove{12, 28, 0, 0};
    EXPECT_EQ(Fen(root), "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
    TChessboard* single = Play(root, "e8", "d8");
    single = Play(*single, "e4", "e5");
    EXPECT_EQ(Fen(*single), "3k4/8/8/4P3/8/8/8/4K3 b - - 0 2");
}

TEST(Fen, CastlingNeedsKingAndRookUnmovedSinceTheRoot)
{
    TChessboard board(true);
    // Nine plies leave room for the six moves played below without the plies left falling below
    // zero.
    board.m_shPliesLeft = board.m_shPliesAtRoot = 9;
    Read(board, "r3k2r/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(Fen(board), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");

    // h1-h2 and back: the rook stands on h1 again but has moved.
    TChessboard* b = Play(board, "h1", "h2");
    b = Play(*b, "a8", "a7");
    b = Play(*b, "h2", "h1");
    EXPECT_EQ(Fen(*b), "4k2r/r7/8/8/8/8/8/R3K2R b Qk - 0 2");
    // The black king goes to f8 and back, which costs k, and a1-b1 costs Q. Nothing is left,
    // although both kings are on their first fields again.
    b = Play(*b, "e8", "f8");
    b = Play(*b, "a1", "b1");
    b = Play(*b, "f8", "e8");
    EXPECT_EQ(Fen(*b, false), "4k2r/r7/8/8/8/8/8/1R2K2R w - - 0 4");

    // A rook that was a knight at the root.
    TChessboard root(true);
    root.m_shPliesLeft = root.m_shPliesAtRoot = 3;
    Read(root, "4k3/8/8/8/8/8/8/4K2N");
    TChessboard* next = Play(root, "e8", "d8");
    // Field 7 is h1. King and rook now stand as for castling and neither has a move on record, but
    // the root had a knight there, so no K is written.
    next->m_cFields[7] = WHITE_ROOK;
    EXPECT_EQ(Fen(*next), "3k4/8/8/8/8/8/8/4K2R b - - 0 1");
}

TEST(Fen, PlacementLetters)
{
    TChessboard board(true);
    board.m_shPliesLeft = 1;
    Read(board, "4k3/8/8/3p4/8/8/8/4K3");
    // The blocked pawn has a figure code of its own on the board; in a FEN it must look like any
    // other pawn.
    board.m_cFields[FieldOf(3, 4)] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(Fen(board, true), "4k3/8/8/3p4/8/8/8/4K3");

    // Polish letters in either case, and blanks around the text.
    Read(board, "  hwgsk3/8/8/8/8/8/8/HWGSK2W  ");
    const uint8_t expected[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_KING, 0, 0, WHITE_ROOK};
    // Fields 0 to 7 are the first rank from a1 to h1; 56 is a8.
    EXPECT_EQ(std::memcmp(board.m_cFields, expected, 8), 0);
    EXPECT_EQ(board.m_cFields[56], BLACK_QUEEN);
    EXPECT_EQ(board.m_cFields[57], BLACK_ROOK);
    EXPECT_EQ(board.m_cFields[58], BLACK_BISHOP);
    EXPECT_EQ(board.m_cFields[59], BLACK_KNIGHT);
    EXPECT_EQ(Fen(board, true), "qrbnk3/8/8/8/8/8/8/QRBNK2R");
    // The rooks on b1 and h1: the reader also counts the figures it places.
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_ROOKS], 2);
}

TEST(Fen, ReaderFlags)
{
    struct Case {
        const char* text;
        bool bCastlingDenied;
        bool bEnPassantGiven;
    };
    // A castling is denied when the text goes on after the placement but does not list one that
    // the position permits. A placement alone denies nothing, while a lone "w" does. A listed
    // castling the position does not permit, such as the q in "Kq", does no harm, and without
    // rooks there is nothing to deny. Any number of blanks may stand between the fields.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R", false, false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", true, false},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/4K2R w", true, false},
        {"4k3/8/8/8/8/8/8/4K2R w K e3 0 1", false, true},
        {"4k3/8/8/8/8/8/8/4K2R   w   K   e3", false, true},
        {"4k3/8/8/8/8/8/8/4K2R w Kq", false, false},
        {"r3k3/8/8/8/8/8/8/4K3 b K - 0 1", true, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false},
    };
    for (const Case& c : cases) {
        TChessboard board(true);
        board.m_shPliesLeft = 1;
        // Starts as true so that a reader that does not write the flag fails in the rows that
        // expect false.
        bool bCastlingDenied = true;
        bool bEnPassantGiven = false;
        ASSERT_TRUE(board.ReadFEN(c.text, bCastlingDenied, bEnPassantGiven)) << c.text;
        EXPECT_EQ(bCastlingDenied, c.bCastlingDenied) << c.text;
        EXPECT_EQ(bEnPassantGiven, c.bEnPassantGiven) << c.text;
        EXPECT_EQ(board.m_shPliesLeft, 1) << c.text; // the side letter is not taken
    }

    // bEnPassantGiven is only ever set.
    TChessboard board(true);
    bool bCastlingDenied = false;
    bool bEnPassantGiven = true;
    Read(board, INITIAL);
    ASSERT_TRUE(board.ReadFEN(INITIAL, bCastlingDenied, bEnPassantGiven));
    EXPECT_TRUE(bEnPassantGiven);
}

// A problem read from its file has no analysis context until it is first solved; its
// castlings come from its own position all the same, before and after a save.
TEST(Fen, CastlingsOfAProblemNeverSolved)
{
    // The first position permits all four castlings, the second only White's short and Black's
    // long one, so a fixed answer could not pass for both.
    const std::string file = "1 #2 { FEN: r3k2r/8/8/8/8/8/8/R3K2R }\n"
                             "2 #2 { FEN: r3k3/8/8/8/8/8/8/4K2R }\n";
    TChessProblemCollection first;
    ReadProblemFileText(file, first);
    TChessProblemCollection again;
    ReadProblemFileText(FormatProblemFileText(first.m_mapProblems, true), again);
    for (const TChessProblemCollection* collection : {&first, &again}) {
        const TChessboard& one = *collection->m_mapProblems.at(1)->m_pStartChessboard;
        const TChessboard& two = *collection->m_mapProblems.at(2)->m_pStartChessboard;
        // This is what the test rests on: with a context present it would no longer show the case
        // of a problem never solved.
        ASSERT_EQ(one.m_pAnalysisContext, nullptr);
        EXPECT_EQ(Fen(one), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        EXPECT_EQ(Fen(two), "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    }

    // Pasting a FEN that denies a castling the position permits is noticed on such a board.
    TChessProblem problem;
    ASSERT_EQ(problem.m_pStartChessboard->m_pAnalysisContext, nullptr);
    const struct {
        const char* text;
        bool bCastlingDenied;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", false},
        {"r3k3/8/8/8/8/8/8/4K3 w K - 0 1", true},
    };
    // The same board takes one text after another, so a castling must be judged by the new
    // position and not by the one it replaces.
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a flag left untouched fails.
        bool bCastlingDenied = !c.bCastlingDenied;
        bool bEnPassantGiven = false;
        ASSERT_TRUE(problem.m_pStartChessboard->ReadFEN(c.text, bCastlingDenied, bEnPassantGiven)) << c.text;
        EXPECT_EQ(bCastlingDenied, c.bCastlingDenied) << c.text;
    }
}

TEST(Fen, BadTextsLeaveTheBoardAsItWas)
{
    // Blanks around a text are trimmed, but a tab is not, so the row that ends in one is refused.
    // In "44p" the two digits already fill the rank and the pawn would be a ninth field. Two kings
    // next to each other attack one another, and a position with both in check is refused.
    const char* bad[] = {
        "",
        "   ",
        "8/8/8/8/8/8/8/8",                               // no kings
        "4k3/8/8/8/8/8/8/4K3/",                          // a ninth, empty rank
        "4k3/8/8/8/8/8/4K3",                             // seven ranks
        "4k3/8/8/8/8/8/8/8/4K3",                         // nine ranks
        "ppppppppp/8/8/8/8/8/8/4K3",                     // nine fields
        "9/4k3/8/8/8/8/8/4K3",
        "44p/4k3/8/8/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/4K2",                           // seven fields
        "4k3/8/8/0/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/4K3X",
        "4k3/8/8/8/8/8/8/4Kx2",
        "4k3/8/8/8/8/8/8/4K-2",
        "4k3/8//8/8/8/8/4K3",
        "4k3 8 8 8 8 8 8 4K3",                           // no slash
        "{4k3/8/8/8/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/4K3{",
        "4k3/8/8/8/8/8/8/P3K3",                          // pawn on the first rank
        "p3k3/8/8/8/8/8/8/4K3",
        "4k3/8/8/8/8/8/8/3KK3",                          // two white kings
        "8/8/8/8/8/8/8/3Kk3",                            // both kings attacked
        "4k3/8/8/8/8/8/8/4K3\t",
        "4k3/8/8/8/8/8/8/4K3\xC3\xA9",
    };
    TChessboard board(true);
    board.m_shPliesLeft = board.m_shPliesAtRoot = 3;
    // Kings, rooks, queens and pawns of both sides stand on the board, so a reader that cleared or
    // filled part of it before refusing would show in the comparison.
    Read(board, "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R");
    board.m_nSpecialHeuristics = 0x1234; // not reset by a refused text
    const TChessboard before = board;
    for (const char* text : bad) {
        // Set to true because a refused text must still clear this flag.
        bool bCastlingDenied = true;
        bool bEnPassantGiven = false;
        EXPECT_FALSE(board.ReadFEN(text, bCastlingDenied, bEnPassantGiven)) << text;
        EXPECT_FALSE(bCastlingDenied) << text;
        EXPECT_FALSE(bEnPassantGiven) << text;
        ExpectSameBoard(board, before, text);
        EXPECT_FALSE(IsValidFEN(text)) << text;
    }
    bool bCastlingDenied = false;
    bool bEnPassantGiven = false;
    // A null text is refused like a bad one.
    EXPECT_FALSE(board.ReadFEN(nullptr, bCastlingDenied, bEnPassantGiven));
    EXPECT_TRUE(IsValidFEN(INITIAL));
    EXPECT_TRUE(IsValidFEN(" 4k3/8/8/8/8/8/8/4K3 w - - 0 1 "));
}

// Random legal-looking placements: what the writer writes, the reader reads back exactly.
TEST(Fen, RoundTripOfRandomPositions)
{
    // The kings are missing here because they are placed separately, exactly one of each colour.
    const uint8_t codes[10] = {WHITE_PAWN,  BLACK_PAWN, WHITE_QUEEN,  BLACK_QUEEN,  WHITE_ROOK,
                               BLACK_ROOK,  WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};
    // The fixed seed gives the same positions in every run, so a failure can be repeated.
    std::mt19937 random(77);
    int read = 0;
    for (int round = 0; round < 500; ++round) {
        TChessboard source(true);
        source.m_shPliesLeft = 1;
        source.m_cFields[random() % 64] = WHITE_KING;
        // Only the white king is on the board yet, so a free field is soon found.
        for (;;) {
            const unsigned f = random() % 64;
            if (source.m_cFields[f] == 0) {
                source.m_cFields[f] = BLACK_KING;
                break;
            }
        }
        // Up to 19 tries, not 19 figures: a try that hits an occupied field, or puts a pawn on the
        // first or last rank (fields 0 to 7 and 56 to 63), is dropped and not repeated.
        for (int n = static_cast<int>(random() % 20); n > 0; --n) {
            const unsigned f = random() % 64;
            const uint8_t code = codes[random() % 10];
            if (source.m_cFields[f] == 0 && ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN || (f >= 8 && f < 56)))
                source.m_cFields[f] = code;
        }
        const std::string text = Fen(source, true);
        TChessboard target(true);
        bool bCastlingDenied = false;
        bool bEnPassantGiven = false;
        if (!target.ReadFEN(text.c_str(), bCastlingDenied, bEnPassantGiven))
            continue; // both kings in check (adjacent kings among them)
        ++read;
        // The fields are compared first, since comparing texts alone would not notice two figure
        // codes that share a letter.
        ASSERT_EQ(std::memcmp(target.m_cFields, source.m_cFields, 64), 0) << text;
        EXPECT_EQ(Fen(target, true), text);
    }
    // Refused positions are skipped above, so without this bound a reader that refused everything
    // would pass.
    EXPECT_GT(read, 300);
}
