// The threat and special-figure flags of a White candidate move: is the moved figure exposed, and
// if so, is it a sacrifice that the black king's surroundings make worth trying?
#include "analysis/analysis_guards.h"
#include "analysis/figures/reply_analysis_record.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rates a White candidate move by whether it exposes material and whether the loss may pass as a
// sacrifice, and writes both answers into the reply record. The board after the move supplies the
// first rating; the distance between the target field and the black king then chooses which tests
// may change it. Close to the king, two probes play Black's moves onto the threatened field on
// trial boards, and one of them also plays White's answers. The small helpers above them count
// material and mobile pieces and judge whether a recapturing figure survives.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

int Material(const TChessboard& board, int colour)
{
    // The colour is added to the White index, 0 for White and 1 for Black, so each black count
    // must directly follow its White one. A full army gives (2 + 2) * 3 + 2 * 5 + 9 + 8 = 39.
    const uint8_t* n = board.m_cFigureCounts;
    return (n[COUNT_WHITE_BISHOPS + colour] + n[COUNT_WHITE_KNIGHTS + colour]) * 3 + n[COUNT_WHITE_ROOKS + colour] * 5 +
           n[COUNT_WHITE_QUEENS + colour] * 9 + n[COUNT_WHITE_PAWNS + colour];
}

int WhitePieces(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

bool IsBlackPiece(uint8_t code)
{
    // The blocked bit is removed first, so a blocked pawn compares equal to a plain one and drops
    // out.
    const uint8_t plain = code & static_cast<uint8_t>(~FIGURE_BLOCKED);
    return (plain & FIGURE_BLACK) && plain > BLACK_PAWN;
}

bool IsAttackedByWhite(const TChessboard& board, int field) { return board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)); }

int CountBlackPiecesNearKing(const TChessboard& board, int radius)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    int count = 0;
    // The window is cut at the board's edge: for a king on g8 and radius 3 it covers files 3 to 7
    // and ranks 4 to 7.
    for (int r = std::max(kr - radius, 0); r <= std::min(kr + radius, 7); ++r)
        for (int f = std::max(kf - radius, 0); f <= std::min(kf + radius, 7); ++f)
            count += IsBlackPiece(board.m_cFields[FieldOf(f, r)]);
    return count;
}

// Every black code above the plain pawn counts here, a blocked pawn's too: it may still take.
int CountMobileBlackPieces(TChessboard& board, int stopAt)
{
    // Counting ends at stopAt because the callers need no exact number: 2 is enough to tell more
    // than one, 1 to tell whether there is any.
    int count = 0;
    for (int s = 0; s < 64 && count < stopAt; ++s)
        if (board.m_cFields[s] > BLACK_PAWN && board.IsBlackFigureOnFieldMobile(FileOf(s), RankOf(s)))
            ++count;
    return count;
}

// The White figure that just took on the field is safe there (the board after its move).
bool IsRecapturerSafe(TChessboard& board, int field)
{
    const int king = board.BlackKingField();
    const int checker = board.m_cBlackKingCheck;
    // Without a check, or with the check given by the recapturer itself, Black may take it with
    // any figure. The king is tested by distance and White cover, the others by the attack test
    // that leaves him out.
    if (checker == -1 || checker == field) {
        if (KingDistance(field, king) <= 1 && !IsAttackedByWhite(board, field))
            return false;
        return !board.IsFieldAttackedByBlackExceptKing(FileOf(field), RankOf(field));
    }
    // Another figure gives check, so only the king could take here. He is lifted to let White
    // cover pass through his field.
    if (KingDistance(field, king) > 1)
        return true;
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    return IsAttackedByWhite(board, field);
}

// A black pawn beside and above the field that may take on it without exposing its king.
enum class TPawnPick { NONE, FOUND, END };
TPawnPick PickCapturingPawn(const TChessboard& after, int target, int& pawn)
{
    // Black pawns capture downwards, so they stand one rank above the target: for e4 they are on
    // d5 or f5. The lower file is tried first, and a pawn that its pin forbids to take does not
    // stop the other side from being tried.
    const int f = FileOf(target), r = RankOf(target) + 1;
    for (int side : {-1, 1}) {
        if (!IsOnBoard(f + side, r))
            continue;
        const int p = FieldOf(f + side, r);
        if ((after.m_cFields[p] & static_cast<uint8_t>(~FIGURE_BLOCKED)) != BLACK_PAWN)
            continue;
        if (after.IsBlackMoveAllowedByPin(static_cast<uint8_t>(p), static_cast<uint8_t>(target))) {
            pawn = p;
            return TPawnPick::FOUND;
        }
        if (side == 1)
            return TPawnPick::END;
    }
    return TPawnPick::NONE;
}

} // namespace

void TChessboard::SetCandidateThreatFlags(TReplyAnalysis& out, const TReplyAnalysis& candidate, TChessboard* after)
{
    // Without a board or a context, the record keeps whatever flags it had.
    if (!after || !m_pAnalysisContext)
        return;
    const int T = candidate.m_Move.m_cTo & 63;
    TChessboard* recordBoard = candidate.m_pBoardAfter ? candidate.m_pBoardAfter : after;
    const bool bPassed = candidate.m_cPassedFlag != 0;
    out.m_bSacrifice = false;

    const uint8_t s = after->RateLastWhiteMoveThreat(false);
    out.m_bLosesMaterial = s > 1;
    // The threatened field may differ from the moved figure's field, so c takes it from the
    // analysis if one is recorded there and stays at T otherwise.
    int c = T;
    if (s > 1 && m_pAnalysisContext->m_Analysis.m_cThreatenedWhiteFigureField != NO_FIELD)
        c = m_pAnalysisContext->m_Analysis.m_cThreatenedWhiteFigureField & 63;
    const int king = BlackKingField();
    const int d = KingDistance(T, king);
    const uint8_t* n = m_cFigureCounts;
    // Marking a sacrifice this way also withdraws the loss. Some cases further down set the
    // sacrifice flag alone and leave the loss as rated.
    auto sacrifice = [&out]() {
        out.m_bLosesMaterial = false;
        out.m_bSacrifice = true;
    };

    // Far from the king the tests run whatever the rating said, so a move with no rated loss can
    // still become a sacrifice here.
    if (d > 4) {
        uint8_t attackers[64];
        const uint8_t count = after->ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(T), RankOf(T), attackers);
        if (count == 1) {
            const int L = attackers[0] & 63;
            // The lone attacker's field must come under White attack through this move; if it was
            // attacked before, neither of the two tests below applies.
            const bool bNewlyAttacked = !IsAttackedByWhite(*this, L) && IsAttackedByWhite(*after, L);
            const bool bBlackPieces = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] > 0;
            // Both sides need at least 20 of the 39 points of a full army, counted before the
            // move, and the count of black pieces within three fields of their king must be
            // exactly 1.
            if (KingDistance(L, king) <= 3 && bNewlyAttacked && Material(*this, 0) >= 20 && Material(*this, 1) >= 20 &&
                bBlackPieces && CountBlackPiecesNearKing(*this, 3) == 1)
                out.m_bSacrifice = true;
            if (!out.m_bSacrifice && bNewlyAttacked) {
                const uint8_t r = after->TestBlackCaptureAgainstMateInOne(static_cast<uint8_t>(T), static_cast<uint8_t>(L));
                if (r == 2)
                    out.m_bLosesMaterial = false;
                else if (r == 1)
                    out.m_bSacrifice = true;
            }
        } else if (count >= 2 && (candidate.m_Move.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN) {
            // For a new queen attacked more than once, the list must hold exactly one direct
            // attacker. The test of direct == 1 comes first because field is still -1 when there
            // is none.
            int direct = 0, field = -1;
            for (int i = 0; i < count; ++i)
                if (attackers[i] < 64) {
                    ++direct;
                    field = attackers[i];
                }
            auto manhattan = [king](int a) { return std::abs(FileOf(a) - FileOf(king)) + std::abs(RankOf(a) - RankOf(king)); };
            // The attacker has to stand nearer to the king than the queen, measured in files plus
            // ranks, and must not be the king himself.
            if (direct == 1 && after->m_cFields[field] != BLACK_KING && manhattan(field) < manhattan(T))
                out.m_bSacrifice = true;
        }
        return;
    }
    if (s <= 1)
        return;

    if (d <= 2) {
        // This close to the king a move qualifies only as a capture, which is read from the board
        // before the move.
        if (!(m_cFields[T] & FIGURE_BLACK))
            return;
        // A moving queen may be the figure that is lost, so White then needs two of them to have
        // one left.
        const bool bQueenMoves = m_cFields[candidate.m_Move.m_cFrom & 63] == WHITE_QUEEN;
        // The probe of Black's moves onto the threatened field, for a capture next to the king.
        auto probe = [&]() {
            if (bPassed || KingDistance(T, king) != 1)
                return;
            // The board before the last move shows whether that move was a capture: its target
            // field must have been occupied.
            const TChessboard* previous = recordBoard->m_pPrevious;
            if (!previous || previous->m_cFields[recordBoard->m_LastMove.m_cTo & 63] == 0)
                return;
            if (recordBoard->CountWhitePiecesControllingBlackKingZone() >= 5 &&
                recordBoard->DoAllBlackMovesOntoFieldAllowMate(static_cast<uint8_t>(c)))
                sacrifice();
        };
        if (n[COUNT_WHITE_QUEENS] >= (bQueenMoves ? 2 : 1) && WhitePieces(*this) >= 4) {
            bool bAttacked = false;
            // Fields held by Black are skipped; one other field beside the king under White attack
            // is enough to go straight to the probe.
            for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
                if (m_cFields[neighbour] & FIGURE_BLACK)
                    continue;
                if (IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour))) {
                    bAttacked = true;
                    break;
                }
            }
            if (bAttacked) {
                probe();
            } else {
                bool bPawnBand = false;
                // This applies to a capture on rank 1, with a black pawn on rank 2 of a
                // neighbouring file. If the band tests fail, the probe still gets its turn.
                if (RankOf(T) == 1 && !TestBandBelowBlackPawn(FileOf(T), 1))
                    for (int side : {-1, 1}) {
                        const int f = FileOf(T) + side;
                        if (IsOnBoard(f, 2) && IsBlackPawnFigure(m_cFields[FieldOf(f, 2)]) &&
                            TestBandBelowBlackPawn(f, 2)) {
                            bPawnBand = true;
                            break;
                        }
                    }
                if (bPawnBand)
                    sacrifice();
                else
                    probe();
            }
        }
        // If one of the cases above already accepted the sacrifice, the loss flag is gone and this
        // search over Black's moves and White's answers is spared.
        if (out.m_bLosesMaterial && recordBoard->CanWhiteAnswerEveryBlackMoveOntoField(static_cast<uint8_t>(c)))
            sacrifice();
        return;
    }

    // Three or four fields away: a black king on the 8th rank and a White rook or queen ready to
    // reach the 7th rank through the file a pawn capture on T opens.
    if (m_cBlackKingRank != 7 || RankOf(T) >= 6 || n[COUNT_WHITE_ROOKS] == 0 || WhitePieces(*this) < 3 ||
        after->m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return;
    int pawn = -1;
    if (PickCapturingPawn(*after, T, pawn) != TPawnPick::FOUND)
        return;
    const int pf = FileOf(pawn);
    // Looks down the capturing pawn's file for the first figure below it, on the board before the
    // move. With T on e4 and the pawn on d5, the search runs from d4 to d1 and may find a rook on
    // d1.
    int heavy = -1;
    for (int r = RankOf(pawn) - 1; r >= 0; --r)
        if (m_cFields[FieldOf(pf, r)]) {
            heavy = FieldOf(pf, r);
            break;
        }
    // On the king's own file the plan along the 7th rank does not apply.
    if (heavy < 0 || (m_cFields[heavy] != WHITE_ROOK && m_cFields[heavy] != WHITE_QUEEN) || pf == m_cBlackKingFile)
        return;
    // Rank 6 must be empty from the pawn's file to the king's, both included: with the king on g8
    // and the pawn on the d-file these are d7, e7, f7 and g7.
    for (int f = std::min<int>(pf, m_cBlackKingFile); f <= std::max<int>(pf, m_cBlackKingFile); ++f)
        if (after->m_cFields[FieldOf(f, 6)])
            return;
    if (after->IsFieldAttackedByBlack(pf, 6))
        return;
    uint8_t taker[2];
    if (after->FindBlackAttackerOfFieldInclKing(FileOf(T), RankOf(T), taker))
        sacrifice();
}

bool TChessboard::DoAllBlackMovesOntoFieldAllowMate(uint8_t field)
{
    // Both probes need a valid field and a free trial slot, since Black's moves are played on
    // copies.
    if (field >= 64 || !HasTrialSlot(*this))
        return false;
    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = GenerateBlackMovesOntoField(field, moves);
    return TestBlackReplies(*this, moves, count, [](TChessboard& next, const TMove&) {
               return next.SearchWhiteMateWithBlackPassing();
           }) >= 0;
}

bool TChessboard::CanWhiteAnswerEveryBlackMoveOntoField(uint8_t field)
{
    if (field >= 64 || !HasTrialSlot(*this) || m_shPliesLeft < 2)
        return false;
    const uint8_t* n = m_cFigureCounts;
    // A field on the 8th rank adds one to both material thresholds below.
    const int r8 = RankOf(field) == 7 ? 1 : 0;
    // The thresholds read the field's code as it stands, the blocked bit included.
    const uint8_t code = m_cFields[field];
    // The figure on the field is about to be taken, so it is deducted. Queen, two rooks, bishop
    // and knight with the bishop on the field give 5 - 1 = 4, which is just enough.
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + r8 -
            (code >= WHITE_BISHOP ? 1 : 0) < 4)
        return false;
    // A rook or queen must remain after the loss. A single rook standing on the field gives 1 - 1
    // = 0 and fails, unless the field is on the 8th rank.
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + r8 - (code >= WHITE_ROOK ? 1 : 0) == 0)
        return false;
    if (CountMobileBlackPieces(*this, 2) > 1)
        return false;

    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = GenerateBlackMovesOntoField(field, moves);
    return TestBlackReplies(*this, moves, count, [field](TChessboard& afterBlack, const TMove&) {
               TMove answers[PROBE_LIST_SIZE];
               const uint8_t answerCount = afterBlack.GenerateLegalWhiteMovesToField(field, answers);
               // One good answer settles the reply. It needs a rook or queen and at least four
               // pieces left, a recapturer that cannot be taken, three or more White figures
               // attacking the king's zone, and no mobile black piece.
               for (int j = 0; j < answerCount; ++j) {
                   TChessboard* afterWhite = afterBlack.CopyToNextSlot();
                   TMove answer = answers[j];
                   if (!afterWhite->MakeWhiteMove(answer))
                       continue;
                   const uint8_t* m = afterWhite->m_cFigureCounts;
                   if (m[COUNT_WHITE_QUEENS] + m[COUNT_WHITE_ROOKS] == 0 || WhitePieces(*afterWhite) < 4)
                       continue;
                   if (!IsRecapturerSafe(*afterWhite, field) || afterWhite->CountWhiteFiguresAttackingBlackKingZone() <= 2)
                       continue;
                   if (CountMobileBlackPieces(*afterWhite, 1) == 0)
                       return true;
               }
               return false;
           }) >= 0;
}
