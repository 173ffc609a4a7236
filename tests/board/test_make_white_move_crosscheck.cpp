// MakeWhiteMove against a plain brute-force model of the rules on random positions.
#include "board/chessboard.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using Fields = std::array<uint8_t, 64>;

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The fields of the figures of one colour that attack the field.
std::vector<int> Attackers(const Fields& b, int target, bool bWhite)
{
    std::vector<int> out;
    const uint8_t colour = bWhite ? FIGURE_WHITE : FIGURE_BLACK;
    const int tf = FileOf(target), tr = RankOf(target);
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b[s];
        if (!(code & colour) || s == target)
            continue;
        const int df = tf - FileOf(s), dr = tr - RankOf(s);
        // King, knight and pawn are matched by equality first. What remains is a slider, tested by
        // bits below, so a type carrying both the rook and the bishop bit hits on either kind of
        // line.
        const int type = code & FIGURE_TYPE_MASK;
        bool bHit = false;
        if (type == FIGURE_KING)
            bHit = std::abs(df) <= 1 && std::abs(dr) <= 1;
        else if (type == FIGURE_KNIGHT)
            bHit = std::abs(df * dr) == 2;
        else if (type == FIGURE_PAWN)
            bHit = std::abs(df) == 1 && dr == (bWhite ? 1 : -1);
        else {
            const bool bStraight = (df == 0) != (dr == 0);
            const bool bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
            if ((bStraight && (type & FIGURE_ROOK)) || (bDiagonal && (type & FIGURE_BISHOP))) {
                const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
                bHit = true;
                // Walks the fields strictly between the two: from field 0 to 27 the step is (1,
                // 1), so 9 and 18 are looked at and the walk ends on 27. It meets the target only
                // because the line was found straight or diagonal before.
                for (int f = FileOf(s) + sf, r = RankOf(s) + sr; f != tf || r != tr; f += sf, r += sr)
                    if (b[f + 8 * r]) {
                        bHit = false;
                        break;
                    }
            }
        }
        if (bHit)
            out.push_back(s);
    }
    return out;
}

// Returns the lowest field holding exactly this code, or -1. The callers look up kings and use the
// result as an index unchecked, which holds as both kings are always placed and no generated move
// takes one.
int FindCode(const Fields& b, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (b[s] == code)
            return s;
    return -1;
}

// Moves by the figures' steps alone, without castling or en passant. Moves that leave the White
// king attacked are kept on purpose: they are the ones MakeWhiteMove has to refuse.
std::vector<TMove> WhiteMoves(const Fields& b)
{
    std::vector<TMove> moves;
    auto add = [&](int from, int to, uint8_t promotion = 0) {
        moves.push_back(TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion, 0});
    };
    auto free = [&](int s) { return !(b[s] & FIGURE_WHITE) && b[s] != BLACK_KING; };
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b[s];
        if (!(code & FIGURE_WHITE))
            continue;
        const int f = FileOf(s), r = RankOf(s);
        const int type = code & FIGURE_TYPE_MASK;
        if (type == FIGURE_PAWN) {
            auto addPawn = [&](int to) {
                if (RankOf(to) == 7)
                    for (uint8_t p : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
                        add(s, to, p);
                else
                    add(s, to);
            };
            // No bounds test is needed here: pawns are never placed on the first or last rank, so
            // s + 8 is at most 63. The double step is nested so that it also needs the field in
            // between to be empty.
            if (!b[s + 8]) {
                addPawn(s + 8);
                if (r == 1 && !b[s + 16])
                    add(s, s + 16);
            }
            // The file has to be tested before indexing: for a pawn on field 8, s + 8 - 1 is 15,
            // which is the far edge of its own rank.
            for (int df : {-1, 1})
                if (OnBoard(f + df, r + 1) && (b[s + 8 + df] & FIGURE_BLACK) && b[s + 8 + df] != BLACK_KING)
                    addPawn(s + 8 + df);
            continue;
        }
        static const int kingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        static const int jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
        if (type == FIGURE_KING || type == FIGURE_KNIGHT) {
            // Both tables must keep the same dimensions, or the conditional would no longer yield
            // an array to loop over.
            for (const auto& d : (type == FIGURE_KING ? kingSteps : jumps))
                if (OnBoard(f + d[0], r + d[1]) && free(f + d[0] + 8 * (r + d[1])))
                    add(s, f + d[0] + 8 * (r + d[1]));
            continue;
        }
        for (const auto& d : kingSteps) {
            const bool bDiagonal = d[0] != 0 && d[1] != 0;
            if ((bDiagonal && !(type & FIGURE_BISHOP)) || (!bDiagonal && !(type & FIGURE_ROOK)))
                continue;
            for (int tf = f + d[0], tr = r + d[1]; OnBoard(tf, tr); tf += d[0], tr += d[1]) {
                const int t = tf + 8 * tr;
                if (free(t))
                    add(s, t);
                // Stops after the add above, so the first black figure met is still a capture,
                // while a White figure or the black king only ends the line.
                if (b[t])
                    break;
            }
        }
    }
    return moves;
}

} // namespace

TEST(MakeWhiteMoveCrossCheck, RandomPositions)
{
    // The fixed seed gives the same positions on each run, so the position number in a failure
    // message can be found again.
    std::mt19937 random(20240611);
    const uint8_t whiteCodes[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN};
    const uint8_t blackCodes[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    TChessboard root(true);
    int positions = 0, movesMade = 0, movesRefused = 0, checks = 0;
    while (positions < 3000) {
        Fields b{};
        auto place = [&](uint8_t code) {
            for (;;) {
                // Draws until a field fits. This ends quickly, as at most 2 + 3 + 4 = 9 figures
                // share the 64 fields.
                const int s = static_cast<int>(random() % 64);
                if (b[s] || ((code & FIGURE_PAWN) && (s < 8 || s >= 56)))
                    continue;
                b[s] = code;
                return;
            }
        };
        place(WHITE_KING);
        place(BLACK_KING);
        for (unsigned i = random() % 4; i > 0; --i)
            place(whiteCodes[random() % 5]);
        for (unsigned i = random() % 5; i > 0; --i)
            place(blackCodes[random() % 5]);
        const int blackKing = FindCode(b, BLACK_KING);
        if (!Attackers(b, blackKing, true).empty())
            continue; // Black would be in check with White to move
        ++positions;

        // All 64 fields are written, the empty ones too, since root still holds the previous
        // position.
        for (int s = 0; s < 64; ++s)
            root.m_cFields[s] = b[s];
        root.m_shPliesLeft = root.m_shPliesAtRoot = 1;
        ASSERT_TRUE(root.TryRecountAndValidate(true));

        for (TMove move : WhiteMoves(b)) {
            Fields after = b;
            const uint8_t captured = after[move.m_cTo];
            // The target is filled before the origin is cleared, because a move without promotion
            // reads its figure from there.
            after[move.m_cTo] = move.m_cPromotion ? static_cast<uint8_t>(FIGURE_WHITE | move.m_cPromotion) : after[move.m_cFrom];
            after[move.m_cFrom] = 0;
            // The king is looked up anew in the moved position, as it may be the figure that
            // moved.
            bool bLegal = Attackers(after, FindCode(after, WHITE_KING), false).empty();
            // Bishops of one colour cannot mate a bare king.
            if (bLegal && captured) {
                // Applies to captures that leave Black a bare king. Bit 1 or 2 marks each bishop's
                // field colour, so 3 means both colours and the move stands; 0, 1 or 2 without
                // another White figure means a refusal.
                bool bBlackLeft = false, bWhiteMater = false;
                int bishopColours = 0;
                for (int s = 0; s < 64; ++s) {
                    const uint8_t c = after[s];
                    bBlackLeft |= (c & FIGURE_BLACK) && c != BLACK_KING;
                    bWhiteMater |= (c & FIGURE_WHITE) && c != WHITE_KING && c != WHITE_BISHOP;
                    if (c == WHITE_BISHOP)
                        bishopColours |= 1 << FieldColour(s);
                }
                if (!bBlackLeft && !bWhiteMater && bishopColours != 3)
                    bLegal = false;
            }

            // Each move gets a fresh copy, so root stays the starting position for the next one.
            TChessboard* slot = root.CopyToNextSlot();
            const bool bMade = slot->MakeWhiteMove(move);
            ASSERT_EQ(bMade, bLegal) << "move " << int(move.m_cFrom) << "-" << int(move.m_cTo) << " position " << positions;
            if (!bMade) {
                ++movesRefused;
                continue;
            }
            ++movesMade;
            for (int s = 0; s < 64; ++s)
                ASSERT_EQ(slot->m_cFields[s], after[s]);
            const std::vector<int> checkers = Attackers(after, blackKing, true);
            // Expected mark: -1 for no check, the checker's field from 0 to 63 for one, 64 for a
            // double check. The black king's field from before the move still holds, since White's
            // move cannot shift it.
            const int expectedCheck = checkers.empty() ? -1 : checkers.size() == 1 ? checkers[0] : 64;
            ASSERT_EQ(slot->m_cBlackKingCheck, expectedCheck) << "move " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            checks += expectedCheck != -1;
            ASSERT_EQ(slot->WhiteKingField(), FindCode(after, WHITE_KING));

            // The incremental counts and lists agree with a recount of the new position.
            TChessboard recount;
            // Recounting in a copy keeps the slot's own incremental values for the comparison.
            recount = *slot;
            ASSERT_TRUE(recount.TryRecountAndValidate(false));
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ(slot->m_cFigureCounts[i], recount.m_cFigureCounts[i]) << i;
            if (slot->m_bWhiteFigureListsValid && recount.m_bWhiteFigureListsValid) {
                const struct {
                    const uint8_t* list;
                    int index;
                    uint8_t code;
                } lists[] = {{slot->m_cWhiteRooks, COUNT_WHITE_ROOKS, WHITE_ROOK},
                             {slot->m_cWhiteBishops, COUNT_WHITE_BISHOPS, WHITE_BISHOP},
                             {slot->m_cWhiteKnights, COUNT_WHITE_KNIGHTS, WHITE_KNIGHT},
                             {&slot->m_cWhiteQueen, COUNT_WHITE_QUEENS, WHITE_QUEEN}};
                for (const auto& l : lists)
                    for (int i = 0; i < slot->m_cFigureCounts[l.index]; ++i) {
                        // Only the first entries, up to the figure count, are read, and their
                        // order is left open.
                        ASSERT_EQ(after[l.list[i]], l.code);
                    }
            }
        }
    }
    // The sample must exercise both answers and checks.
    EXPECT_GT(movesMade, 10000);
    EXPECT_GT(movesRefused, 500);
    EXPECT_GT(checks, 500);
}
