// King and queen (or rook) against king, solved by a plain retrograde pass with a mover of its
// own: the distance to mate of every position with White to move, and small data files built
// from it.
#pragma once

#include "board/chessboard.h"
#include "global_register/global_register.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kqk {

// A position: the white king, the black king and the white queen (or rook), 64 x 64 x 64.
constexpr int STATES = 64 * 64 * 64;
inline int StateOf(int wk, int bk, int q) { return (wk * 64 + bk) * 64 + q; }
inline int WhiteKingOf(int s) { return s / 4096; }
inline int BlackKingOf(int s) { return (s / 64) % 64; }
inline int QueenOf(int s) { return s % 64; }

inline bool Adjacent(int a, int b)
{
    return std::abs(a % 8 - b % 8) <= 1 && std::abs(a / 8 - b / 8) <= 1;
}

// The queen (a rook with bRook) on q attacks target; the white king (and `other`, when not -1)
// block its lines.
inline bool QueenAttacks(int q, int target, int wk, int other, bool bRook = false)
{
    const int df = target % 8 - q % 8, dr = target / 8 - q / 8;
    if (q == target || !(df == 0 || dr == 0 || (!bRook && std::abs(df) == std::abs(dr))))
        return false;
    const int step = ((df > 0) - (df < 0)) + 8 * ((dr > 0) - (dr < 0));
    for (int f = q + step; f != target; f += step)
        if (f == wk || f == other)
            return false;
    return true;
}

inline bool IsLegalWhiteToMove(int wk, int bk, int q, bool bRook = false)
{
    return wk != bk && wk != q && bk != q && !Adjacent(wk, bk) && !QueenAttacks(q, bk, wk, -1, bRook);
}

constexpr int STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

template <class TVisit>
void ForEachKingStep(int from, TVisit visit)
{
    for (const auto& step : STEPS) {
        const int f = from % 8 + step[0], r = from / 8 + step[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            visit(f + 8 * r);
    }
}

class TTable {
public:
    // Moves to mate of every position with White to move; 0 for none and for illegal ones.
    std::vector<uint8_t> m_Dtm;

    explicit TTable(bool bRook = false) : m_Dtm(STATES, 0)
    {
        // White moves of each legal position, and the Black replies of each position with
        // Black to move, as flat lists.
        std::vector<uint32_t> whiteStart(STATES + 1, 0), blackStart(STATES + 1, 0);
        std::vector<int32_t> whiteMoves, blackReplies;
        // With Black to move: -1 checkmate, -2 Black escapes (stalemate or takes the queen).
        std::vector<int8_t> blackVerdict(STATES, 0);
        for (int s = 0; s < STATES; ++s) {
            const int wk = WhiteKingOf(s), bk = BlackKingOf(s), q = QueenOf(s);
            whiteStart[s] = static_cast<uint32_t>(whiteMoves.size());
            blackStart[s] = static_cast<uint32_t>(blackReplies.size());
            if (wk == bk || wk == q || bk == q || Adjacent(wk, bk))
                continue;
            if (!QueenAttacks(q, bk, wk, -1, bRook)) {
                ForEachKingStep(wk, [&](int to) {
                    if (to != q && !Adjacent(to, bk))
                        whiteMoves.push_back(StateOf(to, bk, q));
                });
                for (const auto& step : STEPS) {
                    if (bRook && step[0] != 0 && step[1] != 0)
                        continue;
                    for (int f = q % 8 + step[0], r = q / 8 + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
                         f += step[0], r += step[1]) {
                        const int to = f + 8 * r;
                        if (to == wk || to == bk)
                            break;
                        whiteMoves.push_back(StateOf(wk, bk, to));
                    }
                }
            }
            bool bEscape = false;
            ForEachKingStep(bk, [&](int to) {
                if (to == wk || Adjacent(to, wk))
                    return;
                if (to == q)
                    bEscape = true;
                else if (!QueenAttacks(q, to, wk, -1, bRook))
                    blackReplies.push_back(StateOf(wk, to, q));
            });
            if (bEscape)
                blackVerdict[s] = -2;
            else if (blackReplies.size() == blackStart[s])
                blackVerdict[s] = QueenAttacks(q, bk, wk, -1, bRook) ? -1 : -2;
        }
        whiteStart[STATES] = static_cast<uint32_t>(whiteMoves.size());
        blackStart[STATES] = static_cast<uint32_t>(blackReplies.size());

        // Each round: the longest mate Black can reach from each position (255: not yet known
        // to be mated), then the White positions that force one within the round.
        std::vector<uint8_t> worst(STATES);
        for (int n = 1; n <= 40; ++n) {
            for (int s = 0; s < STATES; ++s) {
                uint8_t longest = 0;
                for (uint32_t i = blackStart[s]; i < blackStart[s + 1]; ++i) {
                    const uint8_t dtm = m_Dtm[blackReplies[i]];
                    longest = dtm == 0 ? 255 : std::max(longest, dtm);
                    if (longest == 255)
                        break;
                }
                worst[s] = blackVerdict[s] == -1 ? 0 : blackVerdict[s] == -2 ? 255 : longest;
            }
            bool bChanged = false;
            for (int s = 0; s < STATES; ++s) {
                if (m_Dtm[s])
                    continue;
                for (uint32_t i = whiteStart[s]; i < whiteStart[s + 1]; ++i) {
                    if (worst[whiteMoves[i]] <= n - 1) {
                        m_Dtm[s] = static_cast<uint8_t>(n);
                        bChanged = true;
                        break;
                    }
                }
            }
            if (!bChanged)
                break;
        }
    }

    // The expected answer of the register: mate in n moves = 2n - 1 plies, 0 none.
    uint16_t Plies(int s) const { return m_Dtm[s] ? static_cast<uint16_t>(2 * m_Dtm[s] - 1) : 0; }
};

inline const TTable& Table()
{
    static const TTable table;
    return table;
}

// Puts the position onto the board and recounts it.
inline bool SetUp(TChessboard& board, int s)
{
    std::fill(board.m_cFields, board.m_cFields + 64, uint8_t{0});
    board.m_cFields[WhiteKingOf(s)] = WHITE_KING;
    board.m_cFields[BlackKingOf(s)] = BLACK_KING;
    board.m_cFields[QueenOf(s)] = WHITE_QUEEN;
    return board.TryRecountAndValidate(false);
}

// The legal positions with White to move.
inline const std::vector<int>& LegalStates()
{
    static const std::vector<int> states = [] {
        std::vector<int> v;
        for (int s = 0; s < STATES; ++s)
            if (IsLegalWhiteToMove(WhiteKingOf(s), BlackKingOf(s), QueenOf(s)))
                v.push_back(s);
        return v;
    }();
    return states;
}

// The content of the data file of type Q: flag byte 0, then the moves to mate by index.
inline const std::vector<uint8_t>& DataFile()
{
    static const std::vector<uint8_t> data = [] {
        TGlobalRegister reg(2);
        std::vector<uint8_t> bytes(reg.GetPositionCount(), 0);
        TChessboard board(false);
        for (int s : LegalStates()) {
            SetUp(board, s);
            bytes[reg.GetIndexWithoutPawns(board)] = Table().m_Dtm[s];
        }
        bytes[0] = 0;
        return bytes;
    }();
    return data;
}

// The same for king and rook against king: the data file of type R.
inline const std::vector<uint8_t>& RookDataFile()
{
    static const std::vector<uint8_t> data = [] {
        const TTable table(true);
        std::string name;
        uint64_t key = 0;
        while (name != "R" && key < 64)
            DecodeRegisterKey(++key, name);
        TGlobalRegister reg(key);
        std::vector<uint8_t> bytes(reg.GetPositionCount(), 0);
        TChessboard board(false);
        for (int s = 0; s < STATES; ++s) {
            const int wk = WhiteKingOf(s), bk = BlackKingOf(s), r = QueenOf(s);
            if (!IsLegalWhiteToMove(wk, bk, r, true))
                continue;
            std::fill(board.m_cFields, board.m_cFields + 64, uint8_t{0});
            board.m_cFields[wk] = WHITE_KING;
            board.m_cFields[bk] = BLACK_KING;
            board.m_cFields[r] = WHITE_ROOK;
            board.TryRecountAndValidate(false);
            bytes[reg.GetIndexWithoutPawns(board)] = table.m_Dtm[s];
        }
        bytes[0] = 0;
        return bytes;
    }();
    return data;
}

inline bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool bWritten = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && bWritten;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

} // namespace kqk
