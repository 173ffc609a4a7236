// Guard duties of the White figures under the sea-snake pattern, and the walk of a White bishop
// while a black rook stays pinned on a diagonal.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"

#include <cstdlib>
#include <cstring>

using namespace sea_snake;

namespace {

// Decides whether White's figures other than the king are bound to guard duties while a black
// figure swings between two pendulum fields, and collects what binds them. The main test walks the
// board once and sorts figures into shared-control guards, idle pawns and at most one roaming
// bishop. That bishop is accepted only while a black rook is pinned on a diagonal and that rook
// alone keeps the white king from the pendulum figure. Tests lift and place figures on the live
// board, so each change must be undone before the next test reads it.
constexpr int LIST_SIZE = MAX_MOVES + 32;

// Where the record's pendulum figure stands; 255 none.
uint8_t PendulumFigureField(const TChessboard& board, const TSeaSnakeRecord& record)
{
    // Field 2 is tried before field 1, and the figure code must match as well, so a stale record
    // falls through to the search.
    const uint8_t a = record.m_cSeaSnakePendulumField2, b = record.m_cSeaSnakePendulumField1;
    if (a < 64 && board.m_cFields[a] == record.m_cFigure)
        return a;
    if (b < 64 && board.m_cFields[b] == record.m_cFigure)
        return b;
    return FindSeaSnakePendulumFigure(board, record);
}

// The black king, lifted, has no flight field.
bool HasBlackKingNoFlight(TChessboard& board)
{
    // With the king off the board, a line that runs through it also covers the fields behind it,
    // which would otherwise look like flights.
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return board.CountBlackKingFlightFields() == 0;
}

// The pendulum figure attacks the field both from where it stands and from the other field.
bool DoesPendulumHoldField(TChessboard& board, uint8_t target, uint8_t figureField, uint8_t otherField)
{
    if (figureField >= 64 || otherField >= 64 || !board.DoesFigureAttackField(target, figureField))
        return false;
    const uint8_t code = board.m_cFields[figureField], there = board.m_cFields[otherField];
    // The figure is moved by hand to the other end of its swing, because a line figure may be
    // blocked from there although it attacks from here. Both fields are written back before
    // returning.
    board.m_cFields[figureField] = 0;
    board.m_cFields[otherField] = code;
    const bool bHolds = board.DoesFigureAttackField(target, otherField);
    board.m_cFields[otherField] = there;
    board.m_cFields[figureField] = code;
    return bHolds;
}

} // namespace

// Returns the field of the pinned rook, or 0 for none. The two meanings cannot clash: a rook on
// corner field 0 has no field behind it on the diagonal, so no pinner could be found there.
uint8_t TChessboard::FindDiagonallyPinnedBlackRook(const TSeaSnakeRecord& record)
{
    if (record.m_cSeaSnakePendulumField2 >= 64 || record.m_cSeaSnakePendulumField1 >= 64 ||
        m_cFigureCounts[COUNT_BLACK_ROOKS] == 0 || !HasBlackKingNoFlight(*this))
        return 0;
    const uint8_t figure = PendulumFigureField(*this, record);
    if (figure == NO_FIELD)
        return 0;
    const uint8_t other =
        figure == record.m_cSeaSnakePendulumField2 ? record.m_cSeaSnakePendulumField1 : record.m_cSeaSnakePendulumField2;
    const int king = BlackKingField();
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != BLACK_ROOK || !IsBlackFigurePinnedOnLine(FileOf(s), RankOf(s)))
            continue;
        // Only diagonal pins count. With the king on 60 and the rook on 42, both differences are
        // -2, so the scan below goes on from the rook over 33 to 24.
        const int df = FileOf(s) - FileOf(king), dr = RankOf(s) - RankOf(king);
        if (df == 0 || dr == 0 || std::abs(df) != std::abs(dr))
            continue;
        const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
        int pinner = -1;
        for (int f = FileOf(s) + sf, r = RankOf(s) + sr; IsOnBoard(f, r); f += sf, r += sr)
            if (m_cFields[FieldOf(f, r)] != 0) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                // This tests the diagonal bit and not the exact bishop code, so another white
                // figure carrying that bit also counts as the pinner. The first figure met ends
                // the scan either way.
                if ((code & FIGURE_WHITE) && (code & FIGURE_BISHOP))
                    pinner = FieldOf(f, r);
                break;
            }
        if (pinner < 0)
            continue;
        const int8_t check = m_cBlackKingCheck;
        bool bSafe;
        // Without a check, or when the pinner itself gives it, Black could spend the move on
        // capturing the pinner, so a retake must be impossible. Under a check from elsewhere only
        // the king's own capture matters, and only if it stands next to the pinner.
        if (check == -1 || check == pinner) {
            bSafe = CannotBlackRetake(*this, static_cast<uint8_t>(pinner));
        } else if (KingDistance(pinner, king) > 1) {
            bSafe = true;
        } else {
            // The king is lifted so that it does not hide a white line figure that guards the
            // pinner from behind it.
            TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
            bSafe = IsFieldAttackedByWhiteByScan(FileOf(pinner), RankOf(pinner));
        }
        if (bSafe && DoesBlackRookAloneBarWhiteKing(static_cast<uint8_t>(s), figure, other))
            return static_cast<uint8_t>(s);
    }
    return 0;
}

// Runs the king route search twice, with the rook on the board and with it lifted. The answer is
// true only if the first search fails and the second succeeds, so a second barrier gives false.
bool TChessboard::DoesBlackRookAloneBarWhiteKing(uint8_t rook, uint8_t figureField, uint8_t otherField)
{
    int8_t map[64];
    auto fill = [&](bool bRookLifted) {
        const uint8_t figure = m_cFields[figureField];
        const uint8_t rookCode = m_cFields[rook];
        for (int s = 0; s < 64; ++s) {
            if (m_cFields[s] & FIGURE_WHITE) {
                map[s] = 0;
                continue;
            }
            // With another swing field given, the pendulum figure is lifted too, and a field is
            // closed by it only if it is held from both ends of the swing. A value of 0 selects
            // the plain attack test with that figure in place.
            if (otherField != 0) {
                m_cFields[figureField] = 0;
                if (bRookLifted)
                    m_cFields[rook] = 0;
                uint8_t attacker;
                bool bAllowed = !FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(s), RankOf(s), &attacker);
                // Figure and rook go back before the hold test, which reads the pendulum figure
                // from its own field.
                m_cFields[figureField] = figure;
                m_cFields[rook] = rookCode;
                if (bAllowed && s != figureField && s != otherField)
                    bAllowed = !DoesPendulumHoldField(*this, static_cast<uint8_t>(s), figureField, otherField);
                map[s] = bAllowed;
            } else {
                if (bRookLifted)
                    m_cFields[rook] = 0;
                map[s] = !IsFieldAttackedByBlack(FileOf(s), RankOf(s));
                m_cFields[rook] = rookCode;
            }
        }
    };
    uint8_t route[64];
    const int king = WhiteKingField();
    fill(false);
    if (FindKingRoute(FileOf(king), RankOf(king), FileOf(figureField), RankOf(figureField), map, route, 0, nullptr, 255) !=
        255)
        return false;
    int8_t first[64];
    std::memcpy(first, map, sizeof first);
    fill(true);
    // Lifting the rook can open lines for other black figures and close fields that were free
    // before. Merging both maps keeps those fields, so the second search can only gain from the
    // lift.
    for (int s = 0; s < 64; ++s)
        map[s] = map[s] || first[s];
    return FindKingRoute(FileOf(king), RankOf(king), FileOf(figureField), RankOf(figureField), map, route, 0, nullptr,
                         255) != 255;
}

// Finds a king walk to pendulum field 2 on which the rook stays pinned and the black king stays
// without flight, noting for each king field the bishop destinations that allow it.
bool TChessboard::BuildWhiteBishopWalkRoute(uint8_t bishop, uint8_t rook, const TSeaSnakeRecord& record,
                                            std::vector<TSeaSnakeRouteRecord>& route)
{
    route.clear();
    if (m_cFields[bishop] != WHITE_BISHOP)
        return false;
    if (!IsWhiteToMove()) {
        if (m_cBlackKingCheck != -1)
            return false;
        // With Black to move, the question is put after a black pass, on a copy in the next slot
        // so that this position stays untouched. A pass is no legal answer to a check, hence the
        // refusal above.
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return false;
        return passed->BuildWhiteBishopWalkRoute(bishop, rook, record, route);
    }
    TMove moves[LIST_SIZE];
    uint8_t count = GenerateWhiteFigureMoves(bishop, moves);
    // Standing still is added as one more destination, since the bishop need not move for a king
    // field to work.
    moves[count++] = TMove{bishop, bishop, 0, 0};
    const uint8_t figure = PendulumFigureField(*this, record);
    if (figure >= 64)
        return false; // no pendulum for the king to walk to
    const uint8_t other = figure == record.m_cSeaSnakePendulumField2 ? record.m_cSeaSnakePendulumField1
                                                                     : record.m_cSeaSnakePendulumField2;
    int8_t map[64] = {};
    TSmallFieldSet destinations[64];
    int counted = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t to = moves[i].m_cTo;
        if (to != bishop && m_cFields[to] != 0)
            continue;
        // Counted before the test for an attacked king. If even one quiet destination exposes the
        // king, no field can reach the full count, and its list stays explicit.
        ++counted;
        // Undoes the bishop move, the lifted king and the changed king coordinates at the end of
        // each pass, including the early continue. The route search after the loop relies on the
        // king being back.
        TPositionRestore restore(*this);
        LiftFigure(bishop);
        PlaceFigure(to, WHITE_BISHOP);
        const uint8_t king = static_cast<uint8_t>(WhiteKingField());
        if (IsFieldAttackedByBlack(FileOf(king), RankOf(king)))
            continue;
        m_cFields[king] = 0;
        for (int s = 0; s < 64; ++s) {
            if (m_cFields[s] & FIGURE_WHITE)
                continue;
            const uint8_t code = m_cFields[s];
            bool bAttacked;
            {
                // This inner block must end before the hold test, because that test needs the
                // pendulum figure on the board again.
                TFieldRestore lifted(*this, figure, 0);
                bAttacked = IsFieldAttackedByBlack(FileOf(s), RankOf(s));
            }
            if (bAttacked || DoesPendulumHoldField(*this, static_cast<uint8_t>(s), figure, other))
                continue;
            m_cFields[s] = WHITE_KING;
            m_cWhiteKingFile = static_cast<int8_t>(FileOf(s));
            m_cWhiteKingRank = static_cast<int8_t>(RankOf(s));
            // The king really stands on s here, so a field where it blocks the pin line or
            // otherwise releases the black king drops out.
            if (IsBlackFigurePinnedOnLine(FileOf(rook), RankOf(rook)) && HasBlackKingNoFlight(*this)) {
                map[s] = 1;
                destinations[s].Add(to);
            }
            m_cFields[s] = code;
        }
    }
    uint8_t path[64];
    const int king = WhiteKingField();
    const uint8_t target = record.m_cSeaSnakePendulumField2;
    if (target >= 64)
        return false;
    const uint8_t n = FindKingRoute(FileOf(king), RankOf(king), FileOf(target), RankOf(target), map, path, 0, nullptr, 255);
    if (n == 255 || n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        TSeaSnakeRouteRecord entry{path[i], destinations[path[i]]};
        // An empty set means that every counted destination will do. With 8 counted, a field
        // holding all 8 is cleared, while one holding 7 keeps its list.
        if (entry.m_Destinations.m_cCount == counted)
            entry.m_Destinations.Clear();
        route.push_back(entry);
    }
    return true;
}

bool TChessboard::IsWhitePawnActive(uint8_t field, uint8_t& outFlag) const
{
    outFlag = 0;
    const int file = FileOf(field), rank = RankOf(field);
    if (rank >= 7)
        return false;
    // The file tests stop wrap-around: from field 8 on the edge, 8 + 7 = 15 lies on the far side
    // of the same rank. Captures are tested first, so a pawn that can take is active even close to
    // the black king.
    if ((file > 0 && (m_cFields[field + 7] & FIGURE_BLACK)) || (file < 7 && (m_cFields[field + 9] & FIGURE_BLACK)))
        return true;
    const int king = BlackKingField();
    for (int side : {-1, 1}) {
        if ((side < 0 && file == 0) || (side > 0 && file == 7))
            continue;
        const int front = field + 8 + side;
        uint8_t attacker;
        // The flag marks a third case: the pawn is not active, yet the caller must not list it as
        // idle either.
        if (KingDistance(front, king) <= 1 && !FindWhiteAttackerOfFieldWithPinFlag(FileOf(front), RankOf(front), &attacker)) {
            outFlag = 1;
            return false;
        }
    }
    for (int s = field + 8; s < 64; s += 8)
        if (IsBlackPawnFigure(m_cFields[s]))
            return false;
    return true;
}

// On false the outputs are not a usable result: idlePawns may be partly filled and route may hold
// a walk found before the failure.
bool TChessboard::AreWhiteFiguresTiedForSeaSnake(TSeaSnakeRecord& record, const TSmallFieldSet& punishers,
                                                 const TSmallFieldSet& freeAttackers, TSmallFieldSet& idlePawns,
                                                 const TSmallFieldSet& mobile,
                                                 std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>>& tied,
                                                 std::vector<TSeaSnakeRouteRecord>& route)
{
    const uint8_t rook = FindDiagonallyPinnedBlackRook(record);
    route.clear();
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> collected;
    int walkers = 0;
    uint8_t walker = NO_FIELD;
    const int blackKing = BlackKingField();
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || code == WHITE_KING)
            continue;
        // A black pawn on s + 8 moves down onto s, so the figure standing there blocks it and
        // needs no further duty.
        if ((s < 56 && IsBlackPawnFigure(m_cFields[s + 8])) || punishers.Contains(static_cast<uint8_t>(s)) ||
            freeAttackers.Contains(static_cast<uint8_t>(s)))
            continue;
        if (code == WHITE_KNIGHT) {
            const int df = std::abs(FileOf(s) - FileOf(blackKing)), dr = std::abs(RankOf(s) - RankOf(blackKing));
            // A knight can bear on a field beside the king from any offset up to 3 files and 3
            // ranks, except exactly 3 and 3. With the king on 60, a knight on 34 is passed over
            // here, while one on 33 is examined further.
            if (!(KingDistance(s, blackKing) > 3 || (df == 3 && dr == 3)))
                continue;
        }
        if (IsWhiteFigureHemmedIn(static_cast<uint8_t>(s)))
            continue;
        std::map<uint8_t, TSmallFieldSet> guard;
        if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN) {
            if (CollectSharedControlFields(static_cast<uint8_t>(s), mobile, guard)) {
                collected[static_cast<uint8_t>(s)] = guard;
                continue;
            }
            std::vector<TSeaSnakeRouteRecord> walk;
            // The walk is tried only after shared control has failed, and only for a bishop; any
            // other unbound figure fails the whole test.
            if (rook != 0 && code == WHITE_BISHOP && BuildWhiteBishopWalkRoute(static_cast<uint8_t>(s), rook, record, walk)) {
                ++walkers;
                walker = static_cast<uint8_t>(s);
                route = walk;
                continue;
            }
            return false;
        }
        uint8_t flag = 0;
        if (IsWhitePawnActive(static_cast<uint8_t>(s), flag)) {
            if (!CollectSharedControlFields(static_cast<uint8_t>(s), mobile, guard))
                return false;
            collected[static_cast<uint8_t>(s)] = guard;
        } else if (flag == 0) {
            idlePawns.Add(static_cast<uint8_t>(s));
        }
    }
    tied = collected;
    // The route describes one bishop's freedom, so two walkers cannot be combined into one result.
    if (walkers >= 2) {
        route.clear();
        return false;
    }
    if (walkers == 1) {
        record.m_cPinnedRookField = static_cast<int8_t>(rook);
        record.m_cWalkingBishopField = static_cast<int8_t>(walker);
    } else {
        route.clear();
    }
    return true;
}
