#include "board/chessboard.h"
#include "board/move_direction.h"
#include "common/board_setup.h"
#include "white_move_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using namespace white_reference;

namespace {

// A board that is the root of its own analysis context, so castling can be judged.
std::unique_ptr<TChessboard> MakeRootBoard(const std::string& text)
{
    auto board = std::make_unique<TChessboard>(true);
    SetFields(*board, text);
    if (!board->TryRecountAndValidate(false))
        std::abort();
    board->m_shPliesLeft = 9;
    return board;
}

std::string FigureMoves(const TChessboard& board, const char* field)
{
    return Text(Collect([&](TMove* out) { return board.GenerateWhiteFigureMoves(Field(field), out); }));
}

std::string FigureCaptures(const TChessboard& board, const char* field)
{
    return Text(Collect([&](TMove* out) { return board.GenerateWhiteFigureCaptures(Field(field), out); }));
}

struct TOrderCase {
    const char* placement;
    const char* field;
    const char* moves;
    const char* captures;
};

} // namespace

TEST(WhiteFigureMoves, FixedOrder)
{
    const TOrderCase cases[] = {
        // Lines: rook up, down, right, left; bishop up-right, up-left, down-right, down-left.
        {"Ra1 Kh3 kh5", "a1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1", ""},
        {"Bh1 Ka3 kc1", "h1", "h1g2 h1f3 h1e4 h1d5 h1c6 h1b7 h1a8", ""},
        {"Ba8 Ka1 kc8", "a8", "a8b7 a8c6 a8d5 a8e4 a8f3 a8g2 a8h1", ""},
        {"Qd4 Kh3 ka6", "d4",
         "d4d5 d4d6 d4d7 d4d8 d4d3 d4d2 d4d1 d4e4 d4f4 d4g4 d4h4 d4c4 d4b4 d4a4 "
         "d4e5 d4f6 d4g7 d4h8 d4c5 d4b6 d4a7 d4e3 d4f2 d4g1 d4c3 d4b2 d4a1",
         ""},
        {"Qd4 Kh1 kh8 nd6 pf4 ra4 bf6 Nc3", "d4",
         "d4d5 d4d6 d4d3 d4d2 d4d1 d4e4 d4f4 d4c4 d4b4 d4a4 d4e5 d4f6 d4c5 d4b6 d4a7 d4e3 d4f2 d4g1",
         "d4d6 d4f4 d4a4 d4f6"},
        {"Rd4 Kh1 kh8 pd6 Nf4 bb4", "d4", "d4d5 d4d6 d4d3 d4d2 d4d1 d4e4 d4c4 d4b4", "d4d6 d4b4"},
        {"Bc1 Pe3 nb2 Kh1 kh8", "c1", "c1d2 c1b2", "c1b2"},
        // Knight jumps (f-1,r-2), (f-1,r+2), (f-2,r-1), (f-2,r+1), (f+1,r-2), (f+1,r+2), (f+2,r-1), (f+2,r+1).
        {"Na1 Kh1 kh8", "a1", "a1b3 a1c2", ""},
        {"Nh8 Ka1 ka3", "h8", "h8g6 h8f7", ""},
        {"Nd4 Pc2 pe6 bf3 Ka1 kh8", "d4", "d4c6 d4b3 d4b5 d4e2 d4e6 d4f3 d4f5", "d4e6 d4f3"},
        // King: down, down-left, down-right, up, up-left, up-right, left, right (no attack test).
        {"Ke4 kh8", "e4", "e4e3 e4d3 e4f3 e4e5 e4d5 e4f5 e4d4 e4f4", ""},
        {"Ka1 kh8", "a1", "a1a2 a1b2 a1b1", ""},
        {"Kh8 ka1", "h8", "h8h7 h8g7 h8g8", ""},
        {"Ke4 Pe3 pd5 nf4 ka8", "e4", "e4d3 e4f3 e4e5 e4d5 e4f5 e4d4 e4f4", "e4d5 e4f4"},
        // Pawns: push (double step from the 2nd rank), then the captures toward file - 1 and file + 1.
        {"Pe2 Kh1 kh8", "e2", "e2e3 e2e4", ""},
        {"Pe2 pe4 Kh1 kh8", "e2", "e2e3", ""},
        {"Pe2 ne3 pe4 Kh1 kh8", "e2", "", ""},
        {"Pe2 nd3 bf3 Ka1 kh8", "e2", "e2e3 e2e4 e2d3 e2f3", "e2d3 e2f3"},
        {"Pa3 nb4 Kh1 kh8", "a3", "a3a4 a3b4", "a3b4"},
        {"Ph3 ng4 Ka1 ka8", "h3", "h3h4 h3g4", "h3g4"},
        // The en-passant rank keeps the same order.
        {"Pe5 nd6 bf6 Kh1 kh8", "e5", "e5e6 e5d6 e5f6", "e5d6 e5f6"},
        {"Pe7 Ka1 kh5", "e7", "e7e8q e7e8r e7e8b e7e8n", ""},
        {"Pe7 nd8 rf8 Ka1 ka5", "e7",
         "e7e8q e7e8r e7e8b e7e8n e7d8q e7d8r e7d8b e7d8n e7f8q e7f8r e7f8b e7f8n",
         "e7d8q e7d8r e7d8b e7d8n e7f8q e7f8r e7f8b e7f8n"},
        // Nothing for empty fields, black figures and blocked pawns (not even captures).
        {"Xe4 nd5 Kh1 kh8", "e4", "", ""},
        {"nd4 Kh1 kh8", "d4", "", ""},
        {"Kh1 kh8", "d4", "", ""},
    };
    for (const TOrderCase& c : cases) {
        const auto board = MakeBoard(c.placement);
        EXPECT_EQ(FigureMoves(*board, c.field), c.moves) << c.placement;
        EXPECT_EQ(FigureCaptures(*board, c.field), c.captures) << c.placement;
    }
}

TEST(WhiteFigureMoves, QueenIsRookThenBishop)
{
    const auto board = MakeBoard("Qe5 pc3 Rg7 ne8 Pb5 bh2 Ka1 kh8");
    const uint8_t e5 = Field("e5");
    const std::string rook = Text(Collect([&](TMove* out) { return board->GenerateWhiteRookMoves(e5, out); }));
    const std::string bishop = Text(Collect([&](TMove* out) { return board->GenerateWhiteBishopMoves(e5, out); }));
    EXPECT_EQ(FigureMoves(*board, "e5"), rook + " " + bishop);
    const std::string rookTakes = Text(Collect([&](TMove* out) { return board->GenerateWhiteRookCaptures(e5, out); }));
    const std::string bishopTakes = Text(Collect([&](TMove* out) { return board->GenerateWhiteBishopCaptures(e5, out); }));
    EXPECT_EQ(rookTakes, "e5e8");
    EXPECT_EQ(bishopTakes, "e5h2 e5c3");
    EXPECT_EQ(FigureCaptures(*board, "e5"), rookTakes + " " + bishopTakes);
}

TEST(WhiteFigureMoves, EnPassantOnlyRightAfterTheDoubleStep)
{
    TChessboard previous(false);
    struct TCase {
        const char* placement;
        const char* field;
        const char* last; // the last move, from and to
        bool withPrevious;
        const char* moves;
    };
    const TCase cases[] = {
        {"Pe5 pd5 Kh1 kh8", "e5", "d7d5", true, "e5e6 e5d6"},
        {"Pe5 pf5 Kh1 kh8", "e5", "f7f5", true, "e5e6 e5f6"},
        {"Pe5 pd5 pf5 Kh1 kh8", "e5", "f7f5", true, "e5e6 e5f6"},
        {"Ph5 pg5 Kh1 ka8", "h5", "g7g5", true, "h5h6 h5g6"},
        {"Pe5 pd5 nf6 Kh1 kh8", "e5", "d7d5", true, "e5e6 e5d6 e5f6"},
        // The root (no previous board), another last move, a pawn off the 5th rank, no pawn on the landing file.
        {"Pe5 pd5 Kh1 kh8", "e5", "d7d5", false, "e5e6"},
        {"Pe5 pd5 Kh1 kh8", "e5", "d6d5", true, "e5e6"},
        {"Pe5 pd5 Kh1 kh8", "e5", "g8f6", true, "e5e6"},
        {"Pe4 pd4 Kh1 kh8", "e4", "d6d4", true, "e4e5"},
        {"Pe5 xd5 Kh1 kh8", "e5", "d7d5", true, "e5e6"},
        {"Xe5 pd5 Kh1 kh8", "e5", "d7d5", true, ""},
    };
    for (const TCase& c : cases) {
        const auto board = MakeBoard(c.placement);
        board->m_LastMove = {Field(c.last), Field(c.last + 2), 0, 0};
        board->m_pPrevious = c.withPrevious ? &previous : nullptr;
        EXPECT_EQ(FigureMoves(*board, c.field), c.moves) << c.placement << " after " << c.last;
        const std::string captures = FigureCaptures(*board, c.field);
        const std::string moves = c.moves;
        EXPECT_EQ(captures, moves.size() > 5 ? moves.substr(5) : "") << c.placement << " after " << c.last;
    }
}

TEST(WhiteFigureMoves, PawnsInCheckAnswerTheCheckOnly)
{
    TChessboard previous(false);
    struct TCase {
        const char* placement;
        const char* field;
        const char* last; // null: no previous board
        const char* moves;
        const char* captures;
    };
    const TCase cases[] = {
        // Bishop b4 checks e1 over c3 and d2: step into the line, take the checker.
        {"Ke1 bb4 Pc2 Pa3 Pd3 kh8", "c2", nullptr, "c2c3", ""},
        {"Ke1 bb4 Pc2 Pa3 Pd3 kh8", "a3", nullptr, "a3b4", "a3b4"},
        {"Ke1 bb4 Pc2 Pa3 Pd3 kh8", "d3", nullptr, "", ""},
        {"Ke1 ba5 Pb2 Pc2 kh8", "b2", nullptr, "b2b4", ""},
        {"Ke1 ba5 Pb2 Pc2 kh8", "c2", nullptr, "c2c3", ""},
        // A rook check on the 8th rank: interposing and taking promote.
        {"Ka8 rh8 Pd7 Pg7 kh1", "d7", nullptr, "d7d8q d7d8r d7d8b d7d8n", ""},
        {"Ka8 rh8 Pd7 Pg7 kh1", "g7", nullptr, "g7h8q g7h8r g7h8b g7h8n g7g8q g7g8r g7g8b g7g8n", "g7h8q g7h8r g7h8b g7h8n"},
        // A checking pawn that has just double-stepped: en passant, or taking it straight.
        {"Ke4 pd5 Pe5 Pc4 kh8", "e5", "d7d5", "e5d6", "e5d6"},
        {"Ke4 pd5 Pe5 Pc4 kh8", "c4", "d7d5", "c4d5", "c4d5"},
        {"Ke4 pd5 Pe5 Pc4 kh8", "e5", nullptr, "", ""},
        // Knight check; the pawn pinned on the e-file may not take it.
        {"Ke1 nf3 Pg2 Pe2 re8 kh8", "g2", nullptr, "g2f3", "g2f3"},
        {"Ke1 nf3 Pg2 Pe2 re8 kh8", "e2", nullptr, "", ""},
        // Double check: no pawn move helps.
        {"Ke1 nf3 re8 Pg2 Pd2 kh8", "g2", nullptr, "", ""},
    };
    for (const TCase& c : cases) {
        const auto board = MakeBoard(c.placement);
        ASSERT_NE(board->m_cWhiteKingCheck, -1) << c.placement;
        if (c.last) {
            board->m_LastMove = {Field(c.last), Field(c.last + 2), 0, 0};
            board->m_pPrevious = &previous;
        }
        const uint8_t field = Field(c.field);
        EXPECT_EQ(FigureMoves(*board, c.field), c.moves) << c.placement << " " << c.field;
        EXPECT_EQ(FigureCaptures(*board, c.field), c.captures) << c.placement << " " << c.field;
        // Answers that leave the pawn's line to the black king are all the mate-test twin keeps.
        const std::string mateTest = Text(Collect(
            [&](TMove* out) { return board->GenerateWhitePawnMovesForMateTest(FileOf(field), RankOf(field), out); }));
        EXPECT_EQ(mateTest, c.moves) << c.placement << " " << c.field;
    }
    // Answers that stay on the line to the black king are dropped by the mate-test twin.
    const auto board = MakeBoard("Ke1 ba5 Pc2 kc8 Rc1");
    EXPECT_EQ(FigureMoves(*board, "c2"), "c2c3");
    EXPECT_EQ(Text(Collect([&](TMove* out) { return board->GenerateWhitePawnMovesForMateTest(2, 1, out); })), "");
}

TEST(WhiteFigureMoves, PawnMovesForMateTestLeaveTheLine)
{
    struct TCase {
        const char* placement;
        const char* field;
        const char* moves;
    };
    const TCase cases[] = {
        // On the king's file: no push, captures kept.
        {"Pe4 ke8 Re1 pd5 pf5 Ka1", "e4", "e4d5 e4f5"},
        {"Pe7 ke8 Re1 nd8 Ka1", "e7", "e7d8q e7d8r e7d8b e7d8n"},
        // On a diagonal: the capture onto the line is left out.
        {"Pd4 pc5 pe5 kg7 Ba1 Kh1", "d4", "d4d5 d4c5"},
        {"Pd4 pc5 pe5 ka7 Bg1 Kh1", "d4", "d4d5 d4e5"},
        {"Pe2 kh5 Bd1 pd3 pf3 Ka1", "e2", "e2e3 e2e4 e2d3"},
        // On the king's rank every move leaves the line.
        {"Pd4 kh4 Ra4 pc5 pe5 Ka1", "d4", "d4d5 d4c5 d4e5"},
    };
    for (const TCase& c : cases) {
        const auto board = MakeBoard(c.placement);
        const uint8_t field = Field(c.field);
        EXPECT_EQ(Text(Collect([&](TMove* out) {
                      return board->GenerateWhitePawnMovesForMateTest(FileOf(field), RankOf(field), out);
                  })),
                  c.moves)
            << c.placement;
    }
}

TEST(WhiteFigureMoves, KingCastling)
{
    struct TCase {
        const char* name;
        const char* extra;
        const char* castlings;
    };
    const TCase cases[] = {
        {"both", "", "e1g1 e1c1"},
        {"rook attacks f1", "rf8", "e1c1"},
        {"rook screened by a pawn", "rf8 Pf2", "e1g1 e1c1"},
        {"knight attacks g1", "nh3", "e1c1"},
        {"black king next to g1", "kg2", "e1c1"},
        {"bishop attacks d1", "bb3", "e1g1"},
        {"pawn attacks c1", "pb2", "e1g1"},
        {"only b1 attacked", "rb8", "e1g1 e1c1"},
        {"in check", "re8", ""},
        {"g1 occupied", "Ng1", "e1c1"},
        {"b1 occupied", "nb1", "e1g1"},
        {"black knight on h1", "nh1", "e1c1"},
    };
    for (const TCase& c : cases) {
        std::string text = std::string("Ke1 Ra1 Rh1") + (std::string(c.extra).find('k') == std::string::npos ? " kc8" : "");
        if (*c.extra)
            text += std::string(" ") + c.extra;
        auto board = std::make_unique<TChessboard>(true);
        SetFields(*board, text);
        ASSERT_TRUE(board->TryRecountAndValidate(false)) << c.name;
        std::string castlings;
        for (const TMove& m : Collect([&](TMove* out) { return board->GenerateWhiteFigureMoves(4, out); }))
            if (std::abs(m.m_cTo - m.m_cFrom) == 2)
                castlings.append(castlings.empty() ? "" : " ").append(MoveText(m));
        EXPECT_EQ(castlings, c.castlings) << c.name;
    }

    // The line decides: a rook that went away and came back, a king that did, the root's own
    // last move, a root without the rook.
    auto root = MakeRootBoard("Ke1 Ra1 Rh1 kc8");
    root->m_shPliesLeft = 10;
    root->m_LastMove = {Field("h2"), Field("h1"), 0, 0};
    auto castlingsAfter = [&](std::initializer_list<const char*> line) {
        TChessboard* board = root.get();
        uint16_t plies = 10;
        for (const char* move : line) {
            board = board->CopyToNextSlot();
            board->m_shPliesLeft = --plies;
            board->m_LastMove = {Field(move), Field(move + 2), 0, 0};
        }
        std::string castlings;
        for (const TMove& m : Collect([&](TMove* out) { return board->GenerateWhiteKingMoves(4, 0, out); }))
            if (std::abs(m.m_cTo - m.m_cFrom) == 2)
                castlings.append(castlings.empty() ? "" : " ").append(MoveText(m));
        return castlings;
    };
    EXPECT_EQ(castlingsAfter({}), "e1g1 e1c1");
    EXPECT_EQ(castlingsAfter({"c8b8", "b8c8"}), "e1g1 e1c1");
    EXPECT_EQ(castlingsAfter({"h2h1", "c8b8"}), "e1c1");
    EXPECT_EQ(castlingsAfter({"a2a1", "c8b8"}), "e1g1");
    EXPECT_EQ(castlingsAfter({"e2e1", "c8b8", "b8c8"}), "");
    // The rook on a1 now, but not on the root board.
    root->m_cFields[Field("a1")] = 0;
    TChessboard& slot = *root->CopyToNextSlot();
    slot.m_shPliesLeft = 9;
    slot.m_LastMove = {Field("c8"), Field("b8"), 0, 0};
    slot.m_cFields[Field("a1")] = WHITE_ROOK;
    EXPECT_EQ(Text(Collect([&](TMove* out) { return slot.GenerateWhiteKingMoves(4, 0, out); })),
              "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1");

    // A board no search has taken up (no analysis context) is the root of its own line.
    const auto bare = MakeBoard("Ke1 Ra1 Rh1 kc8");
    EXPECT_EQ(FigureMoves(*bare, "e1"), "e1e2 e1d2 e1f2 e1d1 e1f1 e1g1 e1c1");
}

TEST(WhiteFigureMoves, KingStepsOffTheBlackKingLine)
{
    struct TCase {
        const char* placement;
        const char* field;
        const char* moves;
    };
    const TCase cases[] = {
        {"Ke5 ke8 Re1", "e5", "e5d4 e5f4 e5d6 e5f6 e5d5 e5f5"},
        {"Kd4 kf6 Ba1", "d4", "d4d3 d4e3 d4d5 d4c5 d4c4 d4e4"},
        {"Kd4 kf6 Ba1 Pd5 pc4", "d4", "d4d3 d4e3 d4c5 d4c4 d4e4"},
        {"Kc5 kg5 Ra5", "c5", "c5c4 c5b4 c5d4 c5c6 c5b6 c5d6"},
        // Both kings on the first rank: castling opens the rank for the rook.
        {"Ke1 Rh1 kb1", "e1", "e1e2 e1d2 e1f2 e1g1"},
        {"Ke1 Rh1 kb1 nd1", "e1", "e1e2 e1d2 e1f2"},
        {"Ke1 Ra1 kh1", "e1", "e1e2 e1d2 e1f2 e1c1"},
    };
    for (const TCase& c : cases) {
        const auto board = MakeRootBoard(c.placement);
        const uint8_t field = Field(c.field);
        EXPECT_EQ(Text(Collect([&](TMove* out) {
                      return board->GenerateWhiteKingMovesOffBlackKingLine(FileOf(field), RankOf(field), out);
                  })),
                  c.moves)
            << c.placement;
    }
}

TEST(WhiteFigureMoves, MoveDirection)
{
    const TMove e2e4{Field("e2"), Field("e4"), 0, 0};
    const TMove g1f3{Field("g1"), Field("f3"), 0, 0};
    const TMove c1h6{Field("c1"), Field("h6"), 0, 0};
    const TMove pass{Field("e8"), Field("e8"), 0, 0};
    EXPECT_TRUE(IsMoveAlongDirection(e2e4, 0, 1));
    EXPECT_TRUE(IsMoveAlongDirection(e2e4, 0, -1));
    EXPECT_FALSE(IsMoveAlongDirection(e2e4, 1, 1));
    EXPECT_TRUE(IsMoveAlongDirection(c1h6, 1, 1));
    EXPECT_TRUE(IsMoveAlongDirection(c1h6, -1, -1));
    EXPECT_FALSE(IsMoveAlongDirection(c1h6, 1, -1));
    EXPECT_TRUE(IsMoveAlongDirection(pass, 0, 0));
    EXPECT_FALSE(IsMoveAlongDirection(pass, 0, 1));
    for (int fileStep = -1; fileStep <= 1; ++fileStep)
        for (int rankStep = -1; rankStep <= 1; ++rankStep)
            EXPECT_FALSE(IsMoveAlongDirection(g1f3, static_cast<int8_t>(fileStep), static_cast<int8_t>(rankStep)));
}

// Every white figure's moves and captures against the reference, as sets, on random positions
// with castling and en passant about. With White in check the pawns give only their legal moves.
TEST(WhiteFigureMoves, MatchReferenceOnRandomPositions)
{
    std::mt19937 random(20240917);
    int positions = 0, enPassants = 0, castlings = 0, inCheck = 0;
    while (positions < 3000) {
        TRandomPosition position;
        if (!MakeRandomPosition(random, position))
            continue;
        ++positions;
        const TChessboard& board = *position.m_pBoard;
        const uint8_t* fields = board.m_cFields;
        const bool check = RefAttacked(fields, board.WhiteKingField(), FIGURE_BLACK, true);
        ASSERT_EQ(board.m_cWhiteKingCheck != -1, check) << BoardText(board);
        inCheck += check;
        for (int field = 0; field < 64; ++field) {
            if (!(fields[field] & FIGURE_WHITE))
                continue;
            std::vector<TMoveKey> expected = RefFigureMoves(fields, position.m_State, field);
            if (check && fields[field] == WHITE_PAWN)
                std::erase_if(expected, [&](const TMoveKey& m) { return !RefIsLegal(fields, m); });
            std::vector<TMoveKey> expectedCaptures;
            for (const TMoveKey& m : expected) {
                const int from = std::get<0>(m), to = std::get<1>(m);
                const bool pawnTakes = fields[from] == WHITE_PAWN && FileOf(from) != FileOf(to);
                if ((fields[to] & FIGURE_BLACK) || pawnTakes)
                    expectedCaptures.push_back(m);
                enPassants += pawnTakes && !fields[to];
                castlings += fields[from] == WHITE_KING && std::abs(to - from) == 2;
            }
            const auto moves =
                Keys(Collect([&](TMove* out) { return board.GenerateWhiteFigureMoves(static_cast<uint8_t>(field), out); }));
            const auto captures = Keys(
                Collect([&](TMove* out) { return board.GenerateWhiteFigureCaptures(static_cast<uint8_t>(field), out); }));
            ASSERT_EQ(KeysText(moves), KeysText(expected)) << BoardText(board) << " field " << FieldName(field);
            ASSERT_EQ(KeysText(captures), KeysText(expectedCaptures)) << BoardText(board) << " field " << FieldName(field);
        }
    }
    EXPECT_GT(enPassants, 50);
    EXPECT_GT(castlings, 200);
    EXPECT_GT(inCheck, 100);
}
