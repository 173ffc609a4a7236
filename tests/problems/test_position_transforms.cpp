// Whole-position changes of a problem's start board, and when a position reached by moves reads
// differently on its own (castling and en passant).
#include "common/move_text_setup.h"

#include "problems/chess_problem.h"
#include "problems/position_reading.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void SetUpProblem(TChessProblem& problem, const char* placement, const std::wstring& description)
{
    TChessboard& start = *problem.m_pStartChessboard;
    start.m_pProblem = &problem;
    start.m_shPliesAtRoot = start.m_shPliesLeft = 5;
    problem.m_shPlies = 5;
    bool bCastlingDenied = false, bEnPassantGiven = false;
    ASSERT_TRUE(start.ReadFEN(placement, bCastlingDenied, bEnPassantGiven)) << placement;
    problem.m_sDescription = description;
}

std::string Placement(const TChessProblem& problem)
{
    std::string text;
    problem.m_pStartChessboard->GetFEN(text, true);
    return text;
}

} // namespace

TEST(PositionTransforms, FourQuarterTurnsGiveThePositionAndTheDescriptionBack)
{
    TChessProblem problem;
    SetUpProblem(problem, "4k3/8/8/8/8/8/8/R3K2Q", L"Author, 1900");
    const std::string before = Placement(problem);
    const wchar_t* const descriptions[] = {L"Rotated 90\u00B0: Author, 1900", L"Rotated 180\u00B0: Author, 1900",
                                           L"Rotated 270\u00B0: Author, 1900", L"Author, 1900"};
    problem.Rotate90();
    // a1 goes to a8, h1 to a1: the rook now stands on a8, the queen on a1.
    EXPECT_EQ(problem.m_pStartChessboard->m_cFields[56], WHITE_ROOK);
    EXPECT_EQ(problem.m_pStartChessboard->m_cFields[0], WHITE_QUEEN);
    EXPECT_EQ(problem.m_sDescription, descriptions[0]);
    for (int turn = 1; turn < 4; ++turn) {
        problem.Rotate90();
        EXPECT_EQ(problem.m_sDescription, descriptions[turn]) << turn;
    }
    EXPECT_EQ(Placement(problem), before);

    // A "Rotated" description without ": " keeps its text once its angle reads.
    problem.m_sDescription = L"Rotated 90\u00B0 by hand";
    problem.Rotate90();
    EXPECT_EQ(problem.m_sDescription, L"Rotated 90\u00B0 by hand");
    problem.m_sDescription = L"Rotated badly: x";
    problem.Rotate90();
    EXPECT_EQ(problem.m_sDescription, L"Rotated 90\u00B0: Rotated badly: x");
}

TEST(PositionTransforms, TwoColourSwapsGiveThePositionBackWithThePrefixTwice)
{
    TChessProblem problem;
    SetUpProblem(problem, "4k3/3p4/8/8/8/8/4P3/R3K3", L"D");
    const std::string before = Placement(problem);
    problem.SwapColours();
    EXPECT_EQ(Placement(problem), "r3k3/4p3/8/8/8/8/3P4/4K3");
    problem.SwapColours();
    EXPECT_EQ(Placement(problem), before);
    EXPECT_EQ(problem.m_sDescription, L"B&Wh.swapped: B&Wh.swapped: D");
}

TEST(PositionTransforms, ShiftsLoseTheFiguresPushedOffAndKeepIllegalResults)
{
    const struct {
        int8_t m_cStep;
        const char* m_szAfter;
    } rows[] = {{-1, "3k4/8/8/8/8/8/8/3K4"}, {+1, "5k2/8/8/8/8/8/8/1R3K2"}, {+8, "8/8/8/8/8/8/R3K3/8"}, {-8, "8/4k3/8/8/8/8/8/8"}};
    for (const auto& row : rows) {
        TChessProblem problem;
        SetUpProblem(problem, "4k3/8/8/8/8/8/8/R3K3", L"D");
        problem.ShiftFigures(row.m_cStep);
        EXPECT_EQ(Placement(problem), row.m_szAfter) << int(row.m_cStep);
        EXPECT_EQ(problem.m_sDescription, L"D");
    }
    // Four shifts left and four right do not bring the lost rook back.
    TChessProblem problem;
    SetUpProblem(problem, "4k3/8/8/8/8/8/8/R3K3", L"D");
    for (int i = 0; i < 4; ++i)
        problem.ShiftFigures(-1);
    for (int i = 0; i < 4; ++i)
        problem.ShiftFigures(+1);
    EXPECT_EQ(Placement(problem), "4k3/8/8/8/8/8/8/4K3");
}

TEST(PositionReading, EnPassantAndLostCastlingsAreNoticed)
{
    struct Row {
        const char* m_szSetup;
        const char* m_szLine;
        bool m_bOtherwise;
        const char* m_szBlocked = nullptr; // a pawn marked blocked after the line
    };
    const Row rows[] = {
        {"Ke1 Pe2 ke8 pd4", "e2-e4", true},         // dxe3 e.p. only in the line
        {"Ke1 Pe2 ke8 pc4", "e2-e4", false},        // no pawn beside it
        {"Ke1 Pe2 ke8 pd4", "e2-e3", false},        // a single step
        {"Ke1 Ra1 Rh1 ke8", "Ke1-f1 ke8-d8 Kf1-e1", true},  // the king came back: no castling left
        {"Ke1 Ra1 Rh1 ke8", "Ra1-a2 ke8-d8 Ra2-a1", true},  // the rook came back
        {"Ke1 Ra1 Rh1 ke8", "Ra1-b1", false},       // what the position shows is what the line allows
        {"Ke1 Pa2 ke8 ra8", "a2-a3 ra8-a7 Ke1-e2 ra7-a8", true},
        // A pawn is a pawn to the reader, marked blocked or not: either pawn, either side to move.
        {"Ke1 Pe2 ke8 pd4", "e2-e4", true, "d4"},
        {"Ke1 Pe2 ke8 pd4", "e2-e4", true, "e4"},
        {"Ke1 Pd5 ke8 pe7", "Ke1-f2 e7-e5", true},
        {"Ke1 Pd5 ke8 pe7", "Ke1-f2 e7-e5", true, "d5"},
        {"Ke1 Pd5 ke8 pe7", "Ke1-f2 e7-e6", false, "d5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szLine);
        auto board = std::make_unique<TChessboard>(true);
        SetFields(*board, row.m_szSetup);
        board->m_shPliesLeft = board->m_shPliesAtRoot = 9;
        ASSERT_TRUE(board->TryRecountAndValidate(true));
        TChessboard* after = Play(*board, row.m_szLine);
        ASSERT_NE(after, nullptr);
        if (row.m_szBlocked)
            after->m_cFields[Field(row.m_szBlocked)] |= FIGURE_BLOCKED;
        EXPECT_EQ(CanPositionBeReadOtherwise(*after), row.m_bOtherwise);
    }
}
