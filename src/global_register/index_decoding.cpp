// Index to position: the way back from an index of a position type to the men on the board,
// for the tools that step through, check or show the positions of a type.
#include "board/chessboard.h"
#include "board/startup_tables.h"
#include "board/text.h"
#include "global_register/global_register.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The white king's places without pawns: a1 b1 c1 d1 b2 c2 d2 c3 d3 d4.
constexpr uint8_t TRIANGLE_FIELDS[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

bool IsPawnLetter(char letter) { return letter == 'P' || letter == 'p'; }

// The field a letter stands on placed, or false when it is taken already.
template <bool bFigureLists>
bool Place(TChessboard* board, TSmallFieldSet& placed, uint8_t field, char letter, uint8_t (&kindsSeen)[3])
{
    // A taken field means that the index describes no position; the callers pass the failure on.
    if (placed.Contains(field))
        return false;
    placed.Add(field);
    const uint8_t code = g_FigureCodeOfLetter[static_cast<uint8_t>(letter)];
    board->m_cFields[field] = code;
    if constexpr (bFigureLists) {
        auto record = [&](uint8_t* list, uint8_t& seen) {
            // The first man of a kind goes to slot 0 and each later one to slot 1, so a third
            // would overwrite the second. kindsSeen must start at zero for each decoded position.
            list[seen == 0 ? 0 : 1] = field;
            seen = 1;
        };
        switch (code) {
        case WHITE_ROOK: record(board->m_cWhiteRooks, kindsSeen[0]); break;
        case WHITE_BISHOP: record(board->m_cWhiteBishops, kindsSeen[1]); break;
        case WHITE_KNIGHT: record(board->m_cWhiteKnights, kindsSeen[2]); break;
        case WHITE_QUEEN: board->m_cWhiteQueen = field; break;
        default: break;
        }
    }
    return true;
}

} // namespace

// Reads the index as a number of mixed radix: the king places are the lowest digits, then come the
// letters from last to first. When it returns false the board may already be partly overwritten,
// so its contents must not be used.
template <bool bWithPawns, bool bFigureLists>
bool TGlobalRegister::DecodeStandardIndex(uint64_t i, TChessboard* board) const
{
    if (LetterCount() > 8)
        return false;
    std::fill(board->m_cFields, board->m_cFields + 64, uint8_t{0});
    int whiteKing, blackKing;
    if constexpr (bWithPawns) {
        // With pawns the white king has 32 places, files a to d on eight ranks, and the kings
        // together take 2048. Index 1925 is 60 * 32 + 5: white king on field 9 (b2), black king on
        // field 60 (e8).
        whiteKing = static_cast<int>(i % 4 + 8 * ((i / 4) % 8));
        blackKing = static_cast<int>((i / 32) % 64);
        i /= 2048;
    } else {
        // Without pawns ten places are enough for the white king, so the kings take 640. Index 645
        // gives place 5, field 10 (c2), the black king on a1, and leaves 1 for the letters, which
        // puts a last letter that is no pawn on b1.
        whiteKing = TRIANGLE_FIELDS[i % 10];
        blackKing = static_cast<int>((i / 10) % 64);
        i /= 640;
    }
    board->m_cFields[whiteKing] = WHITE_KING;
    // Rejects kings that touch and also kings on the same field, where both distances are 0.
    if (std::abs(FileOf(whiteKing) - FileOf(blackKing)) < 2 && std::abs(RankOf(whiteKing) - RankOf(blackKing)) < 2)
        return false;
    board->m_cFields[blackKing] = BLACK_KING;
    // The two kings and at most eight letters.
    TSmallFieldSet placed;
    placed.Clear();
    placed.Add(static_cast<uint8_t>(whiteKing));
    placed.Add(static_cast<uint8_t>(blackKing));
    board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(whiteKing));
    board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(whiteKing));
    board->m_cBlackKingFile = static_cast<int8_t>(FileOf(blackKing));
    board->m_cBlackKingRank = static_cast<int8_t>(RankOf(blackKing));

    uint8_t kindsSeen[3] = {0, 0, 0};
    const int n = static_cast<int>(LetterCount());
    // The last letter holds the lowest remaining digit, so the walk must run backwards, dividing i
    // after each digit. Reversing it would assign the digits to the wrong men.
    for (int k = n - 1; k >= 0;) {
        const char letter = m_sPosType[static_cast<size_t>(k)];
        // Equal neighbouring letters share one digit under combination indexes. A letter that
        // stands alone still takes the plain digit below.
        if (m_bCombinationIndex && k > 0 && m_sPosType[static_cast<size_t>(k - 1)] == letter) {
            // The mapping, its count and the run's length are stored at the first letter of the
            // run, so step back from its last letter to find them.
            int s = k - 1;
            while (s > 0 && !(static_cast<size_t>(s) < m_vCombinationMappings.size() && m_vCombinationMappings[static_cast<size_t>(s)]))
                --s;
            if (static_cast<size_t>(s) >= m_vCombinationMappings.size() || !m_vCombinationMappings[static_cast<size_t>(s)])
                return false;
            const uint64_t count = m_vCombinationCounts[static_cast<size_t>(s)];
            const uint64_t digit = i % count;
            i /= count;
            const unsigned char* combination = m_vCombinationMappings[static_cast<size_t>(s)]->GetCombination(digit);
            // Pawn combinations count from 0 at a2, so 8 is added to skip the first rank.
            const uint8_t add = IsPawnLetter(letter) ? 8 : 0;
            for (int j = 0; j < m_vRunLengths[static_cast<size_t>(s)]; ++j) {
                if (!Place<bFigureLists>(board, placed, static_cast<uint8_t>(combination[j] + add), letter, kindsSeen))
                    return false;
            }
            k = s - 1;
            continue;
        }
        uint8_t field;
        // A pawn has only the 48 fields from a2 to h7: digit 0 is field 8 and digit 47 is field
        // 55.
        if (m_bIsPawnLetter[k]) {
            field = static_cast<uint8_t>(8 + i % 48);
            i /= 48;
        } else {
            field = static_cast<uint8_t>(i % 64);
            i /= 64;
        }
        if (!Place<bFigureLists>(board, placed, field, letter, kindsSeen))
            return false;
        --k;
    }
    return true;
}

// Reads the part of the name from the first "+" on: each "+" and letter sets the man, and the
// field names after it each place one more of that man. "+Pa2b3+pa7" gives white pawns on a2 and
// b3 and a black one on a7. The caller passes the fields already occupied in placed, so a clash
// with them fails too.
bool TGlobalRegister::PlaceFixedMen(uint8_t* fields, TFieldSet& placed) const
{
    const size_t plus = m_sPosType.find('+');
    if (plus == std::string::npos)
        return false;
    uint8_t code = 0;
    for (size_t p = plus; p < m_sPosType.size();) {
        const char c = m_sPosType[p];
        if (c == '+') {
            if (p + 1 >= m_sPosType.size())
                return false;
            const char letter = m_sPosType[p + 1];
            uint8_t type;
            try {
                type = FigureLetterToType(letter);
            } catch (...) {
                return false;
            }
            // The case of the letter gives the colour: capitals are white.
            code = static_cast<uint8_t>(type | (letter >= 'A' && letter <= 'Z' ? FIGURE_WHITE : FIGURE_BLACK));
            p += 2;
            continue;
        }
        if (p + 1 >= m_sPosType.size() || c < 'a' || c > 'h' || m_sPosType[p + 1] < '1' || m_sPosType[p + 1] > '8')
            return false;
        const uint8_t field = static_cast<uint8_t>(FieldOf(c - 'a', m_sPosType[p + 1] - '1'));
        if (placed.Contains(field))
            return false;
        placed.Add(field);
        fields[field] = code;
        p += 2;
    }
    return true;
}

// Takes one digit per movable man, from the last letter to the first, then adds the fixed men. The
// radix of a digit depends on the man: the number of free fields, or the length of its stretch of
// a file when the name gives a top field.
bool TGlobalRegister::DecodeCustomIndex(uint64_t i, TChessboard* board) const
{
    std::fill(board->m_cFields, board->m_cFields + 64, uint8_t{0});
    const size_t letters = LetterCount();
    uint8_t freeFields[64];
    uint64_t freeCount = 0;
    // Lists the free fields in ascending order, so that a digit is a field's rank among them, the
    // numbering m_cFieldMap describes.
    for (int field = 0; field < 64; ++field)
        if (!m_setFixedFields.count(static_cast<uint8_t>(field)))
            freeFields[freeCount++] = static_cast<uint8_t>(field);
    if (freeCount == 0)
        return false;
    // Every man of a custom type is placed, the fixed ones too: up to 32, more than a small set holds.
    TFieldSet placed;
    placed.Clear();
    for (size_t end = letters; end > 0;) {
        size_t at = end - 1;
        uint8_t top = NO_FIELD;
        if (m_sPosType[at] == ')') {
            // A top field is written after its letter, as in "P(e4)", so the closing bracket needs
            // at least four characters before it.
            if (at < 4 || m_sPosType[at - 3] != '(')
                return false;
            const char file = m_sPosType[at - 2], rank = m_sPosType[at - 1];
            if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
                return false;
            top = static_cast<uint8_t>(FieldOf(file - 'a', rank - '1'));
            at -= 4;
        }
        uint8_t field;
        if (top != NO_FIELD) {
            uint64_t choices = 1;
            // Counts the fields from the top downwards until a fixed one blocks the file. With top
            // e4 (28) and e2 (12) fixed there are two choices: digit 0 is e4 and digit 1 is e3
            // (20).
            for (int f = top - 8; f > 0 && !m_setFixedFields.count(static_cast<uint8_t>(f)); f -= 8)
                ++choices;
            field = static_cast<uint8_t>(top - 8 * (i % choices));
            i /= choices;
        } else {
            field = freeFields[i % freeCount];
            i /= freeCount;
        }
        placed.Add(field);
        board->m_cFields[field] = g_FigureCodeOfLetter[static_cast<uint8_t>(m_sPosType[at])];
        end = at;
    }
    // The fixed men come last, so a movable man standing on one of their fields makes the index no
    // position.
    return PlaceFixedMen(board->m_cFields, placed);
}

bool TGlobalRegister::GetPositionByIndexWithPawns(uint64_t index, TChessboard* board) const
{
    return DecodeStandardIndex<true, true>(index, board);
}

bool TGlobalRegister::GetPositionByIndexWithoutPawns(uint64_t index, TChessboard* board) const
{
    return DecodeStandardIndex<false, true>(index, board);
}

bool TGlobalRegister::GetFieldsByIndexWithPawns(uint64_t index, TChessboard* board) const
{
    // Fixed fields mark a custom type, whose index has no king digits of its own and so needs the
    // other decoder.
    if (!m_setFixedFields.empty())
        return DecodeCustomIndex(index, board);
    return DecodeStandardIndex<true, false>(index, board);
}

bool TGlobalRegister::GetFieldsByIndexWithoutPawns(uint64_t index, TChessboard* board) const
{
    if (!m_setFixedFields.empty())
        return DecodeCustomIndex(index, board);
    return DecodeStandardIndex<false, false>(index, board);
}

bool TGlobalRegister::DecodeFields(uint64_t index, TChessboard* board) const
{
    // The choice must match how the index was composed: the kings take 2048 values with pawns and
    // 640 without, so the wrong decoder would shift every digit after them.
    return m_bHasPawns ? GetFieldsByIndexWithPawns(index, board) : GetFieldsByIndexWithoutPawns(index, board);
}

template bool TGlobalRegister::DecodeStandardIndex<true, true>(uint64_t, TChessboard*) const;
template bool TGlobalRegister::DecodeStandardIndex<true, false>(uint64_t, TChessboard*) const;
template bool TGlobalRegister::DecodeStandardIndex<false, true>(uint64_t, TChessboard*) const;
template bool TGlobalRegister::DecodeStandardIndex<false, false>(uint64_t, TChessboard*) const;
