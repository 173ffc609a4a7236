// Un-moves for the generation of precalculated data: from a position of a type that has just
// got its value, every White-to-move position of the type one full move before it.
#include "global_register/generation_predecessors.h"

#include "board/chessboard.h"
#include "board/startup_tables.h"
#include "global_register/global_register.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

constexpr int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int ROOK_STEPS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

int Transform(int field, int symmetry)
{
    int file = FileOf(field), rank = RankOf(field);
    if (symmetry & 1)
        file = 7 - file;
    if (symmetry & 2)
        rank = 7 - rank;
    if (symmetry & 4)
        std::swap(file, rank);
    return FieldOf(file, rank);
}

// The fields a man of the code can have come from to `field` by a move that is no capture.
template <typename TVisit>
void ForEachOrigin(uint8_t code, int field, const bool* taken, TVisit&& visit)
{
    const int file = FileOf(field), rank = RankOf(field);
    auto steps = [&](const int (*dirs)[2], int count, bool bSlide) {
        for (int d = 0; d < count; ++d) {
            for (int f = file + dirs[d][0], r = rank + dirs[d][1]; IsOnBoard(f, r); f += dirs[d][0], r += dirs[d][1]) {
                if (taken[FieldOf(f, r)])
                    break;
                visit(FieldOf(f, r));
                if (!bSlide)
                    break;
            }
        }
    };
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: steps(KING_STEPS, 8, false); break;
    case FIGURE_KNIGHT: steps(KNIGHT_STEPS, 8, false); break;
    case FIGURE_ROOK: steps(ROOK_STEPS, 4, true); break;
    case FIGURE_BISHOP: steps(BISHOP_STEPS, 4, true); break;
    case FIGURE_QUEEN:
        steps(ROOK_STEPS, 4, true);
        steps(BISHOP_STEPS, 4, true);
        break;
    case FIGURE_PAWN: {
        // Pawns stand on ranks 2 to 7 only.
        const int back = (code & FIGURE_WHITE) ? -8 : 8;
        const int from = field + back;
        if (from < 8 || from > 55 || taken[from])
            break;
        visit(from);
        const int doubleRank = (code & FIGURE_WHITE) ? 3 : 4;
        if (rank == doubleRank && !taken[from + back])
            visit(from + back);
        break;
    }
    default: break;
    }
}

} // namespace

bool TGenerationPredecessors::Serves(const TGlobalRegister& reg)
{
    return !reg.IsCustom() && !reg.m_bCombinationIndex && !reg.m_bAnyFigureLetter && reg.m_sPosType.size() + 2 <= MAX_MEN;
}

TGenerationPredecessors::TGenerationPredecessors(const TGlobalRegister& reg) : m_Register(reg)
{
    const std::string& type = reg.m_sPosType;
    m_nMen = type.size() + 2;
    m_cCodes[0] = WHITE_KING;
    m_cCodes[1] = BLACK_KING;
    for (size_t k = 0; k < type.size(); ++k)
        m_cCodes[k + 2] = g_FigureCodeOfLetter[static_cast<uint8_t>(type[k])];
    m_bPawns = reg.m_bHasPawns;
    for (size_t k = 0; k < type.size(); ++k)
        m_bPawnLetter[k] = type[k] == 'P' || type[k] == 'p';
    m_nCount = reg.GetPositionCount();
    std::vector<uint8_t> order(type.size());
    std::iota(order.begin(), order.end(), uint8_t{0});
    do {
        bool bEqual = true;
        for (size_t k = 0; k < order.size(); ++k)
            bEqual = bEqual && type[order[k]] == type[k];
        if (bEqual)
            m_vOrders.push_back(order);
    } while (std::next_permutation(order.begin(), order.end()));
}

bool TGenerationPredecessors::FindMen(const TChessboard& board, TMen& men) const
{
    bool used[64] = {};
    for (size_t m = 0; m < m_nMen; ++m) {
        men.m_cFields[m] = NO_FIELD;
        for (int f = 0; f < 64; ++f) {
            if (!used[f] && static_cast<uint8_t>(board.m_cFields[f] & ~FIGURE_BLOCKED) == m_cCodes[m]) {
                men.m_cFields[m] = static_cast<uint8_t>(f);
                used[f] = true;
                break;
            }
        }
        if (men.m_cFields[m] == NO_FIELD)
            return false;
    }
    return true;
}

void TGenerationPredecessors::Collect(const TChessboard& board, const std::atomic<uint8_t>* states, std::vector<uint64_t>& out,
                                      std::vector<uint16_t>& bounds) const
{
    out.clear();
    bounds.clear();
    TMen men{};
    if (!FindMen(board, men))
        return;
    bool taken[64] = {};
    for (size_t m = 0; m < m_nMen; ++m)
        taken[men.m_cFields[m]] = true;
    for (size_t m = 1; m < m_nMen; ++m) {
        if (!(m_cCodes[m] & FIGURE_BLACK))
            continue;
        const uint8_t to = men.m_cFields[m];
        ForEachOrigin(m_cCodes[m], to, taken, [&](int from) {
            taken[to] = false;
            taken[from] = true;
            men.m_cFields[m] = static_cast<uint8_t>(from);
            uint16_t longest = 0;
            if (!HasOpenReply(men, taken, states, longest)) {
                TakeBackWhiteInEveryOrientation(men, out);
                bounds.resize(out.size(), static_cast<uint16_t>(longest + 2));
            }
            taken[from] = false;
            taken[to] = true;
            men.m_cFields[m] = to;
        });
    }
}

bool TGenerationPredecessors::CollectFirstPass(const TChessboard& board, uint64_t index, std::vector<uint64_t>& out) const
{
    out.clear();
    TMen men{};
    if (!FindMen(board, men))
        return false;
    // The men are found in ascending fields: another order of equal men is a twin.
    if (ComposeIndex(men.m_cFields + 2, men.m_cFields[0], men.m_cFields[1]) != index)
        return false;
    bool taken[64] = {};
    for (size_t m = 0; m < m_nMen; ++m)
        taken[men.m_cFields[m]] = true;
    uint16_t longest = 0;
    if (!HasOpenReply(men, taken, nullptr, longest))
        TakeBackWhiteInEveryOrientation(men, out);
    return HasWhiteCaptureOrPromotion(men, taken);
}

// The positions before a Black-to-move position are found in every orientation of it: only
// those in the index's own orientation are kept.
void TGenerationPredecessors::TakeBackWhiteInEveryOrientation(const TMen& men, std::vector<uint64_t>& out) const
{
    const int symmetries = m_bPawns ? 2 : 8;
    for (int symmetry = 0; symmetry < symmetries; ++symmetry) {
        TMen turned{};
        bool taken[64] = {};
        for (size_t m = 0; m < m_nMen; ++m) {
            turned.m_cFields[m] = static_cast<uint8_t>(Transform(men.m_cFields[m], symmetry));
            taken[turned.m_cFields[m]] = true;
        }
        TakeBackWhite(turned, taken, out);
    }
}

void TGenerationPredecessors::CollectTwins(const TChessboard& board, std::vector<uint64_t>& out) const
{
    out.clear();
    TMen men{};
    if (!FindMen(board, men))
        return;
    AddIndexes(men, out, true);
    const int king = men.m_cFields[0];
    if (m_bPawns || FileOf(king) != RankOf(king))
        return;
    for (size_t m = 0; m < m_nMen; ++m)
        men.m_cFields[m] = static_cast<uint8_t>(Transform(men.m_cFields[m], 4));
    AddIndexes(men, out, true);
}

bool TGenerationPredecessors::IsAttackedByWhite(const TMen& men, const bool* taken, int field) const
{
    const int file = FileOf(field), rank = RankOf(field);
    for (size_t m = 0; m < m_nMen; ++m) {
        if (!(m_cCodes[m] & FIGURE_WHITE))
            continue;
        const int at = men.m_cFields[m];
        const int df = file - FileOf(at), dr = rank - RankOf(at);
        const int adf = std::abs(df), adr = std::abs(dr);
        const uint8_t type = m_cCodes[m] & FIGURE_TYPE_MASK;
        bool bLine = false;
        switch (type) {
        case FIGURE_KING:
            if (std::max(adf, adr) == 1)
                return true;
            break;
        case FIGURE_KNIGHT:
            if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1))
                return true;
            break;
        case FIGURE_PAWN:
            if (dr == 1 && adf == 1)
                return true;
            break;
        case FIGURE_ROOK: bLine = (df == 0) != (dr == 0); break;
        case FIGURE_BISHOP: bLine = adf == adr && adf != 0; break;
        case FIGURE_QUEEN: bLine = ((df == 0) != (dr == 0)) || (adf == adr && adf != 0); break;
        default: break;
        }
        if (!bLine)
            continue;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        bool bFree = true;
        for (int f = FileOf(at) + sf, r = RankOf(at) + sr; f != file || r != rank; f += sf, r += sr)
            bFree = bFree && !taken[FieldOf(f, r)];
        if (bFree)
            return true;
    }
    return false;
}

// A capture or a promotion White may have (its legality is not checked).
bool TGenerationPredecessors::HasWhiteCaptureOrPromotion(const TMen& men, const bool* taken) const
{
    for (size_t m = 2; m < m_nMen; ++m) {
        if ((m_cCodes[m] & FIGURE_BLACK) && IsAttackedByWhite(men, taken, men.m_cFields[m]))
            return true;
        if (m_cCodes[m] == WHITE_PAWN && RankOf(men.m_cFields[m]) == 6)
            return true;
    }
    return false;
}

// A legal reply of Black that is no capture and no promotion and reaches an index without a
// value: the White move before this position stays refuted whatever its other replies reach,
// until that index gets its value (and looks at this position again). A double step that a
// white pawn beside it could take en passant is left out: the capture may answer for it.
bool TGenerationPredecessors::HasOpenReply(TMen& men, bool* taken, const std::atomic<uint8_t>* states, uint16_t& longest) const
{
    longest = 0;
    const auto open = [&] {
        if (!states)
            return true;
        const uint64_t index = IndexOf(men);
        if (index >= m_nCount || states[index].load() != 0)
            return index < m_nCount;
        // The workers write the data while others read them: through the register's own look-up.
        const uint16_t plies = m_Register.IsMateByIndexValue(index);
        if (plies != GLOBREG_UNKNOWN)
            longest = std::max(longest, plies);
        return false;
    };
    const uint8_t king = men.m_cFields[1];
    taken[king] = false;
    bool bFound = false;
    for (int d = 0; d < 8 && !bFound; ++d) {
        const int f = FileOf(king) + KING_STEPS[d][0], r = RankOf(king) + KING_STEPS[d][1];
        if (!IsOnBoard(f, r))
            continue;
        const int to = FieldOf(f, r);
        if (taken[to] || IsAttackedByWhite(men, taken, to))
            continue;
        men.m_cFields[1] = static_cast<uint8_t>(to);
        bFound = open();
        men.m_cFields[1] = king;
    }
    taken[king] = true;
    for (size_t m = 2; m < m_nMen && !bFound; ++m) {
        const uint8_t code = m_cCodes[m];
        if (!(code & FIGURE_BLACK))
            continue;
        const uint8_t from = men.m_cFields[m];
        const auto reply = [&](int to) {
            if (bFound)
                return;
            taken[from] = false;
            taken[to] = true;
            men.m_cFields[m] = static_cast<uint8_t>(to);
            bFound = !IsAttackedByWhite(men, taken, king) && open();
            men.m_cFields[m] = from;
            taken[to] = false;
            taken[from] = true;
        };
        if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN) {
            ForEachOrigin(code, from, taken, reply);
            continue;
        }
        // A step to the first rank promotes.
        if (from < 16 || taken[from - 8])
            continue;
        reply(from - 8);
        if (RankOf(from) != 6 || taken[from - 16])
            continue;
        const int to = from - 16;
        const auto whitePawn = [&](int file) {
            if (file < 0 || file > 7)
                return false;
            for (size_t w = 2; w < m_nMen; ++w)
                if (m_cCodes[w] == WHITE_PAWN && men.m_cFields[w] == FieldOf(file, RankOf(to)))
                    return true;
            return false;
        };
        if (!whitePawn(FileOf(to) - 1) && !whitePawn(FileOf(to) + 1))
            reply(to);
    }
    return bFound;
}

// The index of the men in any orientation, as the look-up makes it: equal letters in the order
// of their fields, then the board turned so that the white king stands where the index wants it.
uint64_t TGenerationPredecessors::IndexOf(const TMen& men) const
{
    const size_t letters = m_nMen - 2;
    uint8_t fields[MAX_MEN];
    for (size_t k = 0; k < letters; ++k)
        fields[k] = men.m_cFields[2 + k];
    for (size_t k = 0; k < letters;) {
        size_t end = k + 1;
        while (end < letters && m_cCodes[2 + end] == m_cCodes[2 + k])
            ++end;
        for (size_t a = k + 1; a < end; ++a)
            for (size_t b = a; b > k && fields[b - 1] > fields[b]; --b)
                std::swap(fields[b - 1], fields[b]);
        k = end;
    }
    const int x = FileOf(men.m_cFields[0]), y = RankOf(men.m_cFields[0]);
    int symmetry = 0;
    if (m_bPawns) {
        symmetry = x >= 4 ? 1 : 0;
    } else if (!(x < 4 && y < 4 && x >= y)) {
        symmetry = (x >= 4 ? 1 : 0) | (y >= 4 ? 2 : 0) | (std::min(x, 7 - x) < std::min(y, 7 - y) ? 4 : 0);
    }
    for (size_t k = 0; k < letters; ++k)
        fields[k] = static_cast<uint8_t>(Transform(fields[k], symmetry));
    return ComposeIndex(fields, Transform(men.m_cFields[0], symmetry), Transform(men.m_cFields[1], symmetry));
}

// Only a board in the index's own orientation is a decoded one.
bool TGenerationPredecessors::IsIndexOrientation(int whiteKing) const
{
    const int file = FileOf(whiteKing), rank = RankOf(whiteKing);
    return m_bPawns ? file < 4 : (file < 4 && rank <= file);
}

void TGenerationPredecessors::TakeBackWhite(TMen& men, bool* taken, std::vector<uint64_t>& out) const
{
    const bool bKingPlaced = IsIndexOrientation(men.m_cFields[0]);
    for (size_t m = 0; m < m_nMen; ++m) {
        if (!(m_cCodes[m] & FIGURE_WHITE) || (m != 0 && !bKingPlaced))
            continue;
        const uint8_t to = men.m_cFields[m];
        ForEachOrigin(m_cCodes[m], to, taken, [&](int from) {
            men.m_cFields[m] = static_cast<uint8_t>(from);
            AddIndexes(men, out, false);
            men.m_cFields[m] = to;
        });
    }
}

// One order of equal men is enough for a position to be recomputed: its value goes to its twins.
void TGenerationPredecessors::AddIndexes(const TMen& men, std::vector<uint64_t>& out, bool bAllOrders) const
{
    const int whiteKing = men.m_cFields[0], blackKing = men.m_cFields[1];
    if (!IsIndexOrientation(whiteKing))
        return;
    if (std::abs(FileOf(whiteKing) - FileOf(blackKing)) < 2 && std::abs(RankOf(whiteKing) - RankOf(blackKing)) < 2)
        return;
    const size_t letters = m_nMen - 2;
    uint8_t fields[MAX_MEN];
    for (const std::vector<uint8_t>& order : m_vOrders) {
        for (size_t k = 0; k < letters; ++k)
            fields[k] = men.m_cFields[2 + order[k]];
        const uint64_t index = ComposeIndex(fields, whiteKing, blackKing);
        if (index < m_nCount)
            out.push_back(index);
        if (!bAllOrders)
            break;
    }
}

// The index as the look-up composes it from men in its own orientation: the letters' fields
// (pawns counted from a2), the black king, the white king's place (the triangle a1 b1 c1 d1 b2
// c2 d2 c3 d3 d4 without pawns, files a-d by rank with them).
uint64_t TGenerationPredecessors::ComposeIndex(const uint8_t* fields, int whiteKing, int blackKing) const
{
    const size_t letters = m_nMen - 2;
    const uint64_t* strides = m_Register.m_nStrides;
    const int file = FileOf(whiteKing), rank = RankOf(whiteKing);
    constexpr int TRIANGLE_ROW_START[4] = {0, 4, 7, 9};
    const uint64_t kingPlace = m_bPawns ? static_cast<uint64_t>(file + 4 * rank) : static_cast<uint64_t>(TRIANGLE_ROW_START[rank] + file - rank);
    uint64_t index = strides[letters] * static_cast<uint64_t>(blackKing) + strides[letters + 1] * kingPlace;
    for (size_t k = 0; k < letters; ++k)
        index += strides[k] * (m_bPawnLetter[k] ? fields[k] - 8u : fields[k]);
    return index;
}
