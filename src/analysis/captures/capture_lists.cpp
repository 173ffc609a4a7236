// Captures one side can make on a field, White's short search for a material gain, the most
// valuable black figure White takes at once, the mobile figures of each side's highest kind, and
// two small scans. Trial moves go to the position stack; the probed board is not changed.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The count is both the write position and the number of entries, so the caller starts it at 0 and
// provides the room. A promoting capture gets one entry, not one for each figure it could become.
void PutCapture(TMove* out, uint8_t& count, uint8_t from, uint8_t to, bool bPromotes)
{
    out[count].m_cFrom = from;
    out[count].m_cTo = to;
    out[count].m_cPromotion = bPromotes ? FIGURE_KNIGHT : 0;
    ++count;
}

// The white king takes on the field: next to it, and Black does not cover the field with the
// king lifted.
bool CanWhiteKingTake(TChessboard& board, uint8_t field, bool bExactlyNext)
{
    const int distance = KingDistance(board.WhiteKingField(), field);
    // Without bExactlyNext distance 0, the king's own field, passes as well.
    if (bExactlyNext ? distance != 1 : distance > 1)
        return false;
    // A standing king would hide the fields behind it from a black rook or queen on the same line,
    // and such a field would wrongly look free.
    TFieldRestore lifted(board, static_cast<uint8_t>(board.WhiteKingField()), 0);
    return !board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
}

// The fields of the white figures of one code: from the lists while valid, else by scan.
int CollectWhiteFigures(const TChessboard& board, uint8_t code, uint8_t* fields)
{
    int n = 0;
    // The two ways can give a different order of fields, but each field returned holds exactly the
    // given code.
    if (board.m_bWhiteFigureListsValid) {
        const uint8_t* list = nullptr;
        int listed = 0;
        switch (code) {
        // At most two entries are read from a list, whatever the count says; for the queen the
        // single member serves as a list of one.
        case WHITE_QUEEN: list = &board.m_cWhiteQueen; listed = board.m_cFigureCounts[COUNT_WHITE_QUEENS] ? 1 : 0; break;
        case WHITE_ROOK: list = board.m_cWhiteRooks; listed = std::min<int>(2, board.m_cFigureCounts[COUNT_WHITE_ROOKS]); break;
        case WHITE_BISHOP: list = board.m_cWhiteBishops; listed = std::min<int>(2, board.m_cFigureCounts[COUNT_WHITE_BISHOPS]); break;
        default: list = board.m_cWhiteKnights; listed = std::min<int>(2, board.m_cFigureCounts[COUNT_WHITE_KNIGHTS]); break;
        }
        // An entry is taken only if it is a field and the board still shows the figure there, so a
        // stale entry drops out.
        for (int i = 0; i < listed; ++i)
            if (list[i] < 64 && board.m_cFields[list[i]] == code)
                fields[n++] = list[i];
        return n;
    }
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == code)
            fields[n++] = static_cast<uint8_t>(s);
    return n;
}

} // namespace

uint8_t TChessboard::ListWhiteCapturesOnFieldInclKing(uint8_t field, TMove* out)
{
    uint8_t count = 0;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    // With a check from elsewhere, a capture by another figure would not end it, so the king is
    // the only candidate and the result is 0 or 1 entry. A check value of 64 differs from every
    // field and lands here too.
    if (m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != field) {
        if (CanWhiteKingTake(*this, field, true))
            PutCapture(out, count, king, field, false);
        return count;
    }
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersOfFieldInclKing(FileOf(field), RankOf(field), attackers);
    for (int i = 0; i < n; ++i) {
        // Values from 64 up mark a pinned figure or one standing behind another, and neither can
        // take first.
        if (attackers[i] >= 64)
            continue;
        const uint8_t from = attackers[i];
        // The king is exempt because the pin rule concerns figures that shield it.
        if (from != king && !IsWhiteMoveAllowedByPin(from, field))
            continue;
        // Fields 56 to 63 are the last rank for a white pawn.
        PutCapture(out, count, from, field, IsWhitePawnFigure(m_cFields[from]) && field > 55);
    }
    return count;
}

uint8_t TChessboard::ListWhiteCapturesOnField(uint8_t field, TMove* out) const
{
    uint8_t count = 0;
    // Unlike the variant with the king, this one has no king capture to fall back on, so a check
    // from another field leaves nothing.
    if (m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != field)
        return 0;
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersOfFieldLegal(FileOf(field), RankOf(field), attackers);
    for (int i = 0; i < n; ++i)
        if (attackers[i] < 64 && IsWhiteMoveAllowedByPin(attackers[i], field))
            PutCapture(out, count, attackers[i], field, IsWhitePawnFigure(m_cFields[attackers[i]]) && field > 55);
    return count;
}

// Mirrors ListWhiteCapturesOnField; a black pawn promotes on fields 0 to 7.
uint8_t TChessboard::ListBlackCapturesOnField(uint8_t field, TMove* out) const
{
    uint8_t count = 0;
    if (m_cBlackKingCheck != -1 && m_cBlackKingCheck != field)
        return 0;
    uint8_t attackers[32];
    const uint8_t n = ListBlackAttackersOfFieldLegal(FileOf(field), RankOf(field), attackers);
    for (int i = 0; i < n; ++i)
        if (attackers[i] < 64 && IsBlackMoveAllowedByPin(attackers[i], field))
            PutCapture(out, count, attackers[i], field, IsBlackPawnFigure(m_cFields[attackers[i]]) && field < 8);
    return count;
}

// The balance is White's gain so far and the threshold what it has to reach. White needs one move
// that succeeds, while Black's replies must all fail to prevent it.
bool TChessboard::SearchWhiteMaterialGain(uint8_t plies, int16_t threshold, int16_t balance)
{
    if (plies == 0 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    // The parity of the remaining plies tells who moves: 3 means White, Black, White. Each level
    // passes plies - 1, so the sides alternate down to the last white move.
    if (plies & 1) {
        return AnyWhiteTrialMove(*this, [&](TChessboard& after, const TMove& move, uint8_t taken) {
            const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
            const int16_t gain = static_cast<int16_t>(((taken & FIGURE_BLACK) ? FigureValue(taken) : 0) +
                                                      (promotion ? FigureValue(promotion) - 2 : 0));
            const int16_t total = static_cast<int16_t>(balance + gain);
            // Reaching the threshold is not enough, since Black's best promotion or capture
            // afterwards is subtracted. With threshold 3, a total of 5 survives a counter of 2 but
            // not one of 3.
            if (total >= threshold) {
                const int counter = std::max(after.GetMaxBlackPromotionGain(), after.GetMaxValueWinnableByBlack());
                bool (*test)(TChessboard*) = m_pAnalysisContext->m_Analysis.m_pfnMaterialSearchNodeTest;
                // A null test pointer counts as passed.
                if (total - counter >= threshold && (!test || test(&after)))
                    return true;
            }
            // A move that wins nothing yet, or whose gain does not hold, may still work deeper.
            // With one ply left there is no reply to search and the move fails.
            return plies > 1 && after.SearchWhiteMaterialGain(static_cast<uint8_t>(plies - 1), threshold, total);
        });
    }
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    const int made = TestBlackReplies(*this, moves, n, [&](TChessboard& after, const TMove& move) {
        const uint8_t to = move.m_cTo;
        // En passant takes the pawn beside the destination: a pawn lost all the same.
        const uint8_t taken = WhiteFigureTakenByBlackMove(*this, move);
        int loss = 0;
        // A white pawn lost on fields 48 to 55, one step from promotion, costs 2 instead of its
        // plain figure value.
        if (taken)
            loss = IsWhitePawnFigure(taken) && to >= 48 && to < 56 ? 2 : FigureValue(taken);
        const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
        if (promotion)
            loss += FigureValue(promotion) - 1;
        // Black's winnings lower the balance, so White must make them up on its next move to reach
        // the same threshold.
        return after.SearchWhiteMaterialGain(static_cast<uint8_t>(plies - 1), threshold, static_cast<int16_t>(balance - loss));
    });
    // With no legal reply the line succeeds only if the black king is in check, which is mate;
    // stalemate does not count.
    return made > 0 || (made == 0 && m_cBlackKingCheck != -1);
}

uint8_t TChessboard::GetMaxValueWinnableByWhite()
{
    const int check = m_cWhiteKingCheck;
    uint8_t best = 0;
    uint8_t white;
    // The full scan also serves when Black is to move. Only White to move and in check takes the
    // narrower path below.
    if (!IsWhiteToMove() || check == -1) {
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = m_cFields[s];
            // A figure worth no more than the best so far cannot change the result, so the dearer
            // attack tests are skipped.
            if (!(code & FIGURE_BLACK) || code <= BLACK_PAWN || FigureValue(code) <= best)
                continue;
            // Without a check, or for the checking figure itself, the king or another attacker may
            // take. For any other figure only the king can, and it must stand exactly one step
            // away.
            const bool bTaken = check == -1 || check == s
                                    ? CanWhiteKingTake(*this, static_cast<uint8_t>(s), false) || FindWhiteAttackerOfField(FileOf(s), RankOf(s), &white)
                                    : CanWhiteKingTake(*this, static_cast<uint8_t>(s), true);
            if (bTaken)
                best = FigureValue(code);
        }
        return best;
    }
    {
        // One lift serves the whole neighbour loop. The block ends it before the checker is
        // examined, because the attack lookup there needs the king back on its field.
        TFieldRestore lifted(*this, static_cast<uint8_t>(WhiteKingField()), 0);
        for (const uint8_t neighbour : KING_NEIGHBOURS[WhiteKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if ((code & FIGURE_BLACK) && code != BLACK_KING && FigureValue(code) > best && !IsFieldAttackedByBlack(f, r))
                best = FigureValue(code);
        }
    }
    // The value 64 must be ruled out before m_cFields is indexed with it. If the king already wins
    // at least as much, taking the checker adds nothing.
    if (check == 64 || best >= FigureValue(m_cFields[check]))
        return best;
    const uint8_t checker = static_cast<uint8_t>(check);
    if (CanWhiteKingTake(*this, checker, false) || FindWhiteAttackerOfField(FileOf(checker), RankOf(checker), &white))
        return FigureValue(m_cFields[checker]);
    return best;
}

void TChessboard::ListMobileBlackFiguresOfTopKind(TFieldSet* out)
{
    out->Clear();
    static constexpr uint8_t KINDS[4] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT};
    static constexpr int COUNTS[4] = {COUNT_BLACK_QUEENS, COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS};
    // Bishops and knights share the last rank of kinds: no return stands between them, so a mobile
    // bishop and a mobile knight are both listed.
    for (int k = 0; k < 4; ++k) {
        // Queens, then rooks, decide alone when one of them is mobile.
        if (k >= 1 && k <= 2 && out->m_cCount)
            return;
        if (!m_cFigureCounts[COUNTS[k]])
            continue;
        for (int s = 0; s < 64; ++s) {
            if (m_cFields[s] != KINDS[k])
                continue;
            const int8_t f = static_cast<int8_t>(FileOf(s)), r = static_cast<int8_t>(RankOf(s));
            // These are scratch outputs of the mobility tests, fresh for each figure; only the
            // returned bool decides here.
            TSmallFieldSet visited, escape;
            uint8_t counter = 0;
            bool bHeld = false;
            switch (KINDS[k]) {
            case BLACK_QUEEN: bHeld = TestBlackQueenMobility(f, r, visited, escape); break;
            case BLACK_ROOK: bHeld = TestBlackRookMobility(f, r, counter, escape); break;
            case BLACK_BISHOP: bHeld = TestBlackBishopMobility(f, r, counter, escape, 1); break;
            default: bHeld = AreKnightJumpFieldsHeldByBlackFigures(f, r); break;
            }
            // The tests answer whether the figure is held, so true keeps it off the list.
            if (!bHeld)
                out->Add(static_cast<uint8_t>(s));
        }
    }
}

void TChessboard::ListMobileWhiteFiguresOfTopKind(TFieldSet* out)
{
    // The set must start empty, since its count decides below whether a lower kind is still looked
    // at.
    out->Clear();
    static constexpr uint8_t KINDS[4] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT};
    for (int k = 0; k < 4; ++k) {
        if (k >= 1 && k <= 2 && out->m_cCount)
            return;
        uint8_t fields[64];
        // No separate count test is needed: a kind without figures gives n = 0 and the next kind
        // follows.
        const int n = CollectWhiteFigures(*this, KINDS[k], fields);
        for (int i = 0; i < n; ++i) {
            bool bHeld = false;
            switch (KINDS[k]) {
            case WHITE_QUEEN: bHeld = AreAllLinesFromFieldClosed(fields[i]); break;
            case WHITE_ROOK: bHeld = IsWhiteRookTrapped(fields[i]); break;
            case WHITE_BISHOP: bHeld = IsWhiteBishopTrapped(fields[i]); break;
            default: bHeld = IsWhiteKnightTrapped(fields[i]); break;
            }
            if (!bHeld)
                out->Add(fields[i]);
        }
    }
}

uint8_t TChessboard::ListBlackKnightCheckingMoves(int file, int rank, TMove* out) const
{
    // A jump changes file plus rank distance by an odd amount, and a checking field is 3 away from
    // the king. The start is therefore an even distance away, at most 3 + 3 = 6.
    const int distance = std::abs(file - m_cWhiteKingFile) + std::abs(rank - m_cWhiteKingRank);
    if ((distance & 1) || distance > 6)
        return 0;
    static constexpr int8_t JUMPS[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    uint8_t count = 0;
    for (const auto& jump : JUMPS) {
        const int f = file + jump[0], r = rank + jump[1];
        // A black figure closes the landing field, while a white one may be taken.
        if (f < 0 || f > 7 || r < 0 || r > 7 || (m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
            continue;
        // A product of 2 means distances 1 and 2, which is a knight's jump from the king. Neither
        // pins nor the safety of the landing field are tested.
        if (std::abs(f - m_cWhiteKingFile) * std::abs(r - m_cWhiteKingRank) != 2)
            continue;
        out[count].m_cFrom = FieldOf(file, rank);
        out[count].m_cTo = FieldOf(f, r);
        out[count].m_cPromotion = 0;
        ++count;
    }
    return count;
}

uint8_t TChessboard::FindWhiteDiagonalMoverInDirection(int file, int rank, int fileStep, int rankStep) const
{
    // A zero step would stay on the same field, and on an empty one the loop would not end.
    if (fileStep == 0 && rankStep == 0)
        return NO_FIELD;
    for (int f = file + fileStep, r = rank + rankStep; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += fileStep, r += rankStep) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        // Both bits of the mask must be set, hence the comparison with the mask instead of a test
        // for non-zero. The first figure met decides, whether it fits or not.
        if (code)
            return (code & 0x44) == 0x44 ? FieldOf(f, r) : NO_FIELD;
    }
    return NO_FIELD;
}
