// Custom position types: positions with more than five men whose other men never move (white
// figures walled in by black pawns, black figures hemmed in) are described by their movable men
// and the fixed fields of the rest. Their index counts only the movable men, without symmetry.
#include "board/chessboard.h"
#include "board/locks.h"
#include "board/startup_tables.h"
#include "global_register/global_register.h"
#include "platform/critical_section.h"

#include <map>

namespace {

// GetCustomIndex returns this value, with all bits set, when the board does not fit the type.
// Callers must test for it before using the result as a position number.
constexpr uint64_t INVALID_INDEX = ~uint64_t{0};

// The figure kinds in name order, white then black, with their letters.
struct TKind {
    uint8_t m_cCode;
    char m_cLetter;
};
// The black pawn is left out because GetCustomPositionType writes movable black pawns separately,
// with their start fields. The order fixes the letters of the name, and through them the order of
// the digits in GetCustomIndex, so reordering changes names and indexes.
constexpr TKind MOVABLE_KINDS[] = {{WHITE_KING, 'K'},  {WHITE_QUEEN, 'Q'},  {WHITE_ROOK, 'R'},   {WHITE_BISHOP, 'B'},
                                   {WHITE_KNIGHT, 'N'}, {WHITE_PAWN, 'P'},   {BLACK_KING, 'k'},   {BLACK_QUEEN, 'q'},
                                   {BLACK_ROOK, 'r'},   {BLACK_BISHOP, 'b'}, {BLACK_KNIGHT, 'n'}};
constexpr TKind FIXED_KINDS[] = {{WHITE_KING, 'K'},  {WHITE_QUEEN, 'Q'},  {WHITE_ROOK, 'R'},   {WHITE_BISHOP, 'B'},
                                 {WHITE_KNIGHT, 'N'}, {WHITE_PAWN, 'P'},   {BLACK_KING, 'k'},   {BLACK_QUEEN, 'q'},
                                 {BLACK_ROOK, 'r'},   {BLACK_BISHOP, 'b'}, {BLACK_KNIGHT, 'n'}, {BLACK_PAWN, 'p'}};

bool Holds(const TChessboard& board, int field, uint8_t code)
{
    return static_cast<uint8_t>(board.m_cFields[field] & ~FIGURE_BLOCKED) == code;
}

void AppendField(std::string& text, int field)
{
    text += static_cast<char>('a' + FileOf(field));
    text += static_cast<char>('1' + RankOf(field));
}

// The key formula leaves out the fields of most fixed men and wraps for long lists, so two
// types could meet under one key and one would answer for the other's positions. Each name
// keeps the first free odd key from its formula value on.
CCriticalSection g_csCustomKeys;
std::map<uint64_t, std::string> g_mapCustomKeys;

// Probes upward from the formula value. If names A and B both arrive with 101, the first one seen,
// say A, keeps 101 and B gets 103; asking for B again walks the same steps to 103. For colliding
// names the key therefore depends on which was seen first in this run.
uint64_t DistinctCustomKey(uint64_t key, const std::string& name)
{
    CCriticalSectionGuard guard(g_csCustomKeys);
    for (;;) {
        const auto [it, bInserted] = g_mapCustomKeys.emplace(key, name);
        if (bInserted || it->second == name)
            return key;
        key += 2; // stays odd, so never a material signature; 0 is never reached from odd keys
    }
}

// The field in the parentheses of a custom name at pos ("(e7)"), or 255.
uint8_t BoundField(const std::string& name, size_t pos)
{
    // The length test has to come first, since it keeps the reads up to pos + 3 inside the string.
    if (pos + 3 >= name.size() || name[pos] != '(' || name[pos + 3] != ')')
        return NO_FIELD;
    const char file = name[pos + 1], rank = name[pos + 2];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return NO_FIELD;
    return static_cast<uint8_t>(FieldOf(file - 'a', rank - '1'));
}

} // namespace

// Finds the highest rank, counted from 0, that the pawn could have come from, climbing its file to
// rank index 6 at most. It stops below a fixed man or a field claimed by another pawn: with e7
// fixed, a pawn on e4 climbs to e6 and the result is 5. Callers must share claimed and pass the
// pawns of a file from top to bottom, so that unhindered pawns on e5 and e3 get e7 and e6.
uint8_t TChessboard::GetBlackPawnStartRank(uint8_t field, const TFieldSet& fixed, TFieldSet& claimed) const
{
    const int file = FileOf(field);
    int rank = RankOf(field);
    for (; rank < 6; ++rank) {
        const uint8_t above = static_cast<uint8_t>(FieldOf(file, rank + 1));
        if (fixed.Contains(above) || claimed.Contains(above))
            break;
        bool bGuarded = false;
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (f < 0 || f > 7)
                continue;
            // A black pawn on the field above would guard this field. If a fixed black man stands
            // here, the climb ends one step short of guarding him.
            const uint8_t diagonal = static_cast<uint8_t>(FieldOf(f, rank));
            if (fixed.Contains(diagonal) && (m_cFields[diagonal] & FIGURE_BLACK))
                bGuarded = true;
        }
        if (bGuarded)
            break;
    }
    claimed.Add(static_cast<uint8_t>(FieldOf(file, rank)));
    return static_cast<uint8_t>(rank);
}

// Folds the men of one kind into the key. A movable man adds a base-16 digit without his field, 3
// for a white queen and 9 for a black one, so the key does not change when he moves. A fixed man
// counts just when he is also in second, and then by his file and rank.
void TChessboard::AppendCustomKeyFigures(uint8_t code, uint64_t& key, const TFieldSet& fixed, const TFieldSet& second) const
{
    const bool bBlack = (code & FIGURE_BLACK) != 0;
    uint64_t digit = 0;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: digit = 2; break;
    case FIGURE_QUEEN: digit = 3; break;
    case FIGURE_ROOK: digit = 4; break;
    case FIGURE_BISHOP: digit = 5; break;
    case FIGURE_KNIGHT: digit = 6; break;
    default: digit = 7; break;
    }
    if (bBlack)
        digit += 6;
    for (int field = 0; field < 64; ++field) {
        if (!Holds(*this, field, code))
            continue;
        const uint8_t f = static_cast<uint8_t>(field);
        if (fixed.Contains(f)) {
            if (second.Contains(f))
                key = ((static_cast<uint64_t>(FileOf(field)) | 8) + key * 128) * 9 + static_cast<uint64_t>(RankOf(field));
        } else {
            key = key * 16 + digit;
        }
    }
}

// Zero means that no custom type fits: there is no fixed field, or more than seven men can move.
// Otherwise the key is built up from the fixed count, the kinds of movable men and the start ranks
// of black pawns, and wraps silently on overflow.
uint64_t TChessboard::GetCustomRegisterKey(const TFieldSet& fixed, const TFieldSet& second) const
{
    int men = 2;
    for (uint8_t count : m_cFigureCounts)
        men += count;
    // Without fixed fields the name would read as a standard type's.
    if (fixed.m_cCount == 0 || men - fixed.m_cCount > 7)
        return 0;
    uint64_t v = fixed.m_cCount;
    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField());
    // A fixed white king enters with his field, a movable one with 2, the digit
    // AppendCustomKeyFigures has for a king. That is why the loop below skips kings.
    if (fixed.Contains(whiteKing))
        v = v * 64 + whiteKing;
    else
        v = v * 16 + 2;
    for (const TKind& kind : MOVABLE_KINDS) {
        if ((kind.m_cCode & FIGURE_TYPE_MASK) == FIGURE_KING)
            continue;
        AppendCustomKeyFigures(kind.m_cCode, v, fixed, second);
    }
    TFieldSet claimed;
    claimed.Clear();
    for (int file = 0; file < 8; ++file) {
        // Goes from top to bottom, as GetBlackPawnStartRank needs. GetCustomPositionType walks the
        // pawns in the same order; if the two differed, key and name could disagree about the
        // start ranks.
        for (int rank = 7; rank >= 0; --rank) {
            const uint8_t field = static_cast<uint8_t>(FieldOf(file, rank));
            if (!Holds(*this, field, BLACK_PAWN))
                continue;
            if (fixed.Contains(field)) {
                if (second.Contains(field))
                    v = ((static_cast<uint64_t>(file) | 8) + v * 128) * 9 + static_cast<uint64_t>(rank);
            } else {
                // The start rank goes in, not the current one: an unhindered pawn on e5 or e4
                // gives 6 both times and so the same key. Multiplying by 128 leaves seven low bits
                // clear for 0x68 and the file, so the OR acts as an addition.
                v = (static_cast<uint64_t>(file) | 0x68 | (v * 128)) * 9 + GetBlackPawnStartRank(field, fixed, claimed);
            }
        }
    }
    // The name is taken with the pawn start fields, because types that differ just in these number
    // their positions differently and must not share a key.
    return DistinctCustomKey(v * 2 + 1, GetCustomPositionType(fixed, false));
}

// Writes the letter once and then the fields in ascending order: white rooks fixed on a1 and h1
// give "+Ra1h1". A kind without fixed men adds nothing.
void TChessboard::AppendFixedFigures(std::string& name, uint8_t code, char letter, const TFieldSet& fixed) const
{
    bool bFirst = true;
    for (int field = 0; field < 64; ++field) {
        if (!Holds(*this, field, code) || !fixed.Contains(static_cast<uint8_t>(field)))
            continue;
        if (bFirst) {
            name += '+';
            name += letter;
            bFirst = false;
        }
        AppendField(name, field);
    }
}

// Puts movable men first, then movable black pawns, then fixed men. Two free kings, a black pawn
// on e5 traced back to e7, a white bishop fixed on c1 and a black pawn fixed on d2 give
// "Kkp(e7)+Bc1+pd2", or "Kkp+Bc1+pd2" without pawn ranks.
std::string TChessboard::GetCustomPositionType(const TFieldSet& fixed, bool bWithoutPawnRanks) const
{
    std::string name;
    for (const TKind& kind : MOVABLE_KINDS)
        for (int field = 0; field < 64; ++field)
            if (Holds(*this, field, kind.m_cCode) && !fixed.Contains(static_cast<uint8_t>(field)))
                name += kind.m_cLetter;
    TFieldSet claimed;
    claimed.Clear();
    for (int file = 0; file < 8; ++file) {
        for (int rank = 7; rank >= 0; --rank) {
            const uint8_t field = static_cast<uint8_t>(FieldOf(file, rank));
            if (!Holds(*this, field, BLACK_PAWN) || fixed.Contains(field))
                continue;
            name += 'p';
            const uint8_t start = GetBlackPawnStartRank(field, fixed, claimed);
            if (!bWithoutPawnRanks) {
                name += '(';
                AppendField(name, FieldOf(file, start));
                name += ')';
            }
        }
    }
    for (const TKind& kind : FIXED_KINDS)
        AppendFixedFigures(name, kind.m_cCode, kind.m_cLetter, fixed);
    return name;
}

TGlobalRegister::TGlobalRegister(uint64_t key, const TChessboard& board, const std::set<uint8_t>& fixedFields)
    : m_nKey(key), m_setFixedFields(fixedFields)
{
    TFieldSet fixed;
    fixed.Clear();
    for (uint8_t field : fixedFields)
        if (field < 64)
            fixed.Add(field);
    m_sPosType = board.GetCustomPositionType(fixed, false);
    NoteNameShape();
    m_bAnyFigureLetter = m_sPosType.find_first_of("Xx") != std::string::npos;
    const size_t letters = LetterCount();
    for (size_t i = 0; i < letters; ++i) {
        const bool bPawn = m_sPosType[i] == 'P' || m_sPosType[i] == 'p';
        if (i < 8)
            m_bIsPawnLetter[i] = bPawn;
        m_bHasPawns = m_bHasPawns || bPawn;
    }
    m_bPawns48 = true;
    m_bTwoBitData = false;
    m_cEntrySize = 1;
    // Numbers the free fields without gaps: with a1 and c1 fixed, b1 gets 0, d1 gets 1 and h8 gets
    // 61. Fixed fields get NO_FIELD, which the search and the index code test for.
    uint8_t rank = 0;
    for (int field = 0; field < 64; ++field)
        m_cFieldMap[field] = m_setFixedFields.count(static_cast<uint8_t>(field)) ? NO_FIELD : rank++;
}

// Finds the man a letter of the name stands for: the number n of equal letters before it tells how
// many matching men to pass over. Men on fixed fields are skipped, so a walled-in rook is not
// taken for a movable one. NO_FIELD comes back when the board has too few such men.
uint8_t TGlobalRegister::FindCustomFigureField(const TChessboard& board, size_t letterPosition) const
{
    if (letterPosition >= m_sPosType.size())
        return NO_FIELD;
    const char letter = m_sPosType[letterPosition];
    if (letter == 'K')
        return board.m_cWhiteKingFile < 0 ? NO_FIELD : static_cast<uint8_t>(board.WhiteKingField());
    if (letter == 'k')
        return board.m_cBlackKingFile < 0 ? NO_FIELD : static_cast<uint8_t>(board.BlackKingField());
    // Equal letters directly before this one, stepping over the start fields of pawns.
    size_t n = 0;
    for (size_t i = letterPosition; i > 0;) {
        --i;
        // In "Kkp(e7)p(e6)" the second p is at 7. The step back meets ')' at 6, jumps to '(' at 3
        // and then to the first p at 2, so n becomes 1.
        if (m_sPosType[i] == ')' && i >= 3) {
            i -= 3;
            if (i == 0)
                break;
            --i;
        }
        if (m_sPosType[i] != letter)
            break;
        ++n;
    }
    const uint8_t code = g_FigureCodeOfLetter[static_cast<uint8_t>(letter)];
    if (code == 0)
        return NO_FIELD;
    if (letter == 'p') {
        // The search must follow the order in which GetCustomPositionType wrote the pawns, file by
        // file from the top down. Otherwise a pawn would be measured against another pawn's start
        // field.
        for (int file = 0; file < 8; ++file)
            for (int rank = 6; rank >= 1; --rank) {
                const int field = FieldOf(file, rank);
                if (Holds(board, field, code) && m_cFieldMap[field] != NO_FIELD && n-- == 0)
                    return static_cast<uint8_t>(field);
            }
        return NO_FIELD;
    }
    for (int field = 0; field < 64; ++field)
        if (Holds(board, field, code) && m_cFieldMap[field] != NO_FIELD && n-- == 0)
            return static_cast<uint8_t>(field);
    return NO_FIELD;
}

// Builds a mixed-radix number with one digit per movable man. With 10 fixed fields the radix is
// 54, so a first man on free field 5 and a second on free field 7 give 5 * 54 + 7 = 277. A black
// pawn with a start field uses the shorter radix of his own path.
uint64_t TGlobalRegister::GetCustomIndex(const TChessboard& board) const
{
    const size_t letters = LetterCount();
    const uint64_t free = 64 - m_setFixedFields.size();
    uint64_t index = 0;
    bool bFirst = true;
    for (size_t i = 0; i < letters; ++i) {
        if (m_sPosType[i] == '(') {
            // Together with the loop's own step this passes the four characters of a start field.
            i += 3;
            continue;
        }
        const uint8_t field = FindCustomFigureField(board, i);
        // A man the board lacks, or one on a field this type holds fixed, has no index.
        if (field > 63)
            return INVALID_INDEX;
        uint64_t value, range;
        const uint8_t top = BoundField(m_sPosType, i + 1);
        if (top != NO_FIELD) {
            // Counts the fields from the start field down to the next fixed man. With start e7 and
            // a man fixed on e4 the range is 3, and a pawn on e7, e6 or e5 gets 0, 1 or 2.
            range = 1;
            for (int f = top - 8; f > 0 && !m_setFixedFields.count(static_cast<uint8_t>(f)); f -= 8)
                ++range;
            // Rejects a pawn above his start field, on another file or beyond the end of his path;
            // his digit would otherwise spill into that of the man before him.
            if (field > top || (top - field) % 8 != 0 || static_cast<uint64_t>((top - field) / 8) >= range)
                return INVALID_INDEX;
            value = static_cast<uint64_t>((top - field) / 8);
        } else {
            range = free;
            if (m_cFieldMap[field] == NO_FIELD)
                return INVALID_INDEX;
            value = m_cFieldMap[field];
        }
        if (bFirst) {
            // The leading man needs no radix, as nothing stands before him. He is numbered by the
            // field map even if he is a pawn with a start field, though the path test above still
            // applies to him.
            if (m_cFieldMap[field] == NO_FIELD)
                return INVALID_INDEX;
            index = m_cFieldMap[field];
            bFirst = false;
        } else {
            index = index * range + value;
        }
    }
    return index;
}
