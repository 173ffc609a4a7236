/*
 * Plays moves given as text on set-up boards and compares the positions, fields and errors that
 * come back. ExpandShortMove turns a short text into the long form, FindPosFrom finds the field a
 * man comes from, MakeMove takes either form and returns the board after the move, and
 * PlayMovesFromText plays a whole line. Refusal shows in different ways: the two playing functions
 * return nullptr, FindPosFrom throws a std::string, and ExpandShortMove throws one or returns "".
 * The line tests also depend on the global displayed board and on redo lists keyed by problem
 * number, which their fixture sets up and clears.
 */
#include "board/chess_exception.h"
#include "board/text.h"
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "problems/variant.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Gives the field name or the thrown text as one string, so that a test compares both outcomes
// alike. File 6 and rank 0 become "g1": the two chars in braces build a string of two letters.
std::string FindPosFromOrError(const TChessboard& board, uint8_t figure, const char* to, char disambiguation)
{
    try {
        const int from = FindPosFrom(board, figure, Field(to), disambiguation);
        return {static_cast<char>('a' + FileOf(from)), static_cast<char>('1' + RankOf(from))};
    } catch (const std::string& e) {
        return e;
    }
}

// A stored move carries its text beside the parsed move, and both are filled here. bWhite tells
// String2Move whose move the text is, so "e7-e5" is given with false.
TVariantMove StoredMove(const char* text, bool bWhite)
{
    TVariantMove move;
    move.m_sText = text;
    String2Move(move.m_Move, text, bWhite);
    return move;
}

// The shown board belongs to a problem whose redo list the tests watch.
class RedoListTest : public testing::Test {
protected:
    // The tests fill g_mapRedoLists[7], so the problem number here must match. The links from
    // board to problem and from the global to the board are in place before a test plays its first
    // move.
    void SetUp() override
    {
        m_Problem.m_nNumber = 7;
        m_pBoard = MakeInitialBoard(9);
        m_pBoard->m_pProblem = &m_Problem;
        g_pDisplayedChessboard = m_pBoard.get();
    }
    // The globals outlive the fixture: a displayed pointer left behind would dangle once m_pBoard
    // is destroyed, and old redo entries would reach the next test.
    void TearDown() override
    {
        g_pDisplayedChessboard = nullptr;
        g_mapRedoLists.clear();
    }
    // The text is parsed as White's move, which fits the entries used here: they are first moves
    // from the initial position.
    static TMoveWithText Entry(const char* text)
    {
        TMoveWithText entry{};
        String2Move(entry.m_Move, text, true);
        entry.m_sText = text;
        return entry;
    }

    // Declared before m_pBoard and so destroyed after it, because the board keeps a pointer to
    // this problem.
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pBoard;
};

} // namespace

TEST(PlayMoves, ShortAndLongTextsGiveTheSamePosition)
{
    auto board = MakeInitialBoard(9);
    TChessboard* viaShort = MakeMove(*board, "e4", nullptr);
    ASSERT_NE(viaShort, nullptr);
    // Kept as text, so the comparison does not depend on what the later MakeMove calls do with the
    // board returned first.
    const std::string expected = FieldsText(*viaShort);
    // Leading blanks, a capture sign on an empty target and a check sign without check are all
    // accepted and change nothing in the result.
    for (const char* text : {"e2-e4", "e2:e4", "  e4", "e4+"}) {
        TChessboard* after = MakeMove(*board, text, nullptr);
        ASSERT_NE(after, nullptr) << text;
        EXPECT_EQ(FieldsText(*after), expected) << text;
        EXPECT_EQ(after->m_pPrevious, board.get());
        EXPECT_EQ(after->m_shPliesLeft, 8);
        EXPECT_EQ(after->m_LastMove.m_cTo, Field("e4"));
    }
    EXPECT_EQ(FieldsText(*board), FieldsText(*MakeInitialBoard(9))) << "the board itself is not changed";
}

TEST(PlayMoves, MakeMoveRefusesWhatIsNoLegalMove)
{
    // The knights on g1 and d2 both reach f3, so the text must pick one: "Ngf3" does it by file,
    // "N1f3" by rank.
    auto knights = MakeRootBoard("Ke1 Ng1 Nd2 ke8", 9);
    EXPECT_EQ(MakeMove(*knights, "Nf3", nullptr), nullptr) << "two knights, no disambiguation";
    TChessboard* ngf3 = MakeMove(*knights, "Ngf3", nullptr);
    ASSERT_NE(ngf3, nullptr);
    EXPECT_EQ(ngf3->m_LastMove.m_cFrom, Field("g1"));
    TChessboard* n1f3 = MakeMove(*knights, "N1f3", nullptr);
    ASSERT_NE(n1f3, nullptr);
    EXPECT_EQ(n1f3->m_LastMove.m_cFrom, Field("g1"));
    EXPECT_EQ(MakeMove(*knights, "Nbf3", nullptr), nullptr) << "no knight on the b-file";

    auto promotion = MakeRootBoard("Ka1 Pe7 kh6", 9);
    // A pawn reaching the last rank needs its promotion letter; without one the move is refused,
    // and no queen is assumed.
    EXPECT_EQ(MakeMove(*promotion, "e7-e8", nullptr), nullptr);
    TChessboard* queen = MakeMove(*promotion, "e7-e8Q", nullptr);
    ASSERT_NE(queen, nullptr);
    EXPECT_EQ(queen->m_cFields[Field("e8")], WHITE_QUEEN);
    TChessboard* knight = MakeMove(*promotion, "e8N", nullptr);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->m_cFields[Field("e8")], WHITE_KNIGHT);

    auto castling = MakeRootBoard("Ke1 Rh1 ke8", 9);
    // Castling must match to its end: the trailing blank alone makes it fail, while a blank after
    // a long pawn move such as "e2:e4 " is accepted.
    EXPECT_EQ(MakeMove(*castling, "0-0 ", nullptr), nullptr);
    TChessboard* castled = MakeMove(*castling, "0-0", nullptr);
    ASSERT_NE(castled, nullptr);
    EXPECT_EQ(FieldsText(*castled), "Rf1 Kg1 ke8");

    auto initial = MakeInitialBoard(9);
    // These fail for different reasons: fields off the board, a blocked line ("Bf4", "Qd1-h5"),
    // White's own man on the target ("Kxe2"), Black's pawn with White to move ("e7-e5"), castling
    // through standing men. "1.e4" shows that MakeMove takes no move number; PlayMovesFromText
    // does.
    for (const char* text : {"", "0", "0-0", "O-O", "zz", "e2-e9", "e2-e5", "Ke1-e2", "Ng1-f3Q",
                             "Bf4", "Kxe2", "ed", "Qd1-h5", "e7-e5", "Nf3=", "1.e4", "Zg1-f3"})
        EXPECT_EQ(MakeMove(*initial, text, nullptr), nullptr) << text;
    // With no plies left even a legal first move is refused.
    auto noPlies = MakeInitialBoard(0);
    EXPECT_EQ(MakeMove(*noPlies, "e2-e4", nullptr), nullptr);
}

TEST(PlayMoves, ShortNotationIsExpandedOnTheBoard)
{
    auto initial = MakeInitialBoard(9);
    EXPECT_EQ(initial->ExpandShortMove("Nf3"), "Ng1-f3");
    EXPECT_EQ(initial->ExpandShortMove("e4"), "e2-e4");
    // S is taken as a knight's letter too, and the long form keeps the letter that was typed.
    EXPECT_EQ(initial->ExpandShortMove("Sf3"), "Sg1-f3");
    // An empty result means there was nothing to expand: the text is already long, is castling, or
    // has no complete target. It is distinct from the throw for an ambiguous text further down.
    EXPECT_EQ(initial->ExpandShortMove("e2-e4"), "");
    EXPECT_EQ(initial->ExpandShortMove("e2:e4"), "");
    EXPECT_EQ(initial->ExpandShortMove("0-0"), "");
    EXPECT_EQ(initial->ExpandShortMove("N3"), "");

    // Captures given by two files.
    TChessboard* open = Play(*initial, "e4 d5");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->ExpandShortMove("ed"), "e4-d5");
    EXPECT_EQ(open->ExpandShortMove("exd5"), "e4-d5");
    EXPECT_EQ(open->ExpandShortMove("ea"), "");
    TChessboard* taken = MakeMove(*open, "exd5", nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->m_LastMove.m_cFrom, Field("e4"));

    auto promotion = MakeRootBoard("Ka1 Pe7 nd8 kh6", 9);
    // The long form keeps the promotion letter but drops the capture and check signs: "exd8Q+"
    // gives "e7-d8Q".
    EXPECT_EQ(promotion->ExpandShortMove("exd8Q+"), "e7-d8Q");
    EXPECT_EQ(promotion->ExpandShortMove("e8R"), "e7-e8R");

    // All three queens reach e1: h4 along the diagonal, h1 along the rank, e4 down the file.
    // "Q1e1" leaves the one on rank 1 and "Qee1" the one on the e-file, while the bare "Qe1"
    // throws.
    auto queens = MakeRootBoard("Ka2 Qh4 Qh1 Qe4 kc8", 9);
    EXPECT_EQ(queens->ExpandShortMove("Q1e1"), "Qh1-e1");
    EXPECT_EQ(queens->ExpandShortMove("Qee1"), "Qe4-e1");
    EXPECT_THROW(queens->ExpandShortMove("Qe1"), std::string);
    EXPECT_THROW(queens->ExpandShortMove("Qh4e1"), std::string) << "one character picks the queen, and rank 4 has two";
}

// A figure type without colour stands for the side to move, so FIGURE_PAWN finds White's pawn at
// first and Black's after d2-d4. A coloured code finds its own man even when the other side is to
// move, as BLACK_KNIGHT does on g8.
TEST(PlayMoves, FindPosFromByGeometry)
{
    auto initial = MakeInitialBoard(9);
    EXPECT_EQ(FindPosFromOrError(*initial, FIGURE_KNIGHT, "f3", ' '), "g1");
    EXPECT_EQ(FindPosFromOrError(*initial, FIGURE_PAWN, "e4", ' '), "e2");
    EXPECT_EQ(FindPosFromOrError(*initial, FIGURE_PAWN, "e3", ' '), "e2");
    EXPECT_EQ(FindPosFromOrError(*initial, FIGURE_BISHOP, "e3", ' '), "Error in FindPosFrom()");
    EXPECT_EQ(FindPosFromOrError(*initial, 3, "e3", ' '), "Error in FindPosFrom()");
    EXPECT_EQ(FindPosFromOrError(*initial, BLACK_KNIGHT, "f6", ' '), "g8");

    // A black pawn taking en passant from e4 to d3 after White's d2-d4.
    auto board = MakeRootBoard("Ke1 Pd2 pe4 ke8", 9);
    // The double step is really played, because d3 is empty and a capture there is possible just
    // after this move. After e4:d3 the pawn on d4 must be gone as well.
    TChessboard* afterD4 = Play(*board, "d2-d4");
    ASSERT_NE(afterD4, nullptr);
    EXPECT_EQ(FindPosFromOrError(*afterD4, FIGURE_PAWN, "d3", ' '), "e4");
    TChessboard* taken = MakeMove(*afterD4, "e4:d3", nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(FieldsText(*taken), "Ke1 pd3 ke8");

    // A double step through an occupied field is no double step at all.
    auto blocked = MakeRootBoard("Ke1 Pe2 Ne3 ke8", 9);
    EXPECT_EQ(FindPosFromOrError(*blocked, FIGURE_PAWN, "e4", ' '), "Error in FindPosFrom()");
}

TEST(PlayMoves, LegalityAndStoredMoves)
{
    auto initial = MakeInitialBoard(9);
    EXPECT_TRUE(initial->IsMoveLegal({Field("e2"), Field("e4"), 0, 0}));
    EXPECT_FALSE(initial->IsMoveLegal({Field("e2"), Field("e5"), 0, 0}));
    EXPECT_FALSE(initial->IsMoveLegal({Field("e7"), Field("e5"), 0, 0}));
    // Castling given as the king's two-field step is refused while the bishop on f1 and the knight
    // on g1 stand in between.
    EXPECT_FALSE(initial->IsMoveLegal({Field("e1"), Field("g1"), 0, 0}));
    // The knight on e2 shields its king from the rook on e8, so it may not leave the file, but the
    // king itself may step to d1.
    auto pinned = MakeRootBoard("Ke1 Ne2 re8 ka8", 9);
    EXPECT_FALSE(pinned->IsMoveLegal({Field("e2"), Field("c3"), 0, 0}));
    EXPECT_TRUE(pinned->IsMoveLegal({Field("e1"), Field("d1"), 0, 0}));

    auto bishop = MakeRootBoard("Ke1 Bc1 Pd2 ke8", 9);
    EXPECT_FALSE(bishop->IsStoredMoveValid(StoredMove("Bc1-h6", true)));
    auto queen = MakeRootBoard("Ke1 Qa1 ke8", 9);
    // The letter in the text need not name the man on the field: "Ra1-a8" passes with a queen on
    // a1, who can go there, while "Na1-b3" is no queen's move and fails.
    EXPECT_TRUE(queen->IsStoredMoveValid(StoredMove("Ra1-a8", true)));
    EXPECT_TRUE(queen->IsStoredMoveValid(StoredMove("Qa1-h8", true)));
    EXPECT_FALSE(queen->IsStoredMoveValid(StoredMove("Na1-b3", true)));
    auto knight = MakeRootBoard("Ke1 Ng1 ke8", 9);
    EXPECT_TRUE(knight->IsStoredMoveValid(StoredMove("Ng1-f3", true)));
    EXPECT_FALSE(knight->IsStoredMoveValid(StoredMove("Ng1-g5", true)));
    auto pinnedKnight = MakeRootBoard("Ke1 Ne2 re8 ka8", 9);
    EXPECT_FALSE(pinnedKnight->IsStoredMoveValid(StoredMove("Ne2-c3", true)));
    auto castle = MakeRootBoard("Ke1 Rh1 ke8", 9);
    EXPECT_TRUE(castle->IsStoredMoveValid(StoredMove("0-0", true)));
    EXPECT_FALSE(castle->IsStoredMoveValid(StoredMove("Ke1-e3", true)));
    EXPECT_TRUE(initial->IsStoredMoveValid(StoredMove("e2-e4", true)));
    EXPECT_FALSE(initial->IsStoredMoveValid(StoredMove("e2-e5", true)));
    // Well formed as Black's move, but White is to move on this board.
    EXPECT_FALSE(initial->IsStoredMoveValid(StoredMove("e7-e5", false)));
}

TEST_F(RedoListTest, PlayingALineFromText)
{
    // The redo list is used from its end: playing e4 equals the last entry and removes it, then e5
    // differs from the remaining d2-d4 and the whole list goes.
    g_mapRedoLists[7] = {Entry("d2-d4"), Entry("e2-e4")};
    TChessboard* after = PlayMovesFromText(*m_pBoard, "1.e4 e5 2.Nf3 Nc6");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(m_pBoard->m_shPliesLeft - after->m_shPliesLeft, 4);
    auto expected = MakeRootBoard("Ra1 Bc1 Qd1 Ke1 Bf1 Rh1 Pa2 Pb2 Pc2 Pd2 Pf2 Pg2 Ph2 Nb1 Nf3 Pe4 "
                                  "pe5 nc6 pa7 pb7 pc7 pd7 pf7 pg7 ph7 ra8 bc8 qd8 ke8 bf8 ng8 rh8",
                                  9);
    EXPECT_EQ(FieldsText(*after), FieldsText(*expected));
    // Walking back by m_pPrevious must reach the very board the line began on, one step for each
    // ply.
    int chain = 0;
    for (const TChessboard* b = after; b != m_pBoard.get(); b = b->m_pPrevious)
        ++chain;
    EXPECT_EQ(chain, 4);
    EXPECT_TRUE(g_mapRedoLists[7].empty()) << "e4 took the redo entry, e5 emptied the list";

    g_pDisplayedChessboard = after;
    // Four plies and the starting position make five.
    EXPECT_EQ(CountDisplayedPositions(), 5);

    TChessboard* spaced = PlayMovesFromText(*m_pBoard, "1. e4 e5 2. Nf3");
    ASSERT_NE(spaced, nullptr);
    // Three plies from nine leave six; a move number standing apart from its move counts as no
    // ply.
    EXPECT_EQ(spaced->m_shPliesLeft, 6);
    EXPECT_EQ(spaced->m_LastMove.m_cTo, Field("f3"));
    // A text of blanks plays nothing and gives the starting board itself, whereas an empty text
    // gives nullptr.
    EXPECT_EQ(PlayMovesFromText(*m_pBoard, "   "), m_pBoard.get());
    EXPECT_EQ(PlayMovesFromText(*m_pBoard, ""), nullptr);
}

TEST_F(RedoListTest, AFailingLinePutsBackRedoListsAndSlots)
{
    const std::vector<TMoveWithText> redo = {Entry("d2-d4"), Entry("c2-c4")};
    // The lines break at different depths: the last one plays five plies before its bad token. In
    // "1.e4 2.e5" the move alone would suit Black, as "1.e4 e5" shows, yet with the number 2 the
    // line is refused.
    for (const char* line : {"1.e4 e5 2.Nf3 Nx5", "1.e4 2.e5", "e4 e5 aVeryLongTokenIndeed", "1.e4 e5 Ke2 Ke7 Ke3 Nonsense"}) {
        g_mapRedoLists[7] = redo;
        TChessboard* afterE4 = Play(*m_pBoard, "e4");
        ASSERT_NE(afterE4, nullptr);
        // Playing e4 can itself empty the list, since it differs from the last entry c2-c4.
        // Refilling it here makes the checks below measure the failing line alone.
        g_mapRedoLists[7] = redo;
        EXPECT_EQ(PlayMovesFromText(*m_pBoard, line), nullptr) << line;
        // An ASSERT, because the next line reads entry 1 and would run past a shorter list.
        ASSERT_EQ(g_mapRedoLists[7].size(), 2u) << line;
        EXPECT_TRUE(AreMovesEqual(g_mapRedoLists[7][1].m_Move, redo[1].m_Move));
        // Each slot the line used holds the position its move was played from.
        const TChessboard* slots = m_pBoard->m_pAnalysisContext->m_pBoards;
        // Slots are indexed by the plies left before the move, so a first move from this nine-ply
        // board uses slot 9.
        EXPECT_EQ(FieldsText(slots[9]), FieldsText(*m_pBoard)) << line;
        EXPECT_EQ(slots[9].m_pPrevious, m_pBoard.get());
    }
}

TEST(PlayMoves, GarbageTextsNeverBreakTheBoard)
{
    auto initial = MakeInitialBoard(9);
    TChessboard* board = Play(*initial, "e4 d5");
    ASSERT_NE(board, nullptr);
    const std::string before = FieldsText(*board);
    // Built from the characters of real notation, so that many texts come close to a move. The
    // fixed seed repeats the same texts on every run.
    const std::string alphabet = "KQRBNPSkqrbnpabcdefghx12345678-:0O+# .";
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 9);
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % alphabet.size()];
        TMove move{};
        try {
            // Just these two exception types are accepted; another one would escape and fail the
            // test.
            board->String2LegalMove(move, text.c_str(), 1);
        } catch (const ChessException&) {
        } catch (const std::string&) {
        }
        try {
            board->ExpandShortMove(text.c_str());
        } catch (const std::string&) {
        }
        // Called without a try block: a bad text must come back as nullptr, not as an exception.
        MakeMove(*board, text.c_str(), nullptr);
        TVariantMove stored;
        stored.m_sText = text;
        // Values run from 0 to 69, so some moves name fields beyond 63, which IsStoredMoveValid
        // has to cope with.
        stored.m_Move = {static_cast<uint8_t>(random() % 70), static_cast<uint8_t>(random() % 70), 0, 0};
        board->IsStoredMoveValid(stored);
        ASSERT_EQ(FieldsText(*board), before) << text;
    }
}

namespace {

// The long form ExpandShortMove gives, "" for none, or the error it throws.
std::string ExpandedOrError(const TChessboard& board, const char* text)
{
    try {
        return board.ExpandShortMove(text);
    } catch (const std::string& e) {
        return e;
    }
}

// The board of a set-up text with a black pawn that has just made its double step.
std::unique_ptr<TChessboard> AfterBlackDoubleStep(const char* setup, const char* from, const char* to)
{
    auto board = MakeRootBoard(setup, 9);
    board->m_LastMove = TMove{Field(from), Field(to), 0, 0};
    return board;
}

} // namespace

// Short texts picking the moving figure: the file or rank picks one of several; a single
// candidate is taken as it is; two files find the rank, not the pawn.
TEST(PlayMoves, ShortTextsPickTheMovingFigure)
{
    const std::string error = "Error in FindPosFrom()";
    struct Case {
        const char* setup;
        const char* text;
        std::string expanded;
    };
    // With two pawns able to take on d5 even "exd5" is an error, and with one the wrong file does
    // no harm. In "ac" the a-pawn on rank 2 puts the target on rank 3, so c3, and the man found to
    // take there is the b-pawn: "b2-c3".
    const Case cases[] = {
        {"Ke1 Pc4 Pe4 pd5 ke8", "exd5", error}, // two pawns take on d5
        {"Ke1 Pc4 Pe4 pd5 ke8", "ed", error},
        {"Ke1 Pc4 Pe4 pd5 ke8", "cxd5+", error},
        {"Ke1 Pc4 pd5 ke8", "exd5", "c4-d5"}, // one pawn takes on d5
        {"Ke1 Pc4 pd5 ke8", "cd", "c4-d5"},
        {"Ke1 Pa2 Pb2 pc3 ke8", "ac", "b2-c3"}, // the a-pawn finds the rank
        {"Ke1 Nf3 ke8", "Nbd2", "Nf3-d2"},
        {"Ke1 Pe2 ke8", "e2e4e4", "e2-e4"}, // the rank digit picks nothing among one
        {"Ke1 Ng1 Nd2 ke8", "Nbf3", error},
        {"Ke1 ke8", "Kaf2", "Ke1-f2"},
        {"Ke1 ke8", "K3f2", "Ke1-f2"},
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.setup, 9);
        EXPECT_EQ(ExpandedOrError(*board, c.text), c.expanded) << c.setup << " / " << c.text;
    }

    // En passant onto the sixth rank, also when the board is the root of its line.
    auto passant = AfterBlackDoubleStep("Ke1 Pe5 pd5 ke8", "d7", "d5");
    EXPECT_EQ(ExpandedOrError(*passant, "ed"), "e5-d6");
    EXPECT_EQ(ExpandedOrError(*passant, "exd6"), "e5-d6");
}

// A blocked pawn may not step forward, but it still takes, and it can be taken en passant.
TEST(PlayMoves, BlockedPawnsTakeAndAreTaken)
{
    auto blockedBlack = AfterBlackDoubleStep("Ke1 Pe5 pd5 ke8", "d7", "d5");
    // The blocked code is written straight into the field after the setup, replacing the plain
    // pawn.
    blockedBlack->m_cFields[Field("d5")] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(FindPosFromOrError(*blockedBlack, FIGURE_PAWN, "d6", ' '), "e5");

    auto blockedWhite = MakeRootBoard("Ke1 Pe4 pd5 ke8", 9);
    blockedWhite->m_cFields[Field("e4")] = WHITE_BLOCKED_PAWN;
    EXPECT_EQ(FindPosFromOrError(*blockedWhite, FIGURE_PAWN, "d5", ' '), "e4");
    // The field e5 is empty, so it is the blocked code alone that rules out this step.
    EXPECT_EQ(FindPosFromOrError(*blockedWhite, FIGURE_PAWN, "e5", ' '), "Error in FindPosFrom()");
}

// After the to field and the promotion letter the text is not read.
TEST(PlayMoves, MakeMoveReadsNoFurtherThanTheMove)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
    };
    auto initial = MakeInitialBoard(9);
    // This holds for the long form. A short text with something odd behind it, such as "Nf3=", is
    // refused in the test of illegal moves.
    for (const Case& c : {Case{"e2-e4!", "e2", "e4"}, Case{"Ng1-f3 x", "g1", "f3"}, Case{"e2-e4?!", "e2", "e4"}, Case{"e2:e4 ", "e2", "e4"}}) {
        TChessboard* after = MakeMove(*initial, c.text, nullptr);
        ASSERT_NE(after, nullptr) << c.text;
        EXPECT_EQ(after->m_LastMove.m_cFrom, Field(c.from)) << c.text;
        EXPECT_EQ(after->m_LastMove.m_cTo, Field(c.to)) << c.text;
    }
    auto promotion = MakeRootBoard("Ka1 Pe7 kh6", 9);
    TChessboard* queen = MakeMove(*promotion, "e7-e8Q+!", nullptr);
    ASSERT_NE(queen, nullptr);
    EXPECT_EQ(queen->m_cFields[Field("e8")], WHITE_QUEEN);
}
