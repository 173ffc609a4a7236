// Test support for the white move generators: list collection with a value-byte check, move
// text, random positions with castling and en-passant chances, and an independent reference
// generator and mover that share no code with the engine's generators.
#pragma once

#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace white_reference {

constexpr uint8_t MARK = 0xA5; // value byte the generators must leave alone

inline std::string FieldName(int field)
{
    return {static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field))};
}

inline std::string MoveText(const TMove& move)
{
    std::string text = FieldName(move.m_cFrom) + FieldName(move.m_cTo);
    switch (move.m_cPromotion) {
    case 0: break;
    case FIGURE_QUEEN: text += 'q'; break;
    case FIGURE_ROOK: text += 'r'; break;
    case FIGURE_BISHOP: text += 'b'; break;
    case FIGURE_KNIGHT: text += 'n'; break;
    default: text += '?'; break;
    }
    return text;
}

inline std::string Text(const std::vector<TMove>& moves)
{
    std::string text;
    for (const TMove& m : moves)
        text.append(text.empty() ? "" : " ").append(MoveText(m));
    return text;
}

// Runs a generator on a full-size list prefilled with a marker; the value bytes must survive.
inline std::vector<TMove> Collect(const std::function<uint8_t(TMove*)>& generate)
{
    TMove list[MAX_MOVES];
    for (TMove& m : list)
        m = {0xEE, 0xEE, 0xEE, MARK};
    const int count = generate(list);
    for (int i = 0; i < MAX_MOVES; ++i)
        EXPECT_EQ(list[i].m_cValue, MARK) << "value byte written at " << i;
    return {list, list + count};
}

using TMoveKey = std::tuple<int, int, int>; // from, to, promotion

inline std::vector<TMoveKey> Keys(const std::vector<TMove>& moves)
{
    std::vector<TMoveKey> keys;
    for (const TMove& m : moves)
        keys.emplace_back(m.m_cFrom, m.m_cTo, m.m_cPromotion);
    std::sort(keys.begin(), keys.end());
    return keys;
}

inline std::string KeysText(const std::vector<TMoveKey>& keys)
{
    std::vector<TMove> moves;
    for (const auto& [from, to, promotion] : keys)
        moves.push_back({static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(promotion), 0});
    return Text(moves);
}

// Is `target` attacked by a figure of `colour` (its king included when bWithKing)? Blocked pawns
// capture.
inline bool RefAttacked(const uint8_t* fields, int target, uint8_t colour, bool bWithKing)
{
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = fields[s];
        if (!(code & colour) || (!bWithKing && (code & FIGURE_TYPE_MASK) == FIGURE_KING))
            continue;
        if (BruteAttacks(fields, s, target, true))
            return true;
    }
    return false;
}

inline int FindCode(const uint8_t* fields, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (fields[s] == code)
            return s;
    return -1;
}

// What the reference knows of a position beyond its fields: the black pawn that has just made a
// double step (or -1) and White's castling rights as the line left them.
struct TRefState {
    int m_nDoubleStepped = -1;
    bool m_bShortRight = false;
    bool m_bLongRight = false;
};

// The move made on a copy of the fields: castling moves the rook, en passant removes the pawn.
inline void RefApply(uint8_t* fields, const TMoveKey& move)
{
    const auto [from, to, promotion] = move;
    const uint8_t code = fields[from];
    if (code == WHITE_KING && from == 4 && to == 6) {
        fields[7] = 0;
        fields[5] = WHITE_ROOK;
    }
    if (code == WHITE_KING && from == 4 && to == 2) {
        fields[0] = 0;
        fields[3] = WHITE_ROOK;
    }
    if (code == WHITE_PAWN && FileOf(from) != FileOf(to) && fields[to] == 0)
        fields[to - 8] = 0;
    fields[to] = promotion ? static_cast<uint8_t>(FIGURE_WHITE | promotion) : code;
    fields[from] = 0;
}

// After the move a white figure other than the king attacks the black king.
inline bool RefGivesCheck(const uint8_t* fields, const TMoveKey& move)
{
    uint8_t copy[64];
    std::copy(fields, fields + 64, copy);
    RefApply(copy, move);
    return RefAttacked(copy, FindCode(copy, BLACK_KING), FIGURE_WHITE, false);
}

// After the move the white king is not attacked.
inline bool RefIsLegal(const uint8_t* fields, const TMoveKey& move)
{
    uint8_t copy[64];
    std::copy(fields, fields + 64, copy);
    RefApply(copy, move);
    return !RefAttacked(copy, FindCode(copy, WHITE_KING), FIGURE_BLACK, true);
}

// Every pseudo-legal move of the white figure on `from` (exact codes only), found by asking of
// each target field whether the figure can go there. Castling only when legal.
inline std::vector<TMoveKey> RefFigureMoves(const uint8_t* fields, const TRefState& state, int from)
{
    const uint8_t code = fields[from];
    const int ff = FileOf(from), fr = RankOf(from);
    std::vector<TMoveKey> moves;
    auto add = [&](int to, bool promote) {
        if (promote)
            for (int p : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
                moves.emplace_back(from, to, p);
        else
            moves.emplace_back(from, to, 0);
    };
    auto pathClear = [&](int to) {
        const int sf = (FileOf(to) > ff) - (FileOf(to) < ff), sr = (RankOf(to) > fr) - (RankOf(to) < fr);
        for (int f = ff + sf, r = fr + sr; f + 8 * r != to; f += sf, r += sr)
            if (fields[f + 8 * r])
                return false;
        return true;
    };
    for (int to = 0; to < 64; ++to) {
        const int df = FileOf(to) - ff, dr = RankOf(to) - fr;
        const uint8_t target = fields[to];
        const bool own = (target & FIGURE_WHITE) != 0;
        const bool straight = to != from && (df == 0 || dr == 0);
        const bool diagonal = to != from && std::abs(df) == std::abs(dr);
        switch (code) {
        case WHITE_KING:
            if (std::max(std::abs(df), std::abs(dr)) == 1 && !own)
                add(to, false);
            break;
        case WHITE_KNIGHT:
            if (std::abs(df * dr) == 2 && !own)
                add(to, false);
            break;
        case WHITE_ROOK:
        case WHITE_BISHOP:
        case WHITE_QUEEN: {
            const bool lineOk = (code != WHITE_BISHOP && straight) || (code != WHITE_ROOK && diagonal);
            if (lineOk && !own && pathClear(to))
                add(to, false);
            break;
        }
        case WHITE_PAWN: {
            const bool promote = RankOf(to) == 7;
            if (df == 0 && dr == 1 && target == 0)
                add(to, promote);
            if (df == 0 && dr == 2 && fr == 1 && target == 0 && fields[from + 8] == 0)
                add(to, false);
            if (std::abs(df) == 1 && dr == 1 && (target & FIGURE_BLACK))
                add(to, promote);
            if (std::abs(df) == 1 && dr == 1 && state.m_nDoubleStepped == to - 8 && fr == 4)
                add(to, false);
            break;
        }
        default:
            break;
        }
    }
    if (code == WHITE_KING && from == 4 && !RefAttacked(fields, 4, FIGURE_BLACK, true)) {
        if (state.m_bShortRight && fields[7] == WHITE_ROOK && !fields[5] && !fields[6] &&
            !RefAttacked(fields, 5, FIGURE_BLACK, true) && !RefAttacked(fields, 6, FIGURE_BLACK, true))
            moves.emplace_back(4, 6, 0);
        if (state.m_bLongRight && fields[0] == WHITE_ROOK && !fields[1] && !fields[2] && !fields[3] &&
            !RefAttacked(fields, 3, FIGURE_BLACK, true) && !RefAttacked(fields, 2, FIGURE_BLACK, true))
            moves.emplace_back(4, 2, 0);
    }
    std::sort(moves.begin(), moves.end());
    return moves;
}

// A random position with White to move. Half of them follow a black pawn's double step made on
// a root board (so en passant may be open); the others are their own root. White's king often
// stands on e1 with rooks at home on the root.
struct TRandomPosition {
    std::unique_ptr<TChessboard> m_pRoot;
    TChessboard* m_pBoard = nullptr;
    TRefState m_State;
};

inline bool MakeRandomPosition(std::mt19937& random, TRandomPosition& position)
{
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    position.m_pRoot = std::make_unique<TChessboard>(true);
    TChessboard& root = *position.m_pRoot;
    uint8_t* fields = root.m_cFields;
    position.m_State = TRefState{};

    const bool castlingSetup = below(2) == 0;
    const int whiteKing = castlingSetup ? 4 : below(64);
    fields[whiteKing] = WHITE_KING;
    if (castlingSetup) {
        if (below(5) < 3)
            fields[7] = WHITE_ROOK;
        if (below(5) < 3)
            fields[0] = WHITE_ROOK;
    }
    auto placeOnEmpty = [&](uint8_t code, int field) {
        if (fields[field])
            return false;
        fields[field] = code;
        return true;
    };
    // The double step goes from the 7th to the 5th rank; its file and the fields it passes are
    // kept free on the root, and a white pawn often waits beside its landing field.
    const bool doubleStep = below(2) == 0;
    int stepFile = below(8);
    if (doubleStep) {
        if (!placeOnEmpty(BLACK_PAWN, FieldOf(stepFile, 6)) || fields[FieldOf(stepFile, 5)] || fields[FieldOf(stepFile, 4)])
            return false;
        for (int side : {-1, 1})
            if (stepFile + side >= 0 && stepFile + side < 8 && below(3) < 2)
                placeOnEmpty(WHITE_PAWN, FieldOf(stepFile + side, 4));
    }
    int blackKing = below(64);
    // Often on the lines that en passant and castling can open: the 5th rank, the d- and
    // f-files, the 1st rank.
    if (below(3) == 0) {
        if (doubleStep && below(2))
            blackKing = FieldOf(below(8), 4);
        else if (below(2))
            blackKing = FieldOf(3 + 2 * below(2), below(8));
        else
            blackKing = FieldOf(below(8), 0);
    }
    if (IsNextTo(blackKing, whiteKing) || !placeOnEmpty(BLACK_KING, blackKing))
        return false;

    static constexpr uint8_t pool[] = {WHITE_QUEEN,  WHITE_ROOK,  WHITE_ROOK,  WHITE_BISHOP, WHITE_BISHOP, WHITE_KNIGHT,
                                       WHITE_KNIGHT, WHITE_PAWN,  WHITE_PAWN,  WHITE_PAWN,   WHITE_BLOCKED_PAWN,
                                       BLACK_QUEEN,  BLACK_ROOK,  BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_PAWN,
                                       BLACK_BLOCKED_PAWN};
    for (int n = 3 + below(16); n > 0; --n) {
        const uint8_t code = pool[below(sizeof(pool))];
        const int field = below(64);
        if ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN && (RankOf(field) == 0 || RankOf(field) == 7))
            continue;
        if (doubleStep && (field == FieldOf(stepFile, 5) || field == FieldOf(stepFile, 4)))
            continue;
        placeOnEmpty(code, field);
    }
    // Rights as the line leaves them: the root holds what it holds, the double step touches neither.
    position.m_State.m_bShortRight = fields[4] == WHITE_KING && fields[7] == WHITE_ROOK;
    position.m_State.m_bLongRight = fields[4] == WHITE_KING && fields[0] == WHITE_ROOK;

    // Blocked black pawns attack in the engine's attack tests but do not give check; keep them
    // away from the white king so both views agree.
    auto blockedPawnChecks = [](const uint8_t* f) {
        const int king = FindCode(f, WHITE_KING);
        for (int s = 0; s < 64; ++s)
            if (f[s] == BLACK_BLOCKED_PAWN && BruteAttacks(f, s, king, true))
                return true;
        return false;
    };
    if (!root.TryRecountAndValidate(false))
        return false;
    TChessboard* board = &root;
    if (doubleStep) {
        // The root has Black to move, so the white king may not be attacked there.
        if (RefAttacked(fields, whiteKing, FIGURE_BLACK, true))
            return false;
        root.m_shPliesLeft = 10;
        board = root.CopyToNextSlot();
        board->m_shPliesLeft = 9;
        const int from = FieldOf(stepFile, 6), to = FieldOf(stepFile, 4);
        board->m_cFields[from] = 0;
        board->m_cFields[to] = BLACK_PAWN;
        board->m_LastMove = {static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
        if (!board->TryRecountAndValidate(false))
            return false;
        position.m_State.m_nDoubleStepped = to;
    } else
        root.m_shPliesLeft = 9;
    const uint8_t* now = board->m_cFields;
    if (RefAttacked(now, blackKing, FIGURE_WHITE, true) || blockedPawnChecks(now))
        return false;
    position.m_pBoard = board;
    return true;
}

} // namespace white_reference
