// Brute-force move generation for tests: every move of one side square by square, made on a
// copy of the fields, kept when the own king is not attacked afterwards.
#pragma once

#include "common/board_setup.h"

#include <set>
#include <tuple>
#include <vector>

// Plain field numbers 0 to 63, and a promotion as the bare figure type without a colour bit, 0 for
// none. The order covers all three members, so the four promotions between the same two fields
// stay separate entries in a set.
struct TBruteMove {
    int m_nFrom, m_nTo, m_nPromotion;
    bool operator<(const TBruteMove& o) const
    {
        return std::tie(m_nFrom, m_nTo, m_nPromotion) < std::tie(o.m_nFrom, o.m_nTo, o.m_nPromotion);
    }
    bool operator==(const TBruteMove& o) const = default;
};

inline TMove ToMove(const TBruteMove& m)
{
    return TMove{static_cast<uint8_t>(m.m_nFrom), static_cast<uint8_t>(m.m_nTo), static_cast<uint8_t>(m.m_nPromotion), 0};
}

// The colour bits of a promotion are masked off so that the entries compare equal to those of
// BruteLegalMoves. Duplicates collapse: a set smaller than count means that the list held a move
// twice.
inline std::set<TBruteMove> ToSet(const TMove* moves, int count)
{
    std::set<TBruteMove> set;
    for (int i = 0; i < count; ++i)
        set.insert({moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion & FIGURE_TYPE_MASK});
    return set;
}

// byColour is the colour bit of the attacking side, tested against each man's code; an empty field
// is 0 and never matches.
inline bool BruteIsAttacked(const uint8_t* fields, int target, uint8_t byColour)
{
    for (int s = 0; s < 64; ++s)
        if ((fields[s] & byColour) && BruteAttacks(fields, s, target, true))
            return true;
    return false;
}

inline int BruteKingField(const uint8_t* fields, bool bBlack)
{
    for (int s = 0; s < 64; ++s)
        if (fields[s] == (bBlack ? BLACK_KING : WHITE_KING))
            return s;
    return -1;
}

// The fields after the move: promotion, en passant (a pawn taking onto an empty field) and the
// castling rook.
inline void BruteApply(uint8_t* fields, const TBruteMove& m)
{
    const uint8_t code = fields[m.m_nFrom];
    const bool bBlack = (code & FIGURE_BLACK) != 0;
    // This must run before the target field is written, because the empty target is what tells en
    // passant from a normal capture. The pawn taken stands on the target's file and the start's
    // rank: for e5 to d6 that is d5.
    if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(m.m_nFrom) != FileOf(m.m_nTo) && fields[m.m_nTo] == 0)
        fields[FieldOf(FileOf(m.m_nTo), RankOf(m.m_nFrom))] = 0;
    if ((code & FIGURE_TYPE_MASK) == FIGURE_KING && std::abs(FileOf(m.m_nTo) - FileOf(m.m_nFrom)) == 2) {
        const int rank = RankOf(m.m_nFrom) * 8;
        // White king 4 to 6: the rook goes from 7 to 5. Black king 60 to 58: rank is 56, so the
        // rook goes from 56 to 59.
        const int home = rank + (FileOf(m.m_nTo) == 6 ? 7 : 0), target = rank + (FileOf(m.m_nTo) == 6 ? 5 : 3);
        fields[target] = fields[home];
        fields[home] = 0;
    }
    // A promoted man gets the mover's colour bit; any other man keeps its whole code, further flag
    // bits included.
    fields[m.m_nTo] = m.m_nPromotion ? static_cast<uint8_t>((bBlack ? FIGURE_BLACK : FIGURE_WHITE) | m.m_nPromotion) : code;
    fields[m.m_nFrom] = 0;
}

// Every pseudo-legal move of one side; en passant after the given last move; castling from the
// home fields when bCastling (the board is its own root) and the king is not in check.
inline std::vector<TBruteMove> BrutePseudoMoves(const uint8_t* fields, bool bBlack, const TMove& last, bool bCastling)
{
    std::vector<TBruteMove> moves;
    const uint8_t own = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    const uint8_t enemy = bBlack ? FIGURE_WHITE : FIGURE_BLACK;
    auto add = [&](int from, int to, bool bPromotes) {
        if (!bPromotes) {
            moves.push_back({from, to, 0});
            return;
        }
        for (int p : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
            moves.push_back({from, to, p});
    };
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = fields[s];
        if (!(code & own))
            continue;
        const int type = code & FIGURE_TYPE_MASK, file = FileOf(s), rank = RankOf(s);
        if (type == FIGURE_PAWN) {
            // A blocked pawn makes no move at all, captures included.
            if (code & FIGURE_BLOCKED)
                continue;
            const int dir = bBlack ? -1 : 1, lastRank = bBlack ? 0 : 7, startRank = bBlack ? 6 : 1;
            const int r1 = rank + dir;
            if (r1 < 0 || r1 > 7)
                continue;
            if (!fields[file + 8 * r1]) {
                add(s, file + 8 * r1, r1 == lastRank);
                // Nested in the single step, so that a man directly ahead also stops the double
                // step.
                if (rank == startRank && !fields[file + 8 * (r1 + dir)])
                    add(s, file + 8 * (r1 + dir), false);
            }
            for (int df : {-1, 1}) {
                const int f = file + df;
                if (f < 0 || f > 7)
                    continue;
                if (fields[f + 8 * r1] & enemy)
                    add(s, f + 8 * r1, r1 == lastRank);
                const int beside = f + 8 * rank;
                // Example: a white pawn on 36 (e5) and a last move 51 to 35 (d7 to d5) give beside
                // = 35 and 35 + 16 = 51, so the capture goes to 43 (d6).
                if (rank == (bBlack ? 3 : 4) && fields[beside] == (enemy | FIGURE_PAWN) && last.m_cTo == beside &&
                    last.m_cFrom == beside + (bBlack ? -16 : 16) && !fields[f + 8 * r1])
                    add(s, f + 8 * r1, false);
            }
            continue;
        }
        // King steps onto attacked fields and moves of pinned men are still added here;
        // BruteIsLegal drops them later.
        for (int t = 0; t < 64; ++t)
            if (t != s && !(fields[t] & own) && BruteAttacks(fields, s, t, true))
                add(s, t, false);
        if (type == FIGURE_KING && bCastling && s == (bBlack ? 60 : 4) && !BruteIsAttacked(fields, s, enemy)) {
            const int base = bBlack ? 56 : 0;
            if (fields[base + 7] == (own | FIGURE_ROOK) && !fields[base + 5] && !fields[base + 6] &&
                !BruteIsAttacked(fields, base + 5, enemy) && !BruteIsAttacked(fields, base + 6, enemy))
                moves.push_back({s, base + 6, 0});
            // The field next to the rook (base + 1) must be empty but may be attacked, since the
            // king does not cross it.
            if (fields[base] == (own | FIGURE_ROOK) && !fields[base + 1] && !fields[base + 2] && !fields[base + 3] &&
                !BruteIsAttacked(fields, base + 3, enemy) && !BruteIsAttacked(fields, base + 2, enemy))
                moves.push_back({s, base + 2, 0});
        }
    }
    return moves;
}

// Testing the position after the move covers pins, king steps and en passant alike, even when both
// pawns leave one rank and open it to a rook. The moving side must have a king, as BruteKingField
// otherwise returns -1, which is no field.
inline bool BruteIsLegal(const uint8_t* fields, const TBruteMove& m)
{
    const bool bBlack = (fields[m.m_nFrom] & FIGURE_BLACK) != 0;
    uint8_t copy[64];
    std::copy(fields, fields + 64, copy);
    BruteApply(copy, m);
    return !BruteIsAttacked(copy, BruteKingField(copy, bBlack), bBlack ? FIGURE_WHITE : FIGURE_BLACK);
}

// An empty result means mate or stalemate; the caller has to tell them apart with an attack test
// on the king.
inline std::set<TBruteMove> BruteLegalMoves(const uint8_t* fields, bool bBlack, const TMove& last, bool bCastling)
{
    std::set<TBruteMove> legal;
    for (const TBruteMove& m : BrutePseudoMoves(fields, bBlack, last, bCastling))
        if (BruteIsLegal(fields, m))
            legal.insert(m);
    return legal;
}
