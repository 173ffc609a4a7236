// The sea-snake tests of White's pawn moves (may a pawn capture or advance without opening the
// position for Black?) and the captures of the pendulum figure.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/geometry.h"
#include "problems/king_region.h"

#include <cstdlib>

using namespace sea_snake;

namespace {

// Judges White's pawn moves around the swinging black figure and gathers the captures of that
// figure. The tests read sets from the shared analysis context, such as the fixed figures that the
// pattern finder stores there; several accept a null context and then do without them. Moves whose
// effect must be seen are played on a copy in the next slot. GeneratePendulumFigureCaptures finds
// the figure's field and passes it to GeneratePendulumFigureCapturesOn, which filters the captures
// through MayWhiteFigureTakePendulumFigure.
constexpr int LIST_SIZE = MAX_MOVES + 32;

bool IsBlackPawnAt(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]);
}
bool IsWhitePawnAt(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsWhitePawnFigure(board.m_cFields[FieldOf(file, rank)]);
}

// Three fields on one straight line (file, rank or diagonal through the first two).
bool AreCollinear(int a, int b, int c)
{
    // Slopes are compared by cross products, so a vertical line needs no division. For e1, e4 and
    // e6 the file differences are 0, both products are 0 and the fields are in line.
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(a)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(a));
}

// The white figure on `from` may not go to `to`: it is pinned to its king and leaves the pin line.
bool IsWhitePinnedForMove(const TChessboard& board, int from, int to)
{
    const int king = board.WhiteKingField();
    // A move along the line through the king keeps the shield in place, so it is allowed without
    // asking about a pin.
    if (AreCollinear(king, from, to))
        return false;
    return board.IsFieldPinnedToWhiteKing(FileOf(from), RankOf(from));
}

// The black pawn on (file, rank) can take on the target diagonally below it.
bool CanBlackPawnRecapture(const TChessboard& board, int file, int rank, int target)
{
    if (!IsBlackPawnAt(board, file, rank))
        return false;
    const int from = FieldOf(file, rank);
    // A pinned pawn may still take when the target lies on the line through its king.
    return !board.IsFieldPinnedToBlackKing(file, rank) || AreCollinear(board.BlackKingField(), from, target);
}

bool BlackHasPawns(const TChessboard& board) { return board.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0; }

bool IsBlackPawnOnFile(const TChessboard& board, int file, int exceptRank = -1)
{
    if (file < 0 || file > 7)
        return false;
    for (int r = 1; r <= 6; ++r)
        if (r != exceptRank && IsBlackPawnAt(board, file, r))
            return true;
    return false;
}

const TAnalysisContext* ContextOf(const TChessboard& board) { return board.m_pAnalysisContext; }

// The pendulum figure's field: one of its two fields, else where the finder sees it (255 none).
uint8_t PendulumFieldNow(const TChessboard& board)
{
    const TAnalysisContext* c = ContextOf(board);
    if (!c)
        return NO_FIELD;
    const uint8_t f2 = c->m_cSeaSnakePendulumField2, f1 = c->m_cSeaSnakePendulumField1, figure = c->m_SeaSnake.m_cSeaSnakePendulumFigure;
    if (f2 < 64 && board.m_cFields[f2] == figure)
        return f2;
    if (f1 < 64 && board.m_cFields[f1] == figure)
        return f1;
    const uint8_t found = FindSeaSnakePendulumFigure(board, c->SeaSnakeRecord());
    return found < 64 ? found : NO_FIELD;
}

} // namespace

// Asks whether Black can stop a white pawn between rank + 1 and the last rank. The excepted figure
// and the fixed figures do not count as guards; without a context there are no fixed figures, so
// any other direct attacker bars the path.
bool TChessboard::IsPawnPathBarredByBlack(int file, int rank, uint8_t excepted)
{
    const TFieldSet* tied = m_pAnalysisContext ? &m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedFigures : nullptr;
    for (int r = rank + 1; r < 8; ++r) {
        const uint8_t g = FieldOf(file, r);
        // A black figure right in front of the pawn does not bar by itself, though the attackers
        // of its field are still examined; one further up does.
        if ((m_cFields[g] & FIGURE_BLACK) && r != rank + 1)
            return true;
        uint8_t attackers[32];
        // A king may not capture on a field White attacks, so the list that includes the king
        // serves where White does not attack.
        const uint8_t n = IsFieldAttackedByWhite(file, r) ? ListBlackAttackersOfFieldLegal(file, r, attackers)
                                                           : ListBlackAttackersOfFieldInclKing(file, r, attackers);
        for (uint8_t i = 0; i < n; ++i) {
            if (attackers[i] & 0x80) // behind a nearer black figure: no attack yet
                continue;
            const uint8_t a = attackers[i] & 0x3F;
            if (a != excepted && !(tied && tied->Contains(a)))
                return true;
        }
    }
    return false;
}

// Leaves the list unchanged if the pawn is fixed, if a black pawn is the first figure ahead of it
// (the white king is looked through), or if a black pawn on the mirrored file has a free way down.
void TChessboard::AddWhitePawnUnlessStopped(TSmallFieldSet& list, int file, int rank)
{
    const TAnalysisContext* c = m_pAnalysisContext;
    const uint8_t field = FieldOf(file, rank);
    if (c && c->m_SeaSnake.m_SeaSnakeFixedWhiteFields.Contains(field))
        return;
    // A black pawn straight ahead stops the pawn.
    for (int r = rank + 1; r < 7; ++r) {
        const uint8_t code = m_cFields[FieldOf(file, r)];
        if (code == 0 || code == WHITE_KING)
            continue;
        if (IsBlackPawnFigure(code))
            return;
        break;
    }
    // The file mirrored at the pawn's file from the last move's target.
    const int j = 2 * file - FileOf(m_LastMove.m_cTo);
    // With the pawn on the e-file and the last move ending on the d-file, j is 2 * 4 - 3 = 5, the
    // f-file. For an a-pawn and a move to the b-file j is -1, and this test is left out.
    if (j >= 0 && j < 8 && rank + 2 <= 6) {
        for (int d = rank + 2; d < 7; ++d) {
            const uint8_t code = m_cFields[FieldOf(j, d)];
            if (code == 0 || code == WHITE_KING)
                continue;
            if (IsBlackPawnFigure(code)) {
                bool bOpenBelow = true;
                for (int r = d - 1; r >= 0 && bOpenBelow; --r) {
                    const uint8_t g = FieldOf(j, r);
                    bOpenBelow = g == field || m_cFields[g] == 0 || m_cFields[g] == WHITE_KING;
                }
                if (bOpenBelow) {
                    bool bWhitePawnBeside = false;
                    // A white pawn attacks one rank up, so it can meet the black pawn's first step
                    // to d - 1 from rank d - 2 on a neighbouring file; the search starts there and
                    // goes down.
                    for (int side = j - 1; side <= j + 1 && !bWhitePawnBeside; side += 2)
                        for (int r = d - 2; r >= 1 && !bWhitePawnBeside; --r)
                            bWhitePawnBeside = IsOnBoard(side, r) && FieldOf(side, r) != field && IsWhitePawnAt(*this, side, r);
                    if (!bWhitePawnBeside)
                        return;
                }
            }
            break;
        }
    }
    list.Add(field);
}

// Gives 1 when the pawn is not blocked and no black pawn can take back; 0 and -1 divide the other
// cases. The target must lie one rank above the pawn, because recapturing pawns are sought on rank
// + 2.
int8_t TChessboard::RateWhitePawnCapture(int file, int rank, int targetFile, int targetRank)
{
    const int target = FieldOf(targetFile, targetRank);
    auto canRecapture = [&]() {
        return (targetFile > 0 && CanBlackPawnRecapture(*this, targetFile - 1, rank + 2, target)) ||
               (targetFile < 7 && CanBlackPawnRecapture(*this, targetFile + 1, rank + 2, target));
    };
    if (IsBlackPawnAt(*this, file, rank + 1)) {
        // A blocked pawn: its capture must not leave the file to a second white pawn behind.
        const bool bRecapture = BlackHasPawns(*this) && rank + 1 < 6 && canRecapture();
        bool bFirst = true;
        // A second white pawn behind gives -1. A white pawn able to capture on the file is
        // accepted once, if it comes from the target file and Black can take back. So e4 takes d5
        // tolerates one such pawn from the d-file when a black pawn on c6 or e6 can recapture.
        for (int j = rank; j >= 1; --j) {
            if (j < rank && IsWhitePawnAt(*this, file, j))
                return -1;
            const uint8_t p = FindWhitePawnCapturerOfField(static_cast<int8_t>(file), static_cast<int8_t>(j));
            if (p == 64)
                return -1;
            if (p < 64) {
                if (!(bRecapture && FileOf(p) == targetFile && bFirst))
                    return -1;
                bFirst = false;
            }
        }
        return 0;
    }
    // From rank 5 on, a recapturing pawn would have to stand on rank 7 or beyond, where no black
    // pawn can be.
    if (!BlackHasPawns(*this) || rank + 1 >= 6)
        return 1;
    if (!canRecapture())
        return 1;
    const TAnalysisContext* c = m_pAnalysisContext;
    // This test must come before the next one: a key black pawn gives 0 even if another white pawn
    // stands behind, which would otherwise give -1.
    for (int side = targetFile - 1; side <= targetFile + 1; side += 2)
        if (IsBlackPawnAt(*this, side, rank + 2) && c && c->m_SeaSnake.m_SeaSnakeKeyBlackPawnFields.Contains(FieldOf(side, rank + 2)))
            return 0;
    for (int r = rank - 1; r >= 1; --r)
        if (IsWhitePawnAt(*this, file, r))
            return -1;
    for (int side = targetFile - 1; side <= targetFile + 1; side += 2)
        if (IsBlackPawnAt(*this, side, rank + 2) && IsBlackPawnOnFile(*this, side, rank + 2))
            return 0;
    return -1;
}

// Plays the pawn move and then the figure's replies on copies, looking for checks to the white
// king. bOut reports any check that counts; the return value is true just for one given diagonally
// in front of the pawn's starting field. For a pawn leaving e2 those fields are d3 and f3.
bool TChessboard::CanPendulumFigureCheckAfterWhitePawnMove(int fromFile, int fromRank, int toFile, int toRank, uint8_t P,
                                                           bool& bOut, const TKingRegion* region, uint8_t pendulumField1)
{
    bOut = false;
    const uint8_t to = FieldOf(toFile, toRank);
    if (P >= 64 || to == P || !HasTrialSlot(*this))
        return false;
    TChessboard* after = CopyToNextSlot();
    TMove move{FieldOf(fromFile, fromRank), to, static_cast<uint8_t>(toRank == 7 ? FIGURE_QUEEN : 0), 0};
    if (!after->MakeWhiteMove(move))
        return false;
    const uint8_t code = after->m_cFields[P];
    const int king = after->WhiteKingField();
    // A bishop stays on its colour, so it cannot check a king on the other one and its replies
    // need not be played.
    if (code == BLACK_BISHOP && FieldColour(P) != FieldColour(king))
        return false;
    if (!(code & FIGURE_BLACK) || !HasTrialSlot(*after))
        return false;
    TMove moves[LIST_SIZE];
    const uint8_t count = after->GenerateBlackFigureMoves(P, moves);
    TSmallFieldSet checks;
    // The checks met before a reply that ends White's mate are kept.
    TestBlackReplies(*after, moves, count, [&checks](TChessboard& reply, const TMove& m) {
        if (reply.m_cWhiteKingCheck != -1 && checks.m_cCount < 23)
            checks.Add(m.m_cTo);
        return true;
    });
    for (int i = 0; i < checks.m_cCount; ++i) {
        const uint8_t g = checks.m_cFields[i];
        // A check from field 1 does not count, nor does one from a marked region field beside the
        // king.
        if (g == pendulumField1 || (region && region->m_cFieldMap[g] != 0 && KingDistance(g, king) <= 1))
            continue;
        bOut = true;
        if (m_pAnalysisContext)
            m_pAnalysisContext->m_SeaSnake.m_bSeaSnakePendulumCheckSeen = 1;
        if (RankOf(g) == fromRank + 1 && std::abs(FileOf(g) - fromFile) == 1)
            return true;
    }
    return false;
}

// Writes the admitted steps from out[0] on and returns their number, so a caller that appends must
// pass the end of its list. The buffer needs room for four promotions for a pawn on rank 6 and up
// to two moves for any other.
uint8_t TChessboard::AppendSeaSnakePawnAdvances(const TSmallFieldSet& pawns, uint8_t P, TMove* out,
                                                const TKingRegion* region, uint8_t pendulumField1)
{
    const TAnalysisContext* c = m_pAnalysisContext;
    const TFieldSet* tied = c ? &c->m_SeaSnake.m_SeaSnakeFixedFigures : nullptr;
    auto isTied = [&](uint8_t f) { return tied && tied->Contains(f); };
    const int blackKing = BlackKingField();
    int n = 0;
    for (int i = 0; i < pawns.m_cCount; ++i) {
        const uint8_t p = pawns.m_cFields[i];
        const int f = FileOf(p), r = RankOf(p);
        if (r >= 7)
            continue;
        // A weakly held field beside the black king in front of the pawn: the pawn stays.
        bool bSkip = false;
        // The pawn itself attacks both of these fields. With fewer than two white attackers, its
        // step could leave such a field uncovered and give the black king a flight.
        for (int side = f - 1; side <= f + 1 && !bSkip; side += 2) {
            if (!IsOnBoard(side, r + 1) || KingDistance(FieldOf(side, r + 1), blackKing) != 1)
                continue;
            uint8_t attackers[32];
            bSkip = ListWhiteAttackersOfFieldWithPinFlags(side, r + 1, attackers) < 2;
        }
        if (bSkip)
            continue;
        const uint8_t s = FieldOf(f, r + 1);
        if (m_cFields[s] == 0) {
            bool bDrop = false;
            if (r < 6)
                for (int side = f - 1; side <= f + 1 && !bDrop; side += 2) {
                    // For a step from e4 to e5 this pawn stands on d6 or f6 and could take. The
                    // step survives if a white pawn can capture on e5, a white pawn stands on that
                    // side file no higher than e5, and the legal black attackers of e5 are all
                    // fixed.
                    if (!IsBlackPawnAt(*this, side, r + 2))
                        continue;
                    bool bWhiteBelow = false;
                    for (int rr = r + 1; rr >= 1 && !bWhiteBelow; --rr)
                        bWhiteBelow = IsWhitePawnAt(*this, side, rr);
                    bool bAllTied = true;
                    uint8_t attackers[32];
                    const uint8_t na = ListBlackAttackersOfFieldLegal(f, r + 1, attackers);
                    for (uint8_t a = 0; a < na && bAllTied; ++a)
                        bAllTied = isTied(attackers[a] & 0x3F);
                    bDrop = !(CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r + 1)) && bWhiteBelow && bAllTied);
                }
            bool bFlag = false;
            if (!bDrop)
                bDrop = IsWhitePinnedForMove(*this, p, s) || (c && c->m_SeaSnake.m_SeaSnakeNoAdvanceFields.Contains(s)) ||
                        CanPendulumFigureCheckAfterWhitePawnMove(f, r, f, r + 1, P, bFlag, region, pendulumField1);
            if (!bDrop && c && c->m_SeaSnake.m_SeaSnakePawnRootFields.Contains(p)) {
                // The pawn's own field opened: no free black piece may then reach the step field.
                const uint8_t code = m_cFields[p];
                // Emptying the field in place opens the lines through it; the code must be written
                // back before the board is used again.
                m_cFields[p] = 0;
                uint8_t attackers[32];
                const uint8_t na = ListBlackAttackersOfFieldLegal(f, r + 1, attackers);
                for (uint8_t a = 0; a < na && !bDrop; ++a) {
                    const uint8_t at = attackers[a] & 0x3F;
                    bDrop = m_cFields[at] >= 0x84 && !isTied(at);
                }
                m_cFields[p] = code;
            }
            if (!bDrop) {
                if (r == 6) {
                    static constexpr uint8_t PROMOTIONS[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
                    for (uint8_t promotion : PROMOTIONS)
                        out[n++] = TMove{p, s, promotion, 0};
                } else {
                    out[n++] = TMove{p, s, 0, 0};
                }
                // A step that frees no pendulum check anywhere goes first.
                const int added = r == 6 ? n - 4 : n - 1;
                // With three moves stored, a step without such a check lands at index 3 and
                // changes places with index 0. For promotions n - 4 is the queen, the first of the
                // four.
                if (added > 0 && !bFlag)
                    std::swap(out[added], out[0]);
                if (r == 6)
                    continue;
            }
        }
        // The double step is tested even when the single step was refused. Counted from 0, black
        // pawns on rank 4 of a neighbouring file could take on the arrival field, and those on
        // rank 3 could take en passant.
        if (r == 1 && m_cFields[FieldOf(f, 2)] == 0 && m_cFields[FieldOf(f, 3)] == 0) {
            const uint8_t d = FieldOf(f, 3);
            bool bFlag = false;
            const bool bDrop = (c && c->m_SeaSnake.m_SeaSnakeNoAdvanceFields.Contains(d)) || IsBlackPawnAt(*this, f - 1, 4) ||
                               IsBlackPawnAt(*this, f - 1, 3) || IsBlackPawnAt(*this, f + 1, 4) ||
                               IsBlackPawnAt(*this, f + 1, 3) || IsWhitePinnedForMove(*this, p, d) ||
                               CanPendulumFigureCheckAfterWhitePawnMove(f, 1, f, 3, P, bFlag, region, pendulumField1);
            if (!bDrop)
                out[n++] = TMove{p, d, 0, 0};
        }
    }
    return static_cast<uint8_t>(n);
}

// Plays each move on a copy to value it before the sort. Without a free slot the value is 0, a
// move the board refuses is marked as dropped, and a legal move other than a pawn capture gets 0.
void TChessboard::SortSeaSnakePawnCaptures(TMove* list, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        TMove& move = list[i];
        if (!HasTrialSlot(*this)) {
            move.m_cValue = 0;
            continue;
        }
        TChessboard* after = CopyToNextSlot();
        TMove made = move;
        if (!after->MakeWhiteMove(made)) {
            move.m_cValue = MOVE_DROPPED;
            continue;
        }
        const int f = FileOf(move.m_cFrom), t = FileOf(move.m_cTo), s = RankOf(move.m_cTo);
        if (!IsWhitePawnFigure(m_cFields[move.m_cFrom]) || f == t) {
            move.m_cValue = 0;
            continue;
        }
        // A capture starts at -10, or at 0 when a black pawn can take back, and loses 5 if neither
        // the pawn's old file nor its mirrored file has a black pawn. For e takes d the mirrored
        // file is 2 * 4 - 3 = 5, the f-file. The possible values are thus -15, -10, -5 and 0.
        int value = -10;
        if (BlackHasPawns(*after) && s < 6 &&
            ((t > 0 && CanBlackPawnRecapture(*after, t - 1, s + 1, move.m_cTo)) ||
             (t < 7 && CanBlackPawnRecapture(*after, t + 1, s + 1, move.m_cTo))))
            value = 0;
        const int mirrored = 2 * f - t;
        if (!IsBlackPawnOnFile(*after, f) && (mirrored < 0 || mirrored > 7 || !IsBlackPawnOnFile(*after, mirrored)))
            value -= 5;
        move.m_cValue = static_cast<uint8_t>(static_cast<int8_t>(value));
    }
    SortMovesByValue(list, count);
}

// No capture is allowed beside the black king. A fixed or pinned white figure has just the rook
// rule left, the king needs a field Black does not attack, and any other figure may take.
bool TChessboard::MayWhiteFigureTakePendulumFigure(uint8_t P, uint8_t attacker)
{
    const int blackKing = BlackKingField();
    if (P >= 64 || KingDistance(P, blackKing) <= 1)
        return false;
    // A rook that keeps a lone black minor piece pinned may take along the pin line.
    auto rookRule = [&]() {
        if (m_cFields[attacker] != WHITE_ROOK)
            return false;
        const bool bFile = FileOf(attacker) == FileOf(blackKing), bRank = RankOf(attacker) == RankOf(blackKing);
        if (!bFile && !bRank)
            return false;
        const int sf = (FileOf(blackKing) > FileOf(attacker)) - (FileOf(blackKing) < FileOf(attacker));
        const int sr = (RankOf(blackKing) > RankOf(attacker)) - (RankOf(blackKing) < RankOf(attacker));
        int blacks = 0;
        // From a rook on e1 (4) to a king on e8 (60) the step is 8 and the walk visits 12, 20, 28,
        // 36, 44 and 52. It ends because rook and king share a file or rank. Two black figures
        // between them would mean no pin, hence the count of exactly one.
        for (int g = attacker + sf + 8 * sr; g != blackKing; g += sf + 8 * sr) {
            const uint8_t code = m_cFields[g];
            if (code & FIGURE_WHITE)
                return false;
            if (code & FIGURE_BLACK) {
                if (code & FIGURE_ROOK)
                    return false;
                ++blacks;
            }
        }
        return blacks == 1 && (bFile ? FileOf(P) == FileOf(attacker) : RankOf(P) == RankOf(attacker));
    };
    const TAnalysisContext* c = m_pAnalysisContext;
    if (c && c->m_SeaSnake.m_SeaSnakeFixedWhiteFields.Contains(attacker))
        return rookRule();
    if (attacker == WhiteKingField())
        return !IsFieldAttackedByBlack(FileOf(P), RankOf(P)) || rookRule();
    if (!IsWhitePinnedForMove(*this, attacker, P))
        return true;
    return rookRule();
}

uint8_t TChessboard::GeneratePendulumFigureCaptures(TMove* out)
{
    const TAnalysisContext* c = m_pAnalysisContext;
    if (!c)
        return 0;
    uint8_t P = PendulumFieldNow(*this);
    if (P == NO_FIELD) {
        // The figure has just left its fields: its new field is the last move's target.
        const uint8_t before = m_pPrevious ? PendulumFieldNow(*m_pPrevious) : NO_FIELD;
        // The previous board tells where the figure stood. If the last move did not start there,
        // it was not the figure that left, and there is nothing to take.
        if (before == NO_FIELD || before != m_LastMove.m_cFrom)
            return 0;
        P = m_LastMove.m_cTo;
    }
    return P < 64 ? GeneratePendulumFigureCapturesOn(*this, P, out) : 0;
}

uint8_t sea_snake::GeneratePendulumFigureCapturesOn(TChessboard& board, uint8_t P, TMove* out)
{
    // In check, a capture on P helps just if the checking figure stands there. The code 64 for a
    // double check equals no field and ends here too, while -1 for no check goes on.
    if (board.m_cWhiteKingCheck >= 0 && board.m_cWhiteKingCheck != P)
        return 0;
    uint8_t entries[32];
    const uint8_t na = board.ListWhiteAttackersWithPinFlags(FileOf(P), RankOf(P), entries);
    TSmallFieldSet allowed;
    for (uint8_t i = 0; i < na; ++i)
        if (entries[i] < 64 && board.MayWhiteFigureTakePendulumFigure(P, entries[i]))
            allowed.Add(entries[i]);
    if (allowed.m_cCount == 0)
        return 0;
    const uint8_t count = board.m_bWhiteFigureListsValid ? board.GenerateWhiteCapturesOnFieldByFigureLists(out, P)
                                                         : board.GenerateWhiteCapturesOnField(out, P);
    uint8_t kept = 0;
    // The filter works in place: kept does not run ahead of i, so no unread move is overwritten.
    // The buffer must still hold all captures generated before the filter.
    for (uint8_t i = 0; i < count; ++i)
        if (allowed.Contains(out[i].m_cFrom))
            out[kept++] = out[i];
    return kept;
}
