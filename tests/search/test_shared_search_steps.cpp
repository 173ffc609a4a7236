#include "board/analysis_context.h"
#include "common/board_setup.h"
#include "common/kqk_register.h"
#include "common/move_text_setup.h"
#include "common/real_boards.h"
#include "common/search_boards.h"
#include "global_register/global_register_use.h"
#include "search/node/search_internal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The register's use is given back on every way out of the guard's scope, a throw included.
TEST(GlobalRegisterUse, HoldsTheRegisterOnlyWithinItsScope)
{
    kqk::TLoadedRegister data;
    data.Load();
    ASSERT_FALSE(HasFatalFailure());
    auto board = MakeBoard("Kc3 Qd4 ka8");
    {
        const TGlobalRegisterUse use(&data.m_Container, *board);
        ASSERT_TRUE(use);
        EXPECT_EQ(data.UseCount(), 1);
    }
    EXPECT_EQ(data.UseCount(), 0);
    EXPECT_THROW(
        {
            const TGlobalRegisterUse use(&data.m_Container, *board);
            ASSERT_TRUE(use);
            throw std::runtime_error("read failed");
        },
        std::runtime_error);
    EXPECT_EQ(data.UseCount(), 0);
    EXPECT_TRUE(TGlobalRegisterUse::IsAvailable(&data.m_Container, *board));
    EXPECT_EQ(data.UseCount(), 0);

    // No container, or no data for the material: nothing is held.
    EXPECT_FALSE(TGlobalRegisterUse(nullptr, *board));
    auto rook = MakeBoard("Kc3 Rd4 ka8");
    EXPECT_FALSE(TGlobalRegisterUse::IsAvailable(&data.m_Container, *rook));
}

TMove M(uint8_t from, uint8_t to, uint8_t promotion = 0) { return TMove{from, to, promotion, 0}; }

// After a mated promotion the other promotions of the same pawn move leave the list: those
// right behind it are stepped over, later ones are dropped, and nothing changes when only
// promotions follow.
TEST(DropRepeatedPromotions, TableOfLists)
{
    const uint8_t Q = FIGURE_QUEEN, R = FIGURE_ROOK, B = FIGURE_BISHOP, N = FIGURE_KNIGHT;
    struct TCase {
        const char* m_sName;
        std::vector<TMove> m_vList;
        int m_nIndex;
        std::vector<TMove> m_vExpected;
        int m_nExpectedIndex;
    };
    const TCase cases[] = {
        {"promotions in a row, then another move", {M(8, 0, Q), M(8, 0, R), M(8, 0, B), M(8, 0, N), M(9, 1)}, 0,
         {M(8, 0, Q), M(8, 0, R), M(8, 0, B), M(8, 0, N), M(9, 1)}, 3},
        {"a later promotion of the same move is dropped", {M(8, 0, Q), M(9, 1), M(8, 0, R), M(10, 2)}, 0,
         {M(8, 0, Q), M(9, 1), M(10, 2)}, 0},
        {"only promotions follow: the list stays", {M(9, 1), M(8, 0, Q), M(8, 0, R), M(8, 0, N)}, 1,
         {M(9, 1), M(8, 0, Q), M(8, 0, R), M(8, 0, N)}, 1},
        {"a capture promotion is another move", {M(8, 0, Q), M(8, 1, Q), M(8, 0, N)}, 0, {M(8, 0, Q), M(8, 1, Q)}, 0},
    };
    for (const TCase& t : cases) {
        TChessboard board(true);
        TAnalysisContext& c = *board.m_pAnalysisContext;
        c.m_Control.m_bPromotionShortcut = 1;
        std::vector<TMove> list = t.m_vList;
        int count = static_cast<int>(list.size());
        int index = t.m_nIndex;
        const uint16_t p = 3;
        c.m_Pass.m_cPlyMoveCount[p] = static_cast<uint8_t>(count);
        DropRepeatedPromotions(c, p, list[index], list.data(), count, index);
        list.resize(static_cast<size_t>(count));
        EXPECT_EQ(c.m_Control.m_bPromotionShortcut, 0) << t.m_sName;
        EXPECT_EQ(index, t.m_nExpectedIndex) << t.m_sName;
        ASSERT_EQ(list.size(), t.m_vExpected.size()) << t.m_sName;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(list[i].m_cFrom == t.m_vExpected[i].m_cFrom && list[i].m_cTo == t.m_vExpected[i].m_cTo &&
                        list[i].m_cPromotion == t.m_vExpected[i].m_cPromotion)
                << t.m_sName << " entry " << i;
        EXPECT_EQ(c.m_Pass.m_cPlyMoveCount[p], count) << t.m_sName;
    }
}

// The figure cursors hand out the moves of one figure at a time, in field order, skipping the
// figures without moves: the same moves as the field-by-field walk, in the same order.
TEST(FigureCursors, GiveTheMovesOfTheFieldByFieldWalk)
{
    const auto boards = MakeRealBoards();
    ASSERT_GT(boards.size(), 150u);
    int figures = 0;
    for (const auto& board : boards) {
        const uint8_t* fields = board->m_cFields;
        auto expectWalk = [&](uint8_t colour, auto next, auto generate) {
            std::vector<std::vector<uint8_t>> expected, given;
            for (int s = 0; s < 64; ++s) {
                TMove moves[MAX_MOVES];
                const int n = (fields[s] & colour) ? generate(static_cast<uint8_t>(s), moves) : 0;
                if (n != 0)
                    expected.emplace_back(reinterpret_cast<uint8_t*>(moves), reinterpret_cast<uint8_t*>(moves + n));
            }
            TMove list[MAX_MOVES];
            int count = 0;
            uint8_t cursor = 0;
            while (next(list, count, cursor)) {
                ASSERT_GT(count, 0);
                given.emplace_back(reinterpret_cast<uint8_t*>(list), reinterpret_cast<uint8_t*>(list + count));
                ASSERT_LT(given.size(), 17u);
            }
            EXPECT_EQ(count, 0);
            EXPECT_EQ(cursor, 64);
            // Only from, to and promotion are written: compare those bytes.
            for (auto* lists : {&expected, &given})
                for (auto& moves : *lists)
                    for (size_t k = 3; k < moves.size(); k += 4)
                        moves[k] = 0;
            EXPECT_EQ(given, expected);
            figures += static_cast<int>(expected.size());
        };
        expectWalk(
            FIGURE_BLACK, [&](TMove* out, int& count, uint8_t& cursor) { return NextBlackFigureMoves(*board, out, count, cursor); },
            [&](uint8_t s, TMove* out) { return board->GenerateBlackFigureMoves(s, out); });
        // The same walk with the figures left kept as bits; they end empty.
        uint64_t blackLeft = FieldsOfColour<FIGURE_BLACK>(fields);
        expectWalk(
            FIGURE_BLACK,
            [&](TMove* out, int& count, uint8_t& cursor) {
                const bool bMore = NextBlackFigureMovesOf(*board, out, count, blackLeft);
                if (!bMore)
                    cursor = 64;
                return bMore;
            },
            [&](uint8_t s, TMove* out) { return board->GenerateBlackFigureMoves(s, out); });
        EXPECT_EQ(blackLeft, 0u);
        if (board->m_cWhiteKingCheck == -1)
            expectWalk(
                FIGURE_WHITE,
                [&](TMove* out, int& count, uint8_t& cursor) {
                    // Past the last figure with moves, count and cursor stay as they were.
                    uint8_t n = static_cast<uint8_t>(count);
                    const uint8_t before = cursor;
                    const bool bMore = board->GetNextWhiteFigureMoves(out, &n, &cursor);
                    if (!bMore) {
                        EXPECT_EQ(n, count);
                        EXPECT_EQ(cursor, before);
                        n = 0;
                        cursor = 64;
                    }
                    count = n;
                    return bMore;
                },
                [&](uint8_t s, TMove* out) { return board->GenerateWhiteFigureMoves(s, out); });
        if (board->m_cWhiteKingCheck == -1) {
            uint64_t left = 0;
            expectWalk(
                FIGURE_WHITE,
                [&](TMove* out, int& count, uint8_t& cursor) {
                    uint8_t n = static_cast<uint8_t>(count);
                    const uint8_t before = cursor;
                    const bool bMore = NextWhiteFigureMoves(*board, out, n, cursor, left);
                    if (!bMore) {
                        EXPECT_EQ(n, count);
                        EXPECT_EQ(cursor, before);
                        n = 0;
                        cursor = 64;
                    }
                    count = n;
                    return bMore;
                },
                [&](uint8_t s, TMove* out) { return board->GenerateWhiteFigureMoves(s, out); });
        } else {
            // In check both cursors add the check replies to the caller's count at once and
            // leave the cursor where it was.
            TMove replies[MAX_MOVES], plain[MAX_MOVES], kept[MAX_MOVES];
            const uint8_t n = board->GenerateWhiteCheckReplies(replies);
            uint8_t plainCount = 3, plainCursor = 0, keptCount = 3, keptCursor = 0;
            uint64_t left = 0;
            EXPECT_FALSE(board->GetNextWhiteFigureMoves(plain, &plainCount, &plainCursor));
            EXPECT_FALSE(NextWhiteFigureMoves(*board, kept, keptCount, keptCursor, left));
            ASSERT_EQ(plainCount, n + 3);
            ASSERT_EQ(keptCount, n + 3);
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(IsSameMove(kept[i], replies[i]) && kept[i].m_cPromotion == replies[i].m_cPromotion &&
                            IsSameMove(plain[i], replies[i]) && plain[i].m_cPromotion == replies[i].m_cPromotion);
            EXPECT_EQ(plainCursor, 0);
            EXPECT_EQ(keptCursor, 0);
        }
    }
    EXPECT_GT(figures, 2000);
}

// The black figures after each legal White move, worked out from those before it, are the
// child's own, and those before it give the child's replies figure by figure as its own do: on
// the real boards and after a black double step that White takes en passant.
TEST(BlackFiguresAfterWhiteMove, AgreeWithTheChildsFields)
{
    int made = 0, enPassant = 0;
    auto expectChildren = [&](const TChessboard& board) {
        const uint64_t before = FieldsOfColour<FIGURE_BLACK>(board.m_cFields);
        TMove moves[MAX_MOVES];
        const int count = board.GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* child = board.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move))
                continue;
            EXPECT_EQ(BlackFiguresAfterWhiteMove(*child, before, child->m_LastMove.m_cTo), FieldsOfColour<FIGURE_BLACK>(child->m_cFields))
                << FieldsText(board) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            // The near-leaf node hands its own set to every child's replies: walked figure by
            // figure, it gives the same lists as the child's set.
            for (uint64_t given = before, own = FieldsOfColour<FIGURE_BLACK>(child->m_cFields);;) {
                TMove a[MAX_MOVES], b[MAX_MOVES];
                int countA = 0, countB = 0;
                const bool bMoreA = NextBlackFigureMovesOf(*child, a, countA, given);
                const bool bMoreB = NextBlackFigureMovesOf(*child, b, countB, own);
                ASSERT_EQ(bMoreA, bMoreB);
                ASSERT_EQ(countA, countB);
                for (int k = 0; k < countA; ++k)
                    EXPECT_TRUE(IsSameMove(a[k], b[k]) && a[k].m_cPromotion == b[k].m_cPromotion);
                if (!bMoreA)
                    break;
            }
            ++made;
            enPassant += child->m_LastMove.m_cValue == 1;
        }
    };
    for (const auto& real : MakeRealBoards())
        if (auto board = MakeRootBoard(real->m_cFields, 9))
            expectChildren(*board);
    auto board = MakeRootBoard("Ke1 Pe5 Pc5 ke8 pd7 rh6", 10);
    ASSERT_NE(board, nullptr);
    const TChessboard* afterD5 = Play(*board, "d7-d5");
    ASSERT_NE(afterD5, nullptr);
    expectChildren(*afterD5);
    EXPECT_EQ(enPassant, 2);
    EXPECT_GT(made, 2000);
}

// The first black figure's moves made once on a White node stand for a child's only where they
// are its own: for every legal White move on random boards (blocked pawns too), the real ones and
// boards where a double step opens en passant or a castling frees a pawn's field, the list
// FirstBlackMovesOfChild gives, taken over or made again, equals the child's own first list
// entry for entry, with the same figures left behind it.
TEST(FirstBlackMoves, AreTheChildsOwnAfterEveryWhiteMove)
{
    std::vector<std::unique_ptr<TChessboard>> nodes;
    for (const auto& source : MakeRandomAndRealBoards(3000, 961))
        if (auto board = MakeRootBoard(source->m_cFields, 3))
            nodes.push_back(std::move(board));
    // Each needs the rule's extra fields: the fields beside a pawn on its en-passant rank, the
    // first rank for a castling (the a-pawn has no move until the rook leaves a1), the pawn taken
    // en passant (below).
    const char* const special[] = {"Ke1 Pc2 Pe2 ke8 pd4", "Ke1 Pc2 Bd3 ke8 pd4 nh5", "Ke1 Ra1 ke8 pa2 nh5",
                                   "Ke1 Rh1 Ra1 Pg2 kg8 ph2 pa2 bb5", "Ke1 Pb2 Pf2 Pg2 kh8 pa4 pc4 pe4 ph4 qa8"};
    const size_t specialFrom = nodes.size();
    for (const char* text : special) {
        nodes.push_back(MakeRootBoard(text, 3));
        ASSERT_NE(nodes.back(), nullptr) << text;
    }
    std::vector<const TChessboard*> boards;
    for (const auto& node : nodes)
        boards.push_back(node.get());
    // The black pawn's double step, taken en passant: it was the first figure with moves.
    auto doubleStep = MakeRootBoard("Ke1 Pe5 Pc5 ke8 pd7 rh6", 4);
    ASSERT_NE(doubleStep, nullptr);
    boards.push_back(Play(*doubleStep, "d7-d5"));
    ASSERT_NE(boards.back(), nullptr);
    int taken = 0, remade = 0;
    for (size_t n = 0; n < boards.size(); ++n) {
        const TChessboard& node = *boards[n];
        const uint64_t figures = FieldsOfColour<FIGURE_BLACK>(node.m_cFields);
        TFirstBlackMoves first;
        MakeFirstBlackMoves(node, figures, first);
        TMove moves[MAX_MOVES];
        const int count = node.GenerateAllWhiteMoves(moves);
        int changed = 0;
        for (int i = 0; i < count; ++i) {
            TChessboard* child = node.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move))
                continue;
            TMove given[MAX_MOVES], own[MAX_MOVES];
            int countGiven = -1, countOwn = -1;
            uint64_t leftGiven = figures, leftOwn = figures;
            FirstBlackMovesOfChild(*child, first, given, countGiven, leftGiven);
            NextBlackFigureMovesOf(*child, own, countOwn, leftOwn);
            const TMove& last = child->m_LastMove;
            const bool bTaken = !((uint64_t{1} << last.m_cFrom | uint64_t{1} << last.m_cTo) & first.m_nReadFields);
            (bTaken ? taken : remade)++;
            ASSERT_EQ(countGiven, countOwn) << FieldsText(node) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            EXPECT_EQ(leftGiven, leftOwn) << FieldsText(node) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            for (int k = 0; k < countOwn; ++k)
                EXPECT_TRUE(IsSameMove(given[k], own[k]) && given[k].m_cPromotion == own[k].m_cPromotion)
                    << FieldsText(node) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo) << " entry " << k;
            bool bSame = countOwn == first.m_nCount && leftOwn == first.m_nFiguresAfter;
            for (int k = 0; bSame && k < countOwn; ++k)
                bSame = IsSameMove(own[k], first.m_Moves[k]) && own[k].m_cPromotion == first.m_Moves[k].m_cPromotion;
            changed += !bSame;
        }
        // Each special board has a White move that changes the first list.
        if (n >= specialFrom) {
            EXPECT_GT(changed, 0) << FieldsText(node);
        }
    }
    EXPECT_GT(taken, 20000);
    EXPECT_GT(remade, 5000);
}

// The last-ply test with its context part and its counting decided once gives what the whole
// test gives, for every mix of the node's plies and flag, the nesting counts, the added moves and
// the count; so does its copy for a node known to have one ply left, on such nodes.
TEST(FramelessLastPly, ContextPartAnsweredOnceAgreesWithTheWholeTest)
{
    auto board = MakeBoard("Kc3 Qd4 ka8");
    TAnalysisContext& c = board->EnsureAnalysisContext();
    const uint64_t counts[] = {0, NODE_COUNT_FLUSH - 2, NODE_COUNT_FLUSH - 1};
    int framelessCases = 0;
    for (int bits = 0; bits < 64; ++bits)
        for (const uint64_t count : counts) {
            board->m_shPliesLeft = (bits & 1) ? 3 : 1;
            board->m_shNodeFlags = (bits & 2) ? NODE_FLAG_GLOBAL_REGISTER : 0;
            c.m_Control.m_shFindMateNesting = (bits & 4) ? 1 : 0;
            c.m_Heuristics.m_cQuickerMateNesting = (bits & 8) ? 1 : 0;
            c.m_Heuristics.m_shQuickerMateAdditionalMoves = (bits & 16) ? 2 : 0;
            c.m_Control.m_cUncountedNesting = (bits & 32) ? 1 : 0;
            for (const bool bUseTemporaryRegister : {false, true}) {
                c.m_Control.m_nNodeCount = count;
                const bool bWhole = CountFramelessLastPly<false>(c, *board, bUseTemporaryRegister);
                const uint64_t wholeCount = c.m_Control.m_nNodeCount;
                c.m_Control.m_nNodeCount = count;
                const TFramelessLastPlies frameless = FramelessLastPliesOf(c, IsFramelessLastPlyContext<false>(c, bUseTemporaryRegister));
                EXPECT_EQ(CountFramelessLastPlyIn<false>(c, *board, frameless), bWhole) << bits << " " << count;
                EXPECT_EQ(c.m_Control.m_nNodeCount, wholeCount) << bits << " " << count;
                if (board->m_shPliesLeft == 1) {
                    // The copy told that one ply is left agrees there.
                    c.m_Control.m_nNodeCount = count;
                    EXPECT_EQ((CountFramelessLastPlyIn<false, true>(c, *board, frameless)), bWhole) << bits << " " << count;
                    EXPECT_EQ(c.m_Control.m_nNodeCount, wholeCount) << bits << " " << count;
                }
                framelessCases += bWhole;
            }
        }
    c.m_Control.m_shFindMateNesting = 0;
    c.m_Control.m_nNodeCount = 0;
    EXPECT_GT(framelessCases, 10);
}

} // namespace
