// The sea-snake approach field of the White king, and the side tests the sea-snake move
// generator asks while the king walks.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

#include <cstdlib>
#include <cstring>

using namespace sea_snake;

namespace {

// Chooses the field from which the white king can take on a pendulum field, and answers related
// questions about files, pawns and forced wins. The approach search first rates all 64 fields into
// a map, then corrects single entries while it examines the neighbours of the pendulum fields, and
// its route test reads that same map. Trial changes to the board are made in place under guards
// that undo them. The pawn tests build on each other, and the mate or queen test calls itself with
// a lower level after each black reply.
constexpr int LIST_SIZE = MAX_MOVES + 32;

bool IsWhitePiece(uint8_t code) { return (code & FIGURE_WHITE) && code > 0x43; }

// Moves the pendulum figure from one pendulum field to the other for a test, the blocked-figure
// entry following it; the end of the guard puts both back.
class TPendulumRelocation {
public:
    // Both codes are read before either field is written, since a figure on the destination is
    // overwritten and has to come back later. Only the field array and at most one blocked-figure
    // entry change; figure counts stay as they are.
    TPendulumRelocation(TChessboard& board, uint8_t from, uint8_t to) : m_Board(board), m_cFrom(from), m_cTo(to)
    {
        m_cCode = board.m_cFields[from];
        m_cCaptured = board.m_cFields[to];
        board.m_cFields[to] = m_cCode;
        board.m_cFields[from] = 0;
        if (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
            for (uint8_t& blocked : board.m_cBlockedFigures)
                if (blocked == from) {
                    blocked = to;
                    // The pointer leads into the board's own array, so the board must outlive the
                    // guard.
                    m_pBlocked = &blocked;
                    break;
                }
    }
    ~TPendulumRelocation()
    {
        m_Board.m_cFields[m_cFrom] = m_cCode;
        m_Board.m_cFields[m_cTo] = m_cCaptured;
        if (m_pBlocked)
            *m_pBlocked = m_cFrom;
    }
    // A copy would run the restoring destructor a second time, perhaps after the board had moved
    // on.
    TPendulumRelocation(const TPendulumRelocation&) = delete;
    TPendulumRelocation& operator=(const TPendulumRelocation&) = delete;

private:
    TChessboard& m_Board;
    uint8_t m_cFrom, m_cTo, m_cCode, m_cCaptured;
    uint8_t* m_pBlocked = nullptr;
};

} // namespace

// Prefers the candidate next to a pendulum field with the smallest king distance. If there is
// none, it falls back to fields beside a black figure that stands next to both a pendulum field
// and the black king.
uint8_t TChessboard::FindWhiteKingApproachField(uint8_t a, uint8_t b, const TSeaSnakeRecord& source)
{
    // The placement tests take a record they may write to, so they get a copy and the source stays
    // unchanged.
    TSeaSnakeRecord record = source;
    int8_t map[64];
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            TSmallFieldSet kingMoves;
            // The cheap attack test comes first and spares attacked fields the move test. The set
            // of king moves is thrown away here.
            map[FieldOf(file, rank)] =
                !IsFieldAttackedByBlack(file, rank) &&
                TestFieldWithWhiteKingLifted<1>(static_cast<int8_t>(file), static_cast<int8_t>(rank), &record, &kingMoves,
                                                nullptr);
        }
    // A set high bit marks a pendulum field as absent, and it must never be used as an index.
    const bool aSet = !(a & 0x80), bSet = !(b & 0x80);
    // The king's walk may not lead over the pendulum fields themselves, so they are struck out
    // after the rating.
    if (aSet)
        map[a] = 0;
    if (bSet)
        map[b] = 0;
    // Where the pendulum figure stands, and the field it can swing to.
    uint8_t standsOn = NO_FIELD, other = NO_FIELD;
    if (aSet && m_cFields[a] == record.m_cFigure) {
        standsOn = a;
        other = b;
    } else if (bSet && m_cFields[b] == record.m_cFigure) {
        standsOn = b;
        other = a;
    }
    const bool bCanRelocate = aSet && bSet && standsOn != NO_FIELD;
    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField());
    uint8_t route[64];

    // The map is captured by reference, so a route sees every correction made to it by the loop
    // below.
    auto reachable = [&](uint8_t to) {
        return FindKingRoute(FileOf(whiteKing), RankOf(whiteKing), FileOf(to), RankOf(to), map, route, 0, nullptr, 255) !=
               255;
    };

    uint8_t best = NO_FIELD;
    int bestDistance = 99;
    for (uint8_t s : {a, b}) {
        if (s & 0x80)
            continue;
        for (const uint8_t x : KING_NEIGHBOURS[s]) {
            const int xf = FileOf(x), xr = RankOf(x);
            const uint8_t code = m_cFields[x];
            if ((code & FIGURE_WHITE) && code != WHITE_KING)
                continue;
            if (IsFieldAttackedByBlack(xf, xr)) {
                // Swinging the figure would put it on x itself, so x cannot be rated that way.
                if (standsOn != NO_FIELD && x == other)
                    continue;
                auto rate = [&]() {
                    // For any other figure on x the entry stays 0, the value the first loop gave
                    // an attacked field.
                    if (code == 0 || code == WHITE_KING || IsBlackPawnFigure(code)) {
                        TSmallFieldSet kingMoves;
                        map[x] = TestBlackMovesAgainstWhiteKingOnField<1>(static_cast<int8_t>(xf), static_cast<int8_t>(xr),
                                                                          &record, &kingMoves);
                    }
                };
                // With the figure swung to its other field the attack may fall away; without such
                // a swing the field is rated as the board stands.
                if (bCanRelocate) {
                    // The guard covers both the renewed attack test and the rating. Leaving
                    // through continue also swings the figure back before the next neighbour is
                    // examined.
                    TPendulumRelocation moved(*this, standsOn, other);
                    if (IsFieldAttackedByBlack(xf, xr))
                        continue;
                    rate();
                } else {
                    rate();
                }
            }
            // The candidate needs an allowed neighbour, a king route and a free pendulum field.
            bool bNeighbour = false;
            for (const uint8_t y : KING_NEIGHBOURS[x])
                if (map[y] != 0) {
                    bNeighbour = true;
                    break;
                }
            if (!bNeighbour || !reachable(x))
                continue;
            // Any black attacker of S but the figure on X itself keeps X out.
            bool bCovered = false;
            {
                TFieldRestore lifted(*this, aSet ? a : s, aSet ? 0 : m_cFields[s]);
                uint8_t attackers[64];
                const uint8_t count = ListBlackAttackersOfFieldInclKingWithPinFlags(FileOf(s), RankOf(s), attackers);
                // The low six bits of an entry are the attacker's field; the bits above carry
                // flags and must be masked off before the comparison.
                for (uint8_t i = 0; i < count && !bCovered; ++i)
                    bCovered = (attackers[i] & 0x3F) != x;
            }
            if (bCovered)
                continue;
            const int distance = KingDistance(x, whiteKing);
            // The strict comparison keeps the earlier candidate on a tie, so neighbours of a come
            // before those of b.
            if (distance < bestDistance) {
                best = x;
                bestDistance = distance;
            }
        }
    }
    if (best != NO_FIELD)
        return best;

    const uint8_t figureField = (aSet && m_cFields[a] != 0) ? a : b;
    if (!(figureField & 0x80) && m_cFields[figureField] == (FIGURE_BLACK | FIGURE_KNIGHT))
        return NO_FIELD;

    const uint8_t blackKing = static_cast<uint8_t>(BlackKingField());
    for (uint8_t s : {a, b}) {
        if (s & 0x80)
            continue;
        for (const uint8_t neighbour : KING_NEIGHBOURS[s]) {
            const int xf = FileOf(neighbour), xr = RankOf(neighbour);
            const uint8_t x = neighbour;
            // The black king itself is excluded. The figure must be attacked by White and stand
            // within one step of its king.
            if (!(m_cFields[x] & FIGURE_BLACK) || x == blackKing || KingDistance(x, blackKing) > 1 ||
                !IsFieldAttackedByWhite(xf, xr))
                continue;
            for (const uint8_t z : KING_NEIGHBOURS[x]) {
                const int zf = FileOf(z), zr = RankOf(z);
                if ((m_cFields[z] != 0 && m_cFields[z] != WHITE_KING) || IsFieldAttackedByBlack(zf, zr))
                    continue;
                // No distance is compared in this fallback: the first field that fits is returned.
                // The king's present field needs no route.
                if (z == whiteKing || reachable(z))
                    return z;
            }
        }
    }
    return NO_FIELD;
}

// Goes up the file from the field above the given rank to rank 7. Black figures standing there
// count only from the second field on, while attackers count from the first: for rank 3, a figure
// on rank 4 is ignored but an attack on rank 4 is not. For rank 7 nothing is left to test and the
// answer is false.
bool TChessboard::IsFileAboveHeldByBlack(int8_t file, int8_t rank, uint8_t acceptedField) const
{
    const TFieldSet* fixed = m_pAnalysisContext ? &m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedFigures : nullptr;
    for (int i = rank + 1; i <= 7; ++i) {
        if (i > rank + 1 && (m_cFields[FieldOf(file, i)] & FIGURE_BLACK))
            return true;
        uint8_t attackers[64];
        // A king may not enter a field the other side attacks, so where White attacks the field
        // the list of legal attackers is used.
        const uint8_t count = IsFieldAttackedByWhite(file, i) ? ListBlackAttackersOfFieldLegal(file, i, attackers)
                                                              : ListBlackAttackersOfFieldInclKing(file, i, attackers);
        for (uint8_t k = 0; k < count; ++k) {
            const uint8_t f = attackers[k] & 0x3F;
            // The accepted figure and the fixed figures of the sea snake do not hold the file.
            // Without a context there is no fixed set, and only the accepted one is excused.
            if (f != acceptedField && !(fixed && fixed->Contains(f)))
                return true;
        }
    }
    return false;
}

bool TChessboard::DoesMovedBlackPawnThreatenWhitePiece() const
{
    const int d = m_LastMove.m_cTo;
    if (d >= 64 || m_cFields[d] != BLACK_PAWN)
        return false;
    const int file = FileOf(d);
    // The file tests prevent a wrap round the board edge: from field 24 on file 0, d - 9 would be
    // field 15 on file 7.
    if (RankOf(d) >= 1 && ((file > 0 && IsWhitePiece(m_cFields[d - 9])) || (file < 7 && IsWhitePiece(m_cFields[d - 7]))))
        return true;
    if (RankOf(d) < 2 || m_cFields[d - 8] != 0)
        return false;
    const int below = d - 8;
    if (!IsFieldAttackedByBlack(FileOf(below), RankOf(below))) {
        // A king within one step could take the pawn on the undefended field, so its advance is no
        // threat.
        const int k = KingDistance(below, WhiteKingField());
        if (k <= 1)
            return false;
        if (k == 2) {
            TSmallFieldSet middle;
            GetKingStepFieldsBetween(static_cast<uint8_t>(below), static_cast<uint8_t>(WhiteKingField()), middle);
            for (int i = 0; i < middle.m_cCount; ++i) {
                uint8_t attacker;
                const uint8_t m = middle.m_cFields[i];
                if (FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(m), RankOf(m), &attacker))
                    continue;
                // If the king can step on a field in between and Black has another pawn to move,
                // the threat is not counted. The number of pawns is the same for every middle
                // field, so the first one Black does not attack settles the matter.
                if (CountOtherMobileBlackPawns(static_cast<uint8_t>(d)) != 0)
                    return false;
                break;
            }
        }
    }
    // These are the capture fields seen from the advanced pawn: d - 17 is below - 9 and d - 15 is
    // below - 7.
    return (file > 0 && IsWhitePiece(m_cFields[d - 17])) || (file < 7 && IsWhitePiece(m_cFields[d - 15]));
}

// Counts each pawn once, whether it can step forward, capture, or both. Passing a field number
// outside the board skips no pawn.
uint8_t TChessboard::CountOtherMobileBlackPawns(uint8_t skippedField) const
{
    const bool bSeaSnake = (m_nSpecialHeuristics & SH_SEASNAKE) && m_pAnalysisContext;
    uint8_t count = 0;
    for (int s = 8; s < 64; ++s) {
        if (m_cFields[s] != BLACK_PAWN || s == skippedField)
            continue;
        const int below = s - 8;
        // In sea-snake play a step onto a pendulum field does not count, but such a pawn may still
        // qualify by a capture below.
        if (m_cFields[below] == 0 && !IsBlackFigureHeldByPin(*this, s, below) &&
            !(bSeaSnake && (below == m_pAnalysisContext->m_cSeaSnakePendulumField2 ||
                            below == m_pAnalysisContext->m_cSeaSnakePendulumField1))) {
            ++count;
            continue;
        }
        const int file = FileOf(s);
        for (int side : {-1, 1}) {
            if ((side < 0 && file == 0) || (side > 0 && file == 7))
                continue;
            const int target = below + side;
            if ((m_cFields[target] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, s, target)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Level 1 looks one white move and one black reply ahead and then asks only for a mate in one;
// every further level adds another such pair. A new queen counts as success at levels above 0.
template <int nLevel>
bool TChessboard::CanWhiteForceMateOrSafeQueen()
{
    if (HasWhiteMateInOne())
        return true;
    if constexpr (nLevel <= 0) {
        return false;
    } else {
        const bool bPliesForReply = m_shPliesLeft >= 2;
        return AnyWhiteTrialMove(*this, [bPliesForReply](TChessboard& after, const TMove& move, uint8_t) {
            const uint8_t to = move.m_cTo;
            if ((move.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN) {
                // The check value is -1 for no check, 64 for a double check, and otherwise the
                // field of the checking figure.
                const int8_t check = after.m_cBlackKingCheck;
                // In a double check the queen may be one of the two checkers: it checks itself.
                const bool bQueenChecks =
                    check == static_cast<int8_t>(to) ||
                    (check == 64 && after.DoesFigureAttackField(static_cast<uint8_t>(after.BlackKingField()), to));
                if (check == -1 || bQueenChecks) {
                    if (CannotBlackRetake(after, to))
                        return true;
                } else {
                    // Another figure gives the check here, so the queen is judged only by whether
                    // the black king can take it.
                    if (KingDistance(to, after.BlackKingField()) > 1)
                        return true;
                    // With the king lifted, white lines that run through its field also count as
                    // cover for the queen.
                    TFieldRestore lifted(after, static_cast<uint8_t>(after.BlackKingField()), 0);
                    if (after.IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
                        return true;
                }
            }
            if (!bPliesForReply)
                return false;
            TMove replies[LIST_SIZE];
            const uint8_t replyCount = GenerateBlackTrialMoves(after, replies);
            const int made = TestBlackReplies(after, replies, replyCount, [](TChessboard& afterReply, const TMove&) {
                return afterReply.CanWhiteForceMateOrSafeQueen<nLevel - 1>();
            });
            // Zero replies made is a success only in check, which is mate; without check it is
            // stalemate.
            return made > 0 || (made == 0 && after.m_cBlackKingCheck != -1);
        });
    }
}

// The template body is in this file, so each level that other files call must be instantiated
// here. Level 0 comes along through the recursion.
template bool TChessboard::CanWhiteForceMateOrSafeQueen<1>();
template bool TChessboard::CanWhiteForceMateOrSafeQueen<2>();
template bool TChessboard::CanWhiteForceMateOrSafeQueen<3>();
template bool TChessboard::CanWhiteForceMateOrSafeQueen<4>();
