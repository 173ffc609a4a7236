// Small exhaustive searches for a White material gain within a few plies against every Black
// defence, counting captures and promotions by figure value; and White's safe heavy-figure moves
// that cut the black king off from a file. Moves are made on the position stack.
#include "analysis/analysis_guards.h"
#include "analysis/captures/quiet_move_checks.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The probes of the family differ in the promotion gain, the value of a pawn taken on the 7th
// rank and the condition of a White success.
enum EMaterialProbe { PROBE_RACE, PROBE_RACE_MOVES, PROBE_GAIN, PROBE_GAIN_PAWN_WEIGHTS };

// What a promotion's gain is less than its figure's value.
template <int nKind>
constexpr int PROMOTION_COST = nKind == PROBE_RACE || nKind == PROBE_GAIN_PAWN_WEIGHTS ? 3 : 1;

bool HasBlackOfficers(const TChessboard& board)
{
    return BlackOfficers(board) != 0;
}

// What Black's move costs White: the figure taken (a pawn on the 7th rank counting 3 where the
// probe weighs pawns) and a promotion's value less one.
template <int nKind>
int BlackMoveLoss(uint8_t taken, const TMove& move)
{
    int loss = 0;
    if (taken & FIGURE_WHITE) {
        constexpr bool bPawnWeights = nKind == PROBE_RACE || nKind == PROBE_GAIN_PAWN_WEIGHTS;
        loss = bPawnWeights && (taken & FIGURE_TYPE_MASK) == FIGURE_PAWN && RankOf(move.m_cTo) == 6 ? 3 : FigureValue(taken);
    }
    const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
    return promotion ? loss + FigureValue(promotion) - 1 : loss;
}

constexpr int MOST_PROMOTION_VALUE =
    std::max({FigureValue(FIGURE_QUEEN), FigureValue(FIGURE_ROOK), FigureValue(FIGURE_BISHOP), FigureValue(FIGURE_KNIGHT)});

// A bound of what one White move takes and promotes, now or (bAfterBlackMove) after any Black
// move: the dearest black figure but the king (a capture of the king is refused), or the
// dearest promotion of a black pawn on the 2nd rank, and with a white pawn on the 7th rank the
// dearest promotion. Black cannot bring a white pawn to the 7th rank.
template <int nPromotionCost, bool bAfterBlackMove>
int MostWhiteCanGainInOneMove(const TChessboard& board)
{
    // The type bits of the black figures, a rank at a time: a queen holds the rook's and the
    // bishop's bit in one byte, so it is told apart before the ranks are merged.
    static_assert(FIGURE_QUEEN == (FIGURE_ROOK | FIGURE_BISHOP) && FIGURE_BLACK == 0x80);
    static_assert(FigureValue(FIGURE_QUEEN) > FigureValue(FIGURE_ROOK) && FigureValue(FIGURE_ROOK) > FigureValue(FIGURE_BISHOP) &&
                  FigureValue(FIGURE_BISHOP) == FigureValue(FIGURE_KNIGHT) && FigureValue(FIGURE_BISHOP) > FigureValue(FIGURE_PAWN));
    uint64_t types = 0, queens = 0;
    for (int first = 0; first < 64; first += 8) {
        const uint64_t word = FieldWord(board.m_cFields, first);
        const uint64_t black = word & (((word >> 7) & EachByte(1)) * 0xFF);
        types |= black;
        queens |= black & (black >> 1);
    }
    int capture = (queens & EachByte(FIGURE_BISHOP))                    ? FigureValue(FIGURE_QUEEN)
                  : (types & EachByte(FIGURE_ROOK))                     ? FigureValue(FIGURE_ROOK)
                  : (types & EachByte(FIGURE_BISHOP | FIGURE_KNIGHT)) ? FigureValue(FIGURE_BISHOP)
                  : (types & EachByte(FIGURE_PAWN))                     ? FigureValue(FIGURE_PAWN)
                                                                        : 0;
    if constexpr (bAfterBlackMove) {
        constexpr uint64_t BLACK_TYPE = EachByte(FIGURE_BLACK | FIGURE_TYPE_MASK);
        if (BytesEqual(FieldWord(board.m_cFields, 8) & BLACK_TYPE, BLACK_PAWN) != 0)
            capture = std::max(capture, MOST_PROMOTION_VALUE);
    }
    constexpr uint64_t WHITE_TYPE = EachByte(FIGURE_WHITE | FIGURE_TYPE_MASK);
    const bool bPromotion = BytesEqual(FieldWord(board.m_cFields, 48) & WHITE_TYPE, WHITE_PAWN) != 0;
    return bPromotion ? capture + MOST_PROMOTION_VALUE - nPromotionCost : capture;
}

// Black, in check, has no reply the make-move routine takes. The Black node of a probe where
// every reply fails comes to this.
bool HasBlackNoTrialReply(TChessboard& board)
{
    if (!HasTrialSlot(board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(board, moves);
    return TestBlackReplies(board, moves, n, [](TChessboard&, const TMove&) { return false; }) == 0;
}

template <int nKind>
uint8_t ProbeMaterial(TChessboard& board, uint8_t plies, int16_t threshold, int16_t balance, TMove* out);

// A White node of a probe (odd plies left), its first moves judged one at a time: whether a
// move succeeds reads only the node and the move, and what the node's moves share is taken at
// the first that needs it.
template <int nKind>
class TWhiteProbeNode {
public:
    TWhiteProbeNode(TChessboard& board, uint8_t plies, int16_t threshold, int16_t balance)
        : m_Board(board), m_cPlies(plies), m_shThreshold(threshold), m_shBalance(balance)
    {
    }

    [[gnu::always_inline]] bool Succeeds(const TMove& listed)
    {
        TChessboard& board = m_Board;
        const uint8_t plies = m_cPlies;
        const int16_t threshold = m_shThreshold;
        const uint8_t taken = board.m_cFields[listed.m_cTo];
        const uint8_t promotion = listed.m_cPromotion & FIGURE_TYPE_MASK;
        const int gain =
            ((taken & FIGURE_BLACK) ? FigureValue(taken) : 0) + (promotion ? FigureValue(promotion) - PROMOTION_COST<nKind> : 0);
        const int total = m_shBalance + gain;
        // The same per move: a refused move and one short of the threshold fail alike.
        if (plies == 1 && total < threshold)
            return false;
        bool bBoundShort = false;
        if (plies == 3 && !taken && (board.m_cFields[listed.m_cFrom] & FIGURE_TYPE_MASK) != FIGURE_PAWN) {
            if (m_nQuietBound < 0)
                m_nQuietBound = MostWhiteCanGainInOneMove<PROMOTION_COST<nKind>, true>(board);
            bBoundShort = total + m_nQuietBound < threshold;
            if (bBoundShort && board.m_cBlackKingCheck == -1) {
                if (!m_Checks)
                    m_Checks.emplace(board);
                if (!m_Checks->GivesCheck(board, listed))
                    return false;
            }
        }
        TChessboard* after = board.CopyToNextSlot();
        TMove move = listed;
        if (!after->MakeWhiteMove(move))
            return false;
        if (bBoundShort && after->m_cBlackKingCheck == -1)
            return false;
        // A check under the short bound: no reply lets White reach the threshold on the last
        // ply, so only a Black node without any reply succeeds.
        bool bSuccess = bBoundShort && HasBlackNoTrialReply(*after);
        if (total >= threshold) {
            const int reduced = total - std::max(after->GetMaxBlackPromotionGain(), after->GetMaxValueWinnableByBlack());
            if (reduced >= threshold) {
                if constexpr (nKind == PROBE_RACE)
                    bSuccess = true;
                else if constexpr (nKind == PROBE_RACE_MOVES)
                    bSuccess = !HasBlackOfficers(*after) || reduced >= 11;
                else if constexpr (nKind == PROBE_GAIN)
                    bSuccess = !HasBlackOfficers(*after);
                else
                    bSuccess = gain > 1;
            }
        }
        if (!bSuccess && !bBoundShort && plies > 1) {
            const auto next = static_cast<int16_t>(total);
            if constexpr (nKind == PROBE_GAIN_PAWN_WEIGHTS)
                bSuccess = gain > 1 ? after->ProbeMaterialRace(static_cast<uint8_t>(plies - 1), threshold, next)
                                    : after->ProbeMaterialGainWithPawnWeights(static_cast<uint8_t>(plies - 1), threshold, next);
            else
                bSuccess = ProbeMaterial<nKind>(*after, static_cast<uint8_t>(plies - 1), threshold, next, nullptr) != 0;
        }
        return bSuccess;
    }

private:
    TChessboard& m_Board;
    const uint8_t m_cPlies;
    const int16_t m_shThreshold;
    const int16_t m_shBalance;
    // A quiet move of a figure other than a pawn leaves the black men and the white pawns as
    // they are, and so the bound of the next White move after Black's reply: taken once for all
    // of them, it ends the Black node, not in check, before it is entered. Where the bound falls
    // short, such a move counts only when it checks: with Black not in check before it, one that
    // gives none fails whether it is legal or not, and is not made.
    int m_nQuietBound = -1;
    std::optional<TQuietMoveChecks> m_Checks; // the check test's walks, once for the node
};

// With a list (the top level of the move-collecting probe) every successful White first move is
// stored and counted; otherwise the answer is 1 at the first success.
template <int nKind>
uint8_t ProbeMaterial(TChessboard& board, uint8_t plies, int16_t threshold, int16_t balance, TMove* out)
{
    if (plies == 0 || !HasTrialSlot(board))
        return 0;
    // On the last ply only a move that reaches the threshold can succeed: when no capture and
    // promotion on the board could, no move needs to be generated or made.
    if (plies == 1 && balance + MostWhiteCanGainInOneMove<PROMOTION_COST<nKind>, false>(board) < threshold)
        return 0;
    // Black's replies cost nothing or more: when the last ply fails after every one of them,
    // Black, not in check, escapes by any legal move or is stalemated, and none needs making.
    if (plies == 2 && board.m_cBlackKingCheck == -1 && balance + MostWhiteCanGainInOneMove<PROMOTION_COST<nKind>, true>(board) < threshold)
        return 0;
    TMove moves[MAX_MOVES];
    if (plies & 1) {
        uint8_t found = 0;
        const uint8_t n = GenerateWhiteTrialMoves(board, moves);
        TWhiteProbeNode<nKind> node(board, plies, threshold, balance);
        for (int i = 0; i < n; ++i) {
            if (!node.Succeeds(moves[i]))
                continue;
            if (!out)
                return 1;
            out[found++] = moves[i];
        }
        return found;
    }
    const uint8_t n = GenerateBlackTrialMoves(board, moves);
    const int made = TestBlackReplies(board, moves, n, [&](TChessboard& after, const TMove& move) {
        // The race probes read the destination alone; the gain probes count a pawn taken en passant.
        constexpr bool bEnPassantCounts = nKind == PROBE_GAIN || nKind == PROBE_GAIN_PAWN_WEIGHTS;
        const uint8_t taken = bEnPassantCounts ? WhiteFigureTakenByBlackMove(board, move) : board.m_cFields[move.m_cTo];
        const auto next = static_cast<int16_t>(balance - BlackMoveLoss<nKind>(taken, move));
        return ProbeMaterial<nKind>(after, static_cast<uint8_t>(plies - 1), threshold, next, nullptr) != 0;
    });
    return made > 0 || (made == 0 && board.m_cBlackKingCheck != -1) ? 1 : 0;
}

// The material condition under which the three-ply gain probe may settle a deficit: the
// threshold is what White still needs (4 less the balance).
bool MayProbeSettleBalance(const TChessboard& board, int balance)
{
    const uint8_t* n = board.m_cFigureCounts;
    const int officers = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (balance >= 4)
        return true;
    if (balance == 3)
        return officers == 1 || (officers == 0 && n[COUNT_BLACK_PAWNS] > 0);
    if (officers != 1)
        return false;
    if (balance >= 1)
        return true;
    if (balance >= -1)
        return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] == 1;
    return balance >= -5 && n[COUNT_BLACK_QUEENS] == 1;
}

// Appends the moves onto the field: the legal ones, or the moves toward it when there are none.
uint8_t AppendMovesOntoField(TChessboard& board, uint8_t field, TMove* list, uint8_t count)
{
    uint8_t n = board.ListLegalWhiteMovesOntoField(field, list + count);
    if (n == 0)
        n = board.GenerateWhiteMovesTowardField(FileOf(field), RankOf(field), list + count);
    return static_cast<uint8_t>(count + n);
}

// The candidates of the material-win probe: the fight for the promotion fields of 7th-rank
// pawns and the safe captures of black pieces.
uint8_t CollectMaterialWinCandidates(TChessboard& board, TMove* list)
{
    uint8_t count = 0;
    for (uint8_t pawn = 48; pawn < 56 && count < MAX_MOVES - 64; ++pawn) {
        // The fight for the field ahead serves the push, which a blocked pawn does not make.
        if (board.m_cFields[pawn] != WHITE_PAWN)
            continue;
        const uint8_t field = static_cast<uint8_t>(pawn + 8);
        uint8_t attackers[32];
        const uint8_t n = board.ListBlackAttackersOfFieldWithXRay(FileOf(field), RankOf(field), attackers);
        if (n > 1)
            continue;
        if (n == 1)
            count = AppendMovesOntoField(board, attackers[0] & 63, list, count);
        const uint8_t code = board.m_cFields[field];
        if (code & FIGURE_WHITE)
            count = static_cast<uint8_t>(count + board.GenerateWhiteFigureMoves(field, list + count));
        else if (code & FIGURE_BLACK)
            count = AppendMovesOntoField(board, field, list, count);
    }
    for (int s = 0; s < 64 && count < MAX_MOVES - 40; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (!(code & FIGURE_BLACK) || code <= BLACK_PAWN)
            continue;
        uint8_t capturers[32];
        const uint8_t n = board.ListWhiteSafeCapturersOfField(FileOf(s), RankOf(s), capturers);
        for (int i = 0; i < n; ++i) {
            const uint8_t from = capturers[i] & 63;
            if (IsWhitePawnFigure(board.m_cFields[from]) && RankOf(from) == 6) {
                for (uint8_t promotion : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
                    list[count++] = TMove{from, static_cast<uint8_t>(s), promotion, 0};
            } else {
                list[count++] = TMove{from, static_cast<uint8_t>(s), 0, 0};
            }
        }
    }
    return count;
}

uint8_t ProbeMaterialWin(TChessboard& board, uint8_t plies, TMove* out, int16_t balance)
{
    if (plies == 0 || !HasTrialSlot(board))
        return 0;
    TMove moves[MAX_MOVES];
    if (!(plies & 1)) {
        const uint8_t n = GenerateBlackTrialMoves(board, moves);
        const int made = TestBlackReplies(board, moves, n, [&](TChessboard& after, const TMove& move) {
            const uint8_t taken = board.m_cFields[move.m_cTo];
            const auto next = static_cast<int16_t>(balance - BlackMoveLoss<PROBE_GAIN>(taken, move));
            const uint8_t takenType = taken & FIGURE_TYPE_MASK;
            if ((taken & FIGURE_WHITE) && takenType != FIGURE_PAWN && takenType != FIGURE_KING &&
                (next < 4 || HasBlackOfficers(after))) {
                // White must win the figure back, or mate at once.
                const bool bSettled = plies > 2 && next > -6 && MayProbeSettleBalance(after, next) &&
                                      after.ProbeMaterialGain(3, static_cast<int16_t>(4 - next), 0);
                if (!bSettled && !after.HasWhiteMateInOne())
                    return false;
            }
            const uint8_t* c = after.m_cFigureCounts;
            const uint8_t to = move.m_cTo;
            const bool bHarmless = !taken && after.m_cWhiteKingCheck != -1 && !c[COUNT_BLACK_QUEENS] && !c[COUNT_BLACK_ROOKS] &&
                                   after.CountWhiteKingFlightFields() >= 4 && !after.CanBlackFigureCaptureSeventhRankPawn(to) &&
                                   !after.CanBlackFigureReachFreePromotionField(to);
            return bHarmless || ProbeMaterialWin(after, static_cast<uint8_t>(plies - 1), nullptr, next) != 0;
        });
        return made < 0 ? 0 : 1;
    }
    const bool bTop = out != nullptr;
    if (!bTop && board.m_shPliesLeft > 1) {
        if (balance > 3 && !HasBlackOfficers(board))
            return 1;
        if (balance > -6 && MayProbeSettleBalance(board, balance) && board.ProbeMaterialGain(3, static_cast<int16_t>(4 - balance), 0))
            return 1;
    }
    uint8_t count = 0;
    if (board.m_cWhiteKingCheck == -1) {
        if (board.HasPromotingWhitePawnMove())
            return bTop ? 0 : 1;
        if (!bTop && balance >= 4 && !HasBlackOfficers(board))
            return 1;
        if (plies == 1)
            return 0;
        count = CollectMaterialWinCandidates(board, moves);
    } else {
        bool bSeventhRankPawn = false;
        for (int s = 48; s < 56; ++s)
            bSeventhRankPawn |= IsWhitePawnFigure(board.m_cFields[s]);
        if (plies == 1 || !bSeventhRankPawn)
            return 0;
        count = board.GenerateWhiteCheckReplies(moves);
    }
    uint8_t found = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t taken = board.m_cFields[moves[i].m_cTo];
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        const uint8_t promotion = moves[i].m_cPromotion & FIGURE_TYPE_MASK;
        const int gain = ((taken & FIGURE_BLACK) ? FigureValue(taken) : 0) + (promotion ? FigureValue(promotion) - 1 : 0);
        if (!ProbeMaterialWin(*after, static_cast<uint8_t>(plies - 1), nullptr, static_cast<int16_t>(balance + gain)))
            continue;
        if (!bTop)
            return 1;
        out[found++] = moves[i];
    }
    return found;
}

} // namespace

bool TChessboard::ProbeMaterialRace(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_RACE>(*this, plies, threshold, balance, nullptr) != 0;
}

uint8_t TChessboard::CollectMaterialRaceMoves(uint8_t plies, int16_t threshold, int16_t balance, TMove* out)
{
    return ProbeMaterial<PROBE_RACE_MOVES>(*this, plies, threshold, balance, out);
}

bool TChessboard::IsMaterialRaceMove(uint8_t plies, int16_t threshold, int16_t balance, const TMove* moves, uint8_t n,
                                     const TMove& move)
{
    // ProbeMaterial's tests of the node, then its test of each listed move equal to this one.
    if (!(plies & 1) || !HasTrialSlot(*this))
        return false;
    if (plies == 1 && balance + MostWhiteCanGainInOneMove<PROMOTION_COST<PROBE_RACE_MOVES>, false>(*this) < threshold)
        return false;
    TWhiteProbeNode<PROBE_RACE_MOVES> node(*this, plies, threshold, balance);
    for (int i = 0; i < n; ++i)
        if (AreMovesEqual(moves[i], move) && node.Succeeds(moves[i]))
            return true;
    return false;
}

bool TChessboard::ProbeMaterialGain(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_GAIN>(*this, plies, threshold, balance, nullptr) != 0;
}

bool TChessboard::ProbeMaterialGainWithPawnWeights(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_GAIN_PAWN_WEIGHTS>(*this, plies, threshold, balance, nullptr) != 0;
}

bool TChessboard::DoAllBlackRepliesLoseMaterialRace(uint8_t depth)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, n, [&](TChessboard& after, const TMove& move) {
        const auto needed = static_cast<int16_t>(BlackMoveLoss<PROBE_RACE>(m_cFields[move.m_cTo], move) + 2);
        if (after.ProbeMaterialGainWithPawnWeights(depth, needed, 0))
            return true;
        // A reply that leaves its figure hanging while it checks or attacks may be won back deeper.
        return depth + 4 < after.m_shPliesLeft && after.IsLastMovedFigureHanging() &&
               (after.m_cWhiteKingCheck != -1 || after.DoesBlackFigureAttackWhiteFigure(move.m_cTo)) &&
               after.ProbeMaterialGainWithPawnWeights(static_cast<uint8_t>(depth + 2), needed, 0);
    });
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}

uint8_t TChessboard::ListSafeWhiteMajorMovesTowardBlackKing(uint8_t file, TMove* out)
{
    const int kf = m_cBlackKingFile;
    if (std::abs(kf - file) <= 1 || (!m_cFigureCounts[COUNT_WHITE_QUEENS] && !m_cFigureCounts[COUNT_WHITE_ROOKS]))
        return 0;
    uint8_t figures[64];
    int count = 0;
    if (m_bWhiteFigureListsValid) {
        if (m_cFigureCounts[COUNT_WHITE_QUEENS] && m_cWhiteQueen < 64 && m_cFields[m_cWhiteQueen] == WHITE_QUEEN)
            figures[count++] = m_cWhiteQueen;
        const int rooks = std::min<int>(2, m_cFigureCounts[COUNT_WHITE_ROOKS]);
        for (int i = 0; i < rooks; ++i)
            if (m_cWhiteRooks[i] < 64 && m_cFields[m_cWhiteRooks[i]] == WHITE_ROOK)
                figures[count++] = m_cWhiteRooks[i];
    } else {
        for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK})
            for (int s = 0; s < 64; ++s)
                if (m_cFields[s] == code)
                    figures[count++] = static_cast<uint8_t>(s);
    }
    const int low = std::min<int>(file, kf), high = std::max<int>(file, kf);
    uint8_t written = 0;
    for (int i = 0; i < count; ++i) {
        TMove moves[MAX_MOVES];
        uint8_t n = GenerateWhiteFigureMoves(figures[i], moves);
        n = RemoveIllegalWhiteMoves(moves, n);
        for (int m = 0; m < n; ++m) {
            const int f = FileOf(moves[m].m_cTo);
            if (f <= low || f >= high)
                continue;
            if (CanBlackCaptureOnFieldWithFigureLifted(f, RankOf(moves[m].m_cTo), figures[i]))
                continue;
            out[written].m_cFrom = moves[m].m_cFrom;
            out[written].m_cTo = moves[m].m_cTo;
            out[written].m_cPromotion = moves[m].m_cPromotion;
            ++written;
        }
    }
    return written;
}

uint8_t TChessboard::CollectMaterialWinMoves(uint8_t plies, TMove* out, int16_t balance)
{
    return ProbeMaterialWin(*this, plies, out, balance);
}

bool TChessboard::DoAllBlackRepliesLoseToPawnRace()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, n, [&](TChessboard& after, const TMove& move) {
        const uint8_t mover = m_cFields[move.m_cFrom];
        const uint8_t taken = m_cFields[move.m_cTo];
        const uint8_t takenType = taken & FIGURE_TYPE_MASK;
        if ((taken & FIGURE_WHITE) && takenType != FIGURE_PAWN && takenType != FIGURE_KING)
            return false;
        const uint8_t type = mover & FIGURE_TYPE_MASK;
        if (!((type == FIGURE_KING || type == FIGURE_PAWN || !after.IsLastMovedFigureHanging()) && !after.CanWhitePawnPromoteWithinPlies()))
            return true;
        // The reply must lose a pawn race: White's last move took a black pawn on a file away
        // from the black king, and a heavy figure cutting the king off lets a white pawn run.
        const uint8_t lastTo = m_LastMove.m_cTo;
        if (after.m_shPliesLeft < 3 || !m_pPrevious || lastTo >= 64 || (m_pPrevious->m_cFields[lastTo] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            return false;
        const uint8_t to = move.m_cTo;
        int pawnRank = -1;
        for (int r = RankOf(to) - 1; r >= 1; --r)
            if (after.m_cFields[FieldOf(FileOf(to), r)]) {
                // The race is run by the pawn's steps, which a blocked pawn may not make.
                pawnRank = after.m_cFields[FieldOf(FileOf(to), r)] == WHITE_PAWN ? r : -1;
                break;
            }
        if (pawnRank < 0 || std::abs(FileOf(lastTo) - after.m_cBlackKingFile) < 2)
            return false;
        TMove cuts[MAX_MOVES];
        const uint8_t cutCount = after.ListSafeWhiteMajorMovesTowardBlackKing(static_cast<uint8_t>(FileOf(lastTo)), cuts);
        bool bRefuted = false;
        for (int c = 0; c < cutCount && !bRefuted; ++c) {
            TPositionRestore restore(after);
            const uint8_t code = after.m_cFields[cuts[c].m_cFrom];
            after.LiftFigure(cuts[c].m_cFrom);
            if (after.m_cFields[cuts[c].m_cTo])
                after.LiftFigure(cuts[c].m_cTo);
            after.PlaceFigure(cuts[c].m_cTo, code);
            after.RebuildWhiteFigureLists();
            bRefuted = IsWhitePawnRunner(after, FileOf(to), pawnRank);
        }
        return bRefuted;
    });
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}
