// Positions for tests: a board from a short text, random positions with a fixed seed, and a
// plain brute-force attack rule to check the board's answers against.
#pragma once

#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

// "e4" -> 28.
inline uint8_t Field(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

inline uint8_t CodeOfLetter(char letter)
{
    switch (letter) {
    case 'K': return WHITE_KING;
    case 'Q': return WHITE_QUEEN;
    case 'R': return WHITE_ROOK;
    case 'B': return WHITE_BISHOP;
    case 'N': return WHITE_KNIGHT;
    case 'P': return WHITE_PAWN;
    case 'X': return WHITE_BLOCKED_PAWN;
    case 'k': return BLACK_KING;
    case 'q': return BLACK_QUEEN;
    case 'r': return BLACK_ROOK;
    case 'b': return BLACK_BISHOP;
    case 'n': return BLACK_KNIGHT;
    case 'p': return BLACK_PAWN;
    case 'x': return BLACK_BLOCKED_PAWN;
    default: std::abort();
    }
}

// "Ke1 Ra1 ke8 pd7": upper case white, lower case black (k q r b n p), 'X' / 'x' a blocked pawn.
inline void SetFields(TChessboard& board, const std::string& text)
{
    for (size_t i = 0; i + 2 < text.size() + 1; i += 4)
        board.m_cFields[Field(&text[i + 1])] = CodeOfLetter(text[i]);
}

// A fresh board with those fields, its derived data rebuilt.
inline std::unique_ptr<TChessboard> MakeBoard(const std::string& text)
{
    auto board = std::make_unique<TChessboard>(false);
    SetFields(*board, text);
    if (!board->TryRecountAndValidate(false))
        std::abort();
    return board;
}

// Brute force: does the figure on `from` attack `to` (from != to)? Every ray is walked square by
// square; blocked pawns capture when bBlockedPawnsCapture.
inline bool BruteAttacks(const uint8_t* fields, int from, int to, bool bBlockedPawnsCapture)
{
    const uint8_t code = fields[from];
    if (!code || from == to)
        return false;
    const int type = code & FIGURE_TYPE_MASK;
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    const int adf = std::abs(df), adr = std::abs(dr);
    switch (type) {
    case FIGURE_KING: return adf <= 1 && adr <= 1;
    case FIGURE_KNIGHT: return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case FIGURE_PAWN:
        if ((code & FIGURE_BLOCKED) && !bBlockedPawnsCapture)
            return false;
        return adf == 1 && dr == ((code & FIGURE_WHITE) ? 1 : -1);
    default: break;
    }
    const bool straight = df == 0 || dr == 0, diagonal = adf == adr;
    if (!((straight && (type & FIGURE_ROOK)) || (diagonal && (type & FIGURE_BISHOP))))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = FileOf(from) + sf, r = RankOf(from) + sr; f != FileOf(to) || r != RankOf(to); f += sf, r += sr)
        if (fields[f + 8 * r])
            return false;
    return true;
}

// The fields (as a bit set) of the sliders of one colour that attack `target`.
inline uint64_t BruteSliderAttackers(const uint8_t* fields, int target, uint8_t colour)
{
    uint64_t set = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = fields[s];
        if ((code & colour) && (code & (FIGURE_BISHOP | FIGURE_ROOK)) && BruteAttacks(fields, s, target, false))
            set |= uint64_t{1} << s;
    }
    return set;
}

// Moving the figure on `from` to `to` lets an enemy slider newly attack the king of its colour.
inline bool BruteMoveExposesKing(const uint8_t* fields, int from, int to, int king)
{
    const uint8_t enemy = (fields[from] & FIGURE_WHITE) ? FIGURE_BLACK : FIGURE_WHITE;
    uint8_t copy[64];
    std::copy(fields, fields + 64, copy);
    const uint64_t before = BruteSliderAttackers(copy, king, enemy);
    copy[to] = copy[from];
    copy[from] = 0;
    return (BruteSliderAttackers(copy, king, enemy) & ~before) != 0;
}

// A board's white men and black king alone, blocked marks cleared: the bare-king boards the
// tests make from random ones.
inline void KeepWhiteMenAndBlackKing(uint8_t* fields)
{
    for (int f = 0; f < 64; ++f) {
        const uint8_t code = fields[f];
        fields[f] = (code & FIGURE_BLACK) && code != BLACK_KING ? 0 : static_cast<uint8_t>(code & ~FIGURE_BLOCKED);
    }
}

// Random positions: two kings apart, up to 24 tries at another figure (no pawn on the first or last
// rank, some pawns blocked), accepted by the position validation.
inline std::vector<std::unique_ptr<TChessboard>> MakeRandomBoards(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t types[5] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_PAWN};
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (static_cast<int>(boards.size()) < count) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        const int whiteKing = below(64);
        int blackKing;
        do
            blackKing = below(64);
        while (std::abs(FileOf(blackKing) - FileOf(whiteKing)) <= 1 && std::abs(RankOf(blackKing) - RankOf(whiteKing)) <= 1);
        fields[whiteKing] = WHITE_KING;
        fields[blackKing] = BLACK_KING;
        for (int n = below(25); n > 0; --n) {
            const uint8_t type = types[below(5)];
            uint8_t code = static_cast<uint8_t>(type | (below(2) ? FIGURE_BLACK : FIGURE_WHITE));
            int field = below(64);
            if (fields[field] || (type == FIGURE_PAWN && (field < 8 || field >= 56)))
                continue;
            if (type == FIGURE_PAWN && below(8) == 0)
                code |= FIGURE_BLOCKED;
            fields[field] = code;
        }
        if (board->TryRecountAndValidate(false))
            boards.push_back(std::move(board));
    }
    return boards;
}

inline bool IsNextTo(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1; }

// A slider that would take on `target` once the figures of its side in front of it have: only
// movers of its own line kind stand between, or, on a diagonal, first a pawn that attacks the
// target and then such movers.
inline bool BruteIsXRay(const uint8_t* fields, int from, int target)
{
    const uint8_t code = fields[from];
    const uint8_t colour = code & (FIGURE_WHITE | FIGURE_BLACK);
    const int df = FileOf(from) - FileOf(target), dr = RankOf(from) - RankOf(target);
    const bool diagonal = std::abs(df) == std::abs(dr);
    if (!((code & FIGURE_BISHOP) && diagonal) && !((code & FIGURE_ROOK) && (df == 0 || dr == 0)))
        return false;
    const uint8_t mask = colour | (diagonal ? FIGURE_BISHOP : FIGURE_ROOK);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    int between = 0;
    for (int f = FileOf(target) + sf, r = RankOf(target) + sr; f != FileOf(from) || r != RankOf(from); f += sf, r += sr) {
        const int s = f + 8 * r;
        const uint8_t c = fields[s];
        if (!c)
            continue;
        const bool frontPawn = between == 0 && diagonal &&
                               (c == (colour | FIGURE_PAWN) || (colour == FIGURE_BLACK && c == BLACK_BLOCKED_PAWN)) &&
                               BruteAttacks(fields, s, target, true);
        if (!frontPawn && (c & mask) != mask)
            return false;
        ++between;
    }
    return between > 0;
}

struct TBruteCandidate {
    uint8_t m_cField;
    bool m_bXRay;
    bool m_bPinned; // taking on the target would expose its king
};

// The figures of one side, king aside, that bear on the target directly or by x-ray; a blocked
// black pawn takes part (it may not advance but captures), a blocked white one does not.
inline std::vector<TBruteCandidate> BruteCandidates(const TChessboard& board, int target, bool bBlack)
{
    const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    const int king = bBlack ? board.BlackKingField() : board.WhiteKingField();
    const uint8_t* fields = board.m_cFields;
    std::vector<TBruteCandidate> candidates;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = fields[s];
        if (!(code & colour) || (code & FIGURE_TYPE_MASK) == FIGURE_KING || ((code & FIGURE_BLOCKED) && !bBlack) ||
            s == target)
            continue;
        bool xray = false;
        if (!BruteAttacks(fields, s, target, bBlack)) {
            if (!BruteIsXRay(fields, s, target))
                continue;
            xray = true;
        }
        candidates.push_back({static_cast<uint8_t>(s), xray, BruteMoveExposesKing(fields, s, target, king)});
    }
    return candidates;
}

// The sorted entries a scan with the given switches must list.
inline std::vector<uint8_t> ExpectedEntries(const TChessboard& board, const std::vector<TBruteCandidate>& candidates,
                                            int target, bool bBlack, bool bKingFirst, bool bFlagPins, bool bXRay)
{
    std::vector<uint8_t> entries;
    const int king = bBlack ? board.BlackKingField() : board.WhiteKingField();
    if (bKingFirst && IsNextTo(king, target))
        entries.push_back(static_cast<uint8_t>(king));
    for (const TBruteCandidate& c : candidates) {
        if ((c.m_bXRay && !bXRay) || (c.m_bPinned && !bFlagPins))
            continue;
        entries.push_back(static_cast<uint8_t>(c.m_cField | (c.m_bXRay ? 128 : 0) | (c.m_bPinned ? 64 : 0)));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The figures of a board in the text form MakeBoard reads, for failure messages.
inline std::string BoardText(const TChessboard& board)
{
    std::string text;
    for (int s = 0; s < 64; ++s)
        for (char letter : std::string("KQRBNPXkqrbnpx"))
            if (board.m_cFields[s] && board.m_cFields[s] == CodeOfLetter(letter)) {
                text += letter;
                text += static_cast<char>('a' + FileOf(s));
                text += static_cast<char>('1' + RankOf(s));
                text += ' ';
            }
    return text;
}
