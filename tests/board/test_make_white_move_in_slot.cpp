// MakeWhiteMoveInSlot against MakeWhiteMove: the same answer and the same board for every White
// move of many positions, with and without the node's word for its part of the tests and its
// fields that may open a line onto the king, and the guards MakeWhiteMove keeps for boards
// outside the stack.
#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// A random position with White to move that the board takes, Black not in check.
bool PlaceRandomPosition(TChessboard& root, std::mt19937& random, uint16_t plies)
{
    const uint8_t codes[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    std::memset(root.m_cFields, 0, sizeof(root.m_cFields));
    auto place = [&](uint8_t code) {
        for (;;) {
            const int s = static_cast<int>(random() % 64);
            if (root.m_cFields[s] || ((code & FIGURE_PAWN) && (s < 8 || s >= 56)))
                continue;
            root.m_cFields[s] = code;
            return;
        }
    };
    place(WHITE_KING);
    place(BLACK_KING);
    // White pawns on the seventh rank now and then, for promotions.
    if (random() % 3 == 0) {
        const int s = 48 + static_cast<int>(random() % 8);
        if (!root.m_cFields[s])
            root.m_cFields[s] = WHITE_PAWN;
    }
    for (unsigned i = random() % 6; i > 0; --i)
        place(codes[random() % 5]);
    for (unsigned i = random() % 7; i > 0; --i)
        place(codes[5 + random() % 5]);
    root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
    if (!root.TryRecountAndValidate(true))
        return false;
    return !root.IsFieldAttackedByWhite(root.m_cBlackKingFile, root.m_cBlackKingRank);
}

} // namespace

TEST(MakeWhiteMoveInSlot, SameAnswerAndBoardAsMakeWhiteMove)
{
    std::mt19937 random(20270101);
    TChessboard root(true);
    int positions = 0, made = 0, refused = 0, captures = 0, promotions = 0, quietNodes = 0, inCheck = 0, byNodeUnwritten = 0;
    int fromLineFields = 0, refusedByNode = 0, openLines = 0;
    // Plies of the near-leaf nodes, of deeper ones and of the last slot of the stack.
    const uint16_t pliesTable[] = {3, 5, 9, 17, POSITION_STACK_SLOTS - 1};
    while (positions < 4000) {
        const uint16_t plies = pliesTable[positions % 5];
        if (!PlaceRandomPosition(root, random, plies))
            continue;
        ++positions;
        // Three positions in four as a board of the search, whose first White move is made; the
        // others as a new board, whose first move clears the mark.
        if (positions % 4)
            root.m_shState &= ~STATE_NO_WHITE_MOVE_YET;
        else
            root.m_shState |= STATE_NO_WHITE_MOVE_YET;
        // The node's part of the tests, as the search's White node makes it.
        const bool bQuietNode = root.m_cWhiteKingCheck == -1 && !(root.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) &&
                                root.m_pReversibleLink == root.m_pPrevious && !(root.m_shState & STATE_NO_WHITE_MOVE_YET);
        quietNodes += bQuietNode;
        inCheck += root.m_cWhiteKingCheck != -1;
        const uint64_t lineFields = root.WhiteFieldsOpeningKingLine();
        openLines += bQuietNode && lineFields == ~0ull;
        TMove list[MAX_MOVES];
        const int count = root.GenerateAllWhiteMoves(list);
        for (int i = 0; i < count; ++i) {
            TMove full = list[i], inSlot = list[i];
            TChessboard* slot = root.CopyToNextSlot();
            const bool bFull = slot->MakeWhiteMove(full);
            TChessboard afterFull;
            afterFull = *slot;
            const uint16_t repetitionFull = root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1];
            root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1] = 7;
            slot = root.CopyToNextSlot();
            const bool bInSlot = slot->MakeWhiteMoveInSlot(inSlot);
            if (bQuietNode)
                fromLineFields += (lineFields >> list[i].m_cFrom) & 1;
            if (!bInSlot && bQuietNode) {
                TMove byNode = list[i];
                slot = root.CopyToNextSlot();
                ASSERT_FALSE(slot->MakeWhiteMoveInSlot<true>(byNode));
                byNode = list[i];
                slot = root.CopyToNextSlot();
                ASSERT_FALSE(slot->MakeWhiteMoveInSlot<true>(byNode, lineFields))
                    << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
                ++refusedByNode;
            }
            ASSERT_EQ(bFull, bInSlot) << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
            ASSERT_EQ(std::memcmp(&full, &inSlot, sizeof(TMove)), 0);
            if (!bFull) {
                ++refused;
                continue;
            }
            ++made;
            captures += root.m_cFields[list[i].m_cTo] != 0;
            promotions += (list[i].m_cPromotion & FIGURE_TYPE_MASK) != 0;
            ASSERT_EQ(std::memcmp(&afterFull, slot, sizeof(TChessboard)), 0)
                << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
            ASSERT_EQ(root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1], repetitionFull);
            if (!bQuietNode)
                continue;
            TMove byNode = list[i];
            root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1] = 7;
            slot = root.CopyToNextSlot();
            byNode.m_cValue = 0x5A;
            ASSERT_TRUE(slot->MakeWhiteMoveInSlot<true>(byNode));
            // The node's copy leaves the en-passant mark unwritten in its own moves (all have 0);
            // those it hands on get it.
            ASSERT_EQ(std::memcmp(&full, &byNode, 3), 0);
            ASSERT_TRUE(byNode.m_cValue == full.m_cValue || (byNode.m_cValue == 0x5A && full.m_cValue == 0));
            byNodeUnwritten += byNode.m_cValue == 0x5A;
            ASSERT_EQ(std::memcmp(&afterFull, slot, sizeof(TChessboard)), 0)
                << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
            ASSERT_EQ(root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1], repetitionFull);
            // Again with the node's line fields, as the search's node makes them.
            TMove withLines = list[i];
            root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1] = 7;
            slot = root.CopyToNextSlot();
            withLines.m_cValue = 0x5A;
            ASSERT_TRUE(slot->MakeWhiteMoveInSlot<true>(withLines, lineFields))
                << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
            ASSERT_EQ(std::memcmp(&byNode, &withLines, sizeof(TMove)), 0);
            ASSERT_EQ(std::memcmp(&afterFull, slot, sizeof(TChessboard)), 0)
                << "move " << int(list[i].m_cFrom) << "-" << int(list[i].m_cTo) << " position " << positions;
            ASSERT_EQ(root.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[plies - 1], repetitionFull);
        }
    }
    EXPECT_GT(fromLineFields, 300);
    EXPECT_GT(refusedByNode, 300);
    EXPECT_GT(made, 20000);
    EXPECT_GT(refused, 500);
    EXPECT_GT(captures, 2000);
    EXPECT_GT(promotions, 100);
    EXPECT_GT(quietNodes, 1500);
    EXPECT_GT(inCheck, 100);
    EXPECT_GT(byNodeUnwritten, 5000);
}

// The fields whose figure a black slider pins to the White king, by cases: lines straight and
// diagonal, the slider that does not run that way, a second figure in between, a black figure
// first, a line already open (every field), no king (none).
TEST(MakeWhiteMoveInSlot, WhiteFieldsOpeningKingLine)
{
    struct TCase {
        std::vector<std::pair<int, uint8_t>> figures;
        uint64_t expected;
    };
    auto bit = [](int file, int rank) { return 1ull << FieldOf(file, rank); };
    const TCase cases[] = {
        // Nothing on the king's lines.
        {{{FieldOf(0, 5), WHITE_ROOK}}, 0},
        // A rook on the file, a queen on the rank, a bishop on the diagonal: each pins its figure.
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(4, 6), BLACK_ROOK}}, bit(4, 3)},
        {{{FieldOf(2, 0), WHITE_BISHOP}, {FieldOf(0, 0), BLACK_QUEEN}}, bit(2, 0)},
        {{{FieldOf(6, 2), WHITE_PAWN}, {FieldOf(7, 3), BLACK_BISHOP}}, bit(6, 2)},
        {{{FieldOf(5, 1), WHITE_ROOK}, {FieldOf(7, 3), BLACK_QUEEN}}, bit(5, 1)},
        // A slider that does not run along the line pins nothing.
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(4, 6), BLACK_BISHOP}}, 0},
        {{{FieldOf(6, 2), WHITE_PAWN}, {FieldOf(7, 3), BLACK_ROOK}}, 0},
        // Two White figures in between, or a black one first: no pin.
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(4, 4), WHITE_PAWN}, {FieldOf(4, 6), BLACK_ROOK}}, 0},
        {{{FieldOf(4, 3), BLACK_KNIGHT}, {FieldOf(4, 4), WHITE_PAWN}, {FieldOf(4, 6), BLACK_ROOK}}, 0},
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(4, 4), BLACK_PAWN}, {FieldOf(4, 6), BLACK_ROOK}}, 0},
        // Two pins at once.
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(4, 6), BLACK_QUEEN}, {FieldOf(3, 1), WHITE_BISHOP}, {FieldOf(0, 4), BLACK_BISHOP}},
         bit(4, 3) | bit(3, 1)},
        // A slider on an open line (the king in check): every field.
        {{{FieldOf(4, 6), BLACK_ROOK}}, ~0ull},
        {{{FieldOf(4, 3), WHITE_KNIGHT}, {FieldOf(7, 3), BLACK_BISHOP}}, ~0ull},
    };
    for (const TCase& c : cases) {
        TChessboard board(true);
        board.m_cFields[FieldOf(4, 0)] = WHITE_KING;
        board.m_cFields[FieldOf(0, 7)] = BLACK_KING;
        for (const auto& [field, code] : c.figures)
            board.m_cFields[field] = code;
        board.m_shPliesLeft = board.m_shPliesAtRoot = 3;
        ASSERT_TRUE(board.TryRecountAndValidate(true));
        EXPECT_EQ(board.WhiteFieldsOpeningKingLine(), c.expected) << c.figures.size();
    }
    TChessboard noKing(true);
    noKing.m_cFields[FieldOf(0, 7)] = BLACK_KING;
    noKing.m_cFields[FieldOf(4, 6)] = BLACK_ROOK;
    noKing.m_cWhiteKingFile = noKing.m_cWhiteKingRank = -1;
    EXPECT_EQ(noKing.WhiteFieldsOpeningKingLine(), 0u);
}

// MakeWhiteMove still refuses a board outside the stack's plies or without a context, and both
// entries refuse a move off the board, leaving the board untouched.
TEST(MakeWhiteMoveInSlot, GuardsOfMakeWhiteMove)
{
    TChessboard root(true);
    root.m_cFields[FieldOf(6, 0)] = WHITE_KING;
    root.m_cFields[FieldOf(0, 0)] = WHITE_ROOK;
    root.m_cFields[FieldOf(6, 7)] = BLACK_KING;
    root.m_shPliesLeft = root.m_shPliesAtRoot = 3;
    ASSERT_TRUE(root.TryRecountAndValidate(true));
    const TMove rookMove{FieldOf(0, 0), FieldOf(0, 5), 0, 0};

    struct TCase {
        uint16_t plies;
        bool bContext;
        bool bMade;
    };
    const TCase cases[] = {
        {0, true, false},
        {1, true, true},
        {3, true, true},
        {POSITION_STACK_SLOTS, true, true},
        {POSITION_STACK_SLOTS + 1, true, false},
        {0xFFFF, true, false},
        {3, false, false},
    };
    for (const TCase& c : cases) {
        TChessboard board;
        board = root;
        board.m_pPrevious = &root;
        board.m_shPliesLeft = c.plies;
        if (!c.bContext)
            board.m_pAnalysisContext = nullptr;
        TChessboard before;
        before = board;
        TMove move = rookMove;
        EXPECT_EQ(board.MakeWhiteMove(move), c.bMade) << c.plies << " " << c.bContext;
        if (!c.bMade) {
            EXPECT_EQ(std::memcmp(&before, &board, sizeof(TChessboard)), 0) << c.plies;
        }
    }

    for (const TMove off : {TMove{64, FieldOf(0, 5), 0, 0}, TMove{FieldOf(0, 0), 70, 0, 0}, TMove{0xFF, 0xFF, 0, 0}}) {
        TChessboard* slot = root.CopyToNextSlot();
        TChessboard before;
        before = *slot;
        TMove a = off, b = off;
        EXPECT_FALSE(slot->MakeWhiteMove(a));
        EXPECT_FALSE(slot->MakeWhiteMoveInSlot(b));
        EXPECT_EQ(std::memcmp(&before, slot, sizeof(TChessboard)), 0);
    }
}
