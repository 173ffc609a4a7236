// The reply filter: makes each Black reply on the position stack, drops the illegal ones, tests
// for repetitions, scores the legal replies, orders them and may settle the node.
#include "filters/filter_defences.h"

#include "board/analysis_context.h"
#include "board/castling_rule.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/plain_black_king_steps.h"
#include "board/pin_rule.h"
#include "board/reversible_plies.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "board/text.h"
#include "filters/black_king_scores.h"
#include "filters/checking_replies.h"
#include "filters/defence_scoring.h"
#include "filters/filter_call.h"
#include "filters/reply_sort.h"
#include "global_register/global_register.h"
#include "heuristics/cut_off_test.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "problems/repetition.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int SETTLE_REPETITION = -3;

bool IsWhiteNonKing(uint8_t code) { return (code & FIGURE_WHITE) && (code & FIGURE_TYPE_MASK) != FIGURE_KING; }

// The level-search copies record a reply that refutes the node's White move as an answer of
// the problem (selection bit clear) and report it, when the line is judged without special
// heuristics (pass 2, or none active at the node).
void ReportLevelSearchRefutation(const TChessboard& node, const TMove& reply)
{
    if (node.m_cPass != 2 && node.m_nSpecialHeuristics != 0)
        return;
    TChessProblem& problem = *node.m_pProblem;
    {
        // Several workers of one problem filter at once.
        CCriticalSectionGuard guard(problem.Solving().m_csProblem);
        problem.SelectAnswerMove(reply, false);
    }
    if (TAnswerFoundCallback callback = problem.m_pfnAnswerFound) {
        char text[32];
        Move2String(reply, text, node.m_cFields[reply.m_cFrom], node.m_cFields[reply.m_cTo] != 0);
        callback(reply, text, problem.GetNumber(), &problem.GetDescription());
    }
}

// ---- Set-up helpers ----

// The pawn lifted: bWhiteChecked, a Black line figure behind it checks the White king once it
// moves (the node, Black to move, keeps no check of White).
bool IsSafeBlackPromotion(TChessboard& node, int pawn, int target, bool bWhiteChecked)
{
    return !CanWhiteTakeOnField(node, target, bWhiteChecked) && !IsBlackFigureHeldByPin(node, pawn, target);
}

// A 2nd-rank pawn with a safe promotion, then the 3rd-rank pawns that get through in two moves;
// asked only where Black has pawns (the set-up answers the other nodes itself).
uint8_t FindPromotionCandidate(TChessboard& node)
{
    uint8_t* fields = node.m_cFields;
    const int check = node.m_cBlackKingCheck;
    for (int pawn = 8; pawn < 16; ++pawn) {
        const uint8_t code = fields[pawn];
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const int file = FileOf(pawn);
        fields[pawn] = 0;
        const int king = node.WhiteKingField();
        const bool bWhiteChecked = node.IsFieldAttackedByBlack(FileOf(king), RankOf(king));
        bool bQualifies = false;
        if (check == -1) {
            if (!(code & FIGURE_BLOCKED) && fields[pawn - 8] == 0)
                bQualifies = IsSafeBlackPromotion(node, pawn, pawn - 8, bWhiteChecked);
            if (!bQualifies && file > 0 && IsWhiteNonKing(fields[pawn - 9]))
                bQualifies = IsSafeBlackPromotion(node, pawn, pawn - 9, bWhiteChecked);
            if (!bQualifies && file < 7 && IsWhiteNonKing(fields[pawn - 7]))
                bQualifies = IsSafeBlackPromotion(node, pawn, pawn - 7, bWhiteChecked);
        } else if (check < 64 && RankOf(check) == 0 && std::abs(FileOf(check) - file) == 1) {
            bQualifies = IsSafeBlackPromotion(node, pawn, check, bWhiteChecked);
        }
        fields[pawn] = code;
        if (bQualifies)
            return static_cast<uint8_t>(pawn);
    }
    if (check != -1)
        return node.FindPromotableBlackPawn();
    if (node.m_shPliesLeft <= 1)
        return NO_FIELD;

    const int whiteKing = node.WhiteKingField();
    for (int pawn = 16; pawn < 24; ++pawn) {
        const uint8_t code = fields[pawn];
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const int file = FileOf(pawn);
        if (RankOf(whiteKing) == 0 && std::abs(FileOf(whiteKing) - file) == 1) {
            fields[pawn] = 0;
            uint8_t attacker;
            const bool bQualifies = !(code & FIGURE_BLOCKED) && node.IsFieldAttackedByBlack(file, 1) &&
                                    node.IsFieldAttackedByBlack(file, 0) && !IsBlackFigureHeldByPin(node, pawn, pawn - 8) &&
                                    !node.FindWhiteAttackerOfFieldWithPinFlag(file, 1, &attacker) &&
                                    !node.FindWhiteAttackerOfFieldWithPinFlag(file, 0, &attacker);
            fields[pawn] = code;
            if (bQualifies)
                return static_cast<uint8_t>(pawn);
            continue;
        }
        // The two-step routes: a capture onto the 2nd rank, or two steps straight.
        int steps[3];
        int routes = 0;
        for (int side : {-1, 1}) {
            const int t = pawn - 8 + side;
            if (file + side >= 0 && file + side <= 7 && IsWhiteNonKing(fields[t]) && fields[t - 8] == 0)
                steps[routes++] = t;
        }
        if (!(code & FIGURE_BLOCKED) && fields[pawn - 8] == 0 && fields[pawn - 16] == 0)
            steps[routes++] = pawn - 8;
        for (int r = 0; r < routes; ++r) {
            const int step = steps[r];
            if (node.IsFieldAttackedByWhite(FileOf(step), RankOf(step)))
                continue;
            TChessboard* after = node.CopyToNextSlot();
            TMove move{static_cast<uint8_t>(pawn), static_cast<uint8_t>(step), 0, 0};
            if (after->MakeBlackMove<false>(move) <= 0)
                continue;
            const int promotion = step - 8;
            if (!after->IsFieldAttackedByWhite(FileOf(promotion), RankOf(promotion)) &&
                !after->CanWhiteFigureReachFieldInTwoMoves(FileOf(promotion), RankOf(promotion)) && !after->CanWhiteGiveCheck())
                return static_cast<uint8_t>(pawn);
        }
    }
    return NO_FIELD;
}

// Black's single queen, rook, bishop or knight: 0 safe, 1 attacked but held, 2 hanging.
void StudyLoneBlackPiece(TChessboard& node, TFilterDefencesFrame& frame)
{
    int piece = -1;
    for (int f = 0; f < 64 && piece < 0; ++f)
        if ((node.m_cFields[f] & FIGURE_BLACK) && IsOfficerType(node.m_cFields[f] & FIGURE_TYPE_MASK))
            piece = f;
    if (piece < 0)
        return;
    const int file = FileOf(piece), rank = RankOf(piece);
    uint8_t attacker;
    bool bAttacked = node.FindWhiteAttackerOfField(file, rank, &attacker);
    const bool bDefended = node.FindBlackAttackerOfField(file, rank, &attacker);
    const bool bBlackKingNext = KingDistance(node.BlackKingField(), piece) == 1;
    if (!bAttacked && KingDistance(node.WhiteKingField(), piece) == 1 && !bDefended && !bBlackKingNext)
        bAttacked = true;
    frame.m_cLoneBlackPieceField = static_cast<uint8_t>(piece);
    if (!bAttacked)
        frame.m_cLoneBlackPieceState = 0;
    else if (bDefended)
        frame.m_cLoneBlackPieceState = 1;
    else if (!bBlackKingNext)
        frame.m_cLoneBlackPieceState = 2;
    else {
        uint8_t list[32];
        frame.m_cLoneBlackPieceState = node.ListWhiteAttackersOfFieldInclKingWithXRay(file, rank, list) > 1 ? 2 : 1;
    }
}

// A white pawn of the 7th rank can promote without Black winning the new figure: the board's
// own 7th-rank test, so that the filter judges a promotion as the other tests do (with Black in
// check from elsewhere only its king may take, where White's cover holds once it has left).
bool HasWhitePromotionThreat(TChessboard& node)
{
    // Most nodes have no pawn on the 7th rank: one word says so.
    if (WhitePawnBytes(FieldWord(node.m_cFields, 48)) == 0)
        return false;
    return node.CanSeventhRankPawnPromoteSafely();
}

// The black first moves that win White's single piece, when Black can hope to.
void StudyLoneWhitePiece(TChessboard& node, TFilterDefencesFrame& frame)
{
    int piece = -1;
    for (int f = 0; f < 64 && piece < 0; ++f)
        if ((node.m_cFields[f] & FIGURE_WHITE) && IsOfficerType(node.m_cFields[f] & FIGURE_TYPE_MASK))
            piece = f;
    if (piece < 0)
        return;
    const int file = FileOf(piece), rank = RankOf(piece);
    const int check = node.m_cBlackKingCheck;
    uint8_t attacker;
    if (check == -1 || check == piece) {
        if ((KingDistance(node.BlackKingField(), piece) == 1 && !node.IsFieldAttackedByWhite(file, rank)) ||
            node.FindBlackAttackerOfField(file, rank, &attacker))
            return;
    } else if (KingDistance(node.WhiteKingField(), piece) == 1 &&
               !node.IsFieldAttackedByWhiteWithFieldEmptied(file, rank, static_cast<uint8_t>(node.WhiteKingField()))) {
        return;
    }
    const uint8_t* n = node.m_cFigureCounts;
    if (n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS] == 0 && n[COUNT_WHITE_PAWNS] != 0)
        return;
    frame.m_cLoneWhiteWinningMoveCount =
        node.CanBlackWinMaterial(3, static_cast<int16_t>(FigureValue(node.m_cFields[piece]) - 1), 0, frame.m_LoneWhiteWinningMoves);
}

int Material(const TChessboard& board, int colour)
{
    const uint8_t* n = board.m_cFigureCounts;
    return 3 * (n[COUNT_WHITE_BISHOPS + colour] + n[COUNT_WHITE_KNIGHTS + colour]) + 9 * n[COUNT_WHITE_QUEENS + colour] +
           5 * n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_PAWNS + colour];
}

// ---- Entry and exit ----

// The reply was made under SH_FINDFORCEDMATE alone: the surrounded-king test asks the full
// set, and the shut-in figure the reply moved is followed to its new field for good. The logging
// copy names the heuristic as the reason for the doubtful line the log will show.
template <bool bLogMoves>
bool IsDoubtfulUnderFullHeuristics(TChessboard& after, uint32_t heuristics, uint32_t params, const TMove& reply)
{
    const uint32_t narrowedSet = after.m_nSpecialHeuristics, narrowedParams = after.m_nHeuristicParams;
    after.m_nSpecialHeuristics = heuristics;
    after.m_nHeuristicParams = params;
    const uint8_t blocked = after.FindActiveBlockedFigureIndex(reply.m_cFrom);
    if (blocked < sizeof(after.m_cBlockedFigures))
        after.m_cBlockedFigures[blocked] = reply.m_cTo;
    const bool bDoubtful = after.IsMateDoubtfulByKingSurrounding();
    after.m_nSpecialHeuristics = narrowedSet;
    after.m_nHeuristicParams = narrowedParams;
    if constexpr (bLogMoves)
        if (bDoubtful)
            after.m_pAnalysisContext->m_Control.m_nDoubtfulReason = static_cast<int32_t>(SH_ASSERTBLACKKINGSURROUNDED);
    return bDoubtful;
}

// ---- After the loop ----

// A skip request addressed to this thread is pending below the outermost deepening probe.
bool IsSkipRequestPending(const TChessboard& node, const TAnalysisContext& context)
{
    const TChessProblem* problem = node.m_pProblem;
    const TChessboard* root = context.m_Evaluation.m_pDeepeningRoot;
    if (!problem || !root)
        return false;
    const TEngineStateView view = TEngineStateView::Read(*problem);
    return view.m_cState == SCHEDULER_SWITCH && view.IsForThread(RelaxedLoad(context.m_Pass.m_shThreadNumber)) &&
           root->m_shPliesLeft < problem->Solving().m_shSchedulerPly.load(std::memory_order_relaxed);
}

bool IsPieceCapture(const TChessboard& board)
{
    if (!board.m_pPrevious || board.m_LastMove.m_cTo >= 64)
        return false;
    return IsOfficerType(board.m_pPrevious->m_cFields[board.m_LastMove.m_cTo] & FIGURE_TYPE_MASK);
}

bool IsPromotion(const TChessboard& board) { return (board.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0; }

// Little material left and a promotion or piece capture among the last moves: the quick probes
// still pay near the leaves.
bool IsRecentMaterialChange(const TChessboard& node)
{
    if (PieceCount(node, 0) + PieceCount(node, 1) > 1)
        return false;
    const TChessboard* b = &node;
    for (int i = 0; i < 9 && b && b->m_pPrevious; ++i, b = b->m_pPrevious)
        if (IsPromotion(*b) || IsPieceCapture(*b))
            return true;
    return false;
}

// Every reply is probed by the deepening pass, not only the promising ones.
bool ShouldProbeEveryReply(const TChessboard& node, bool bBasic)
{
    const uint8_t* n = node.m_cFigureCounts;
    const int heavyWhite = n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS];
    const int heavyBlack = n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS];
    const int minors = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (node.m_shPliesAtRoot - node.m_shPliesLeft <= 8 && heavyWhite == 0 && (heavyBlack == 0 || (heavyBlack == 1 && minors < 7)))
        return true;
    const bool bSurroundedCase = heavyWhite == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2 &&
                                 (node.m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED);
    // The position before White's move, reached by Black's last move.
    const TChessboard* beforeWhite = node.m_pPrevious;
    if (!beforeWhite || !beforeWhite->m_pPrevious)
        return false;
    if (IsBlackCaptureWorthProbing(*beforeWhite, bSurroundedCase, bBasic) || IsPromotion(*beforeWhite))
        return true;
    // Black's move one full move further back, made while Black was in check just before.
    const TChessboard* earlierBlack = beforeWhite->m_pPrevious->m_pPrevious;
    return earlierBlack && beforeWhite->m_pPrevious->m_cBlackKingCheck != -1 &&
           IsBlackCaptureWorthProbing(*earlierBlack, bSurroundedCase, bBasic);
}

} // namespace

// The capture by Black's move into `after` (the board before it is after->m_pPrevious) takes a
// white piece, or, in the surrounded-king case, a white pawn near the black king: the full filter
// looks up to two ranks above the pawn's field, the reduced one a rank either side of it.
bool IsBlackCaptureWorthProbing(const TChessboard& after, bool bSurroundedCase, bool bBasic)
{
    if (!after.m_pPrevious || after.m_LastMove.m_cTo >= 64)
        return false;
    const uint8_t to = after.m_LastMove.m_cTo;
    const uint8_t captured = after.m_pPrevious->m_cFields[to];
    if (!(captured & FIGURE_WHITE))
        return false;
    if (IsOfficerType(captured & FIGURE_TYPE_MASK))
        return true;
    if (!bSurroundedCase || (captured & FIGURE_TYPE_MASK) != FIGURE_PAWN)
        return false;
    const int king = after.BlackKingField();
    const int rankAbove = RankOf(king) - RankOf(to);
    const bool bNear = bBasic ? std::abs(rankAbove) <= 1 : rankAbove >= 0 && rankAbove <= 2;
    return std::abs(FileOf(king) - FileOf(to)) <= 2 && bNear &&
           const_cast<TChessboard&>(after).HasBlackKingFlightFieldFrom(FileOf(king), RankOf(king));
}

// A lower ply seen later must not shorten a repetition already known; plies 0 (no child entry)
// and beyond the position stack carry nothing.
void RaiseRepetitionPly(uint16_t* table, int index, uint16_t ply)
{
    if (index >= 0 && index < POSITION_STACK_SLOTS && table[index] < ply)
        table[index] = ply;
}

void CarryRepetitionPly(uint16_t* table, int plies)
{
    if (plies >= 1 && plies < POSITION_STACK_SLOTS)
        table[plies] = table[plies - 1];
}

namespace {

// The set-up and the pass start in line in each copy of the filter (the reduced form's flag and
// the bare king's are then constants); the functions of the header call them for the tests.
// bBareKing: Black has only its king, so its figure counts are all 0 and the tests and the sums
// that read them have their answers.
[[gnu::always_inline]] inline void SetUpFrame(TChessboard& node, TFilterDefencesFrame& frame, bool bBasic, bool bBareKing)
{
    TAnalysisContext& context = *node.m_pAnalysisContext;
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const int plies = node.m_shPliesLeft;

    frame.m_bBasic = bBasic;
    frame.m_cKeyPinField = NO_FIELD;
    frame.m_bKeyPinFlag = 0;
    if (heuristics & SH_KEYWHITEFIGURE) {
        uint8_t pin[2];
        node.FindKeyWhiteFigurePin(pin);
        frame.m_cKeyPinField = pin[0];
        frame.m_bKeyPinFlag = pin[1];
    }
    // Without the heuristic the pin is none, and a key figure that is set learns that too.
    if (static_cast<int8_t>(context.m_Heuristics.m_cKeyWhiteFigureField) >= 0)
        context.m_Evaluation.m_cKeyWhiteFigurePinField = frame.m_cKeyPinField;

    const bool bNested = context.m_Evaluation.m_cDeepeningNesting != 0 || context.m_Evaluation.m_cEvaluationNesting != 0;
    frame.m_bShallow = bBasic || plies <= 7 || bNested;
    frame.m_bReduced = bBasic || plies <= 13 || bNested;

    frame.m_cEnPriseCount = 0;
    if (plies > 33 && !bBasic)
        frame.m_cEnPriseCount = node.ListBlackFiguresEnPrise(frame.m_cEnPriseFields, frame.m_cEnPriseFlags);

    frame.m_cWhitePieces = static_cast<uint8_t>(PieceCount(node, 0));
    frame.m_cBlackPieces = bBareKing ? 0 : static_cast<uint8_t>(PieceCount(node, 1));

    // The centre-access scores compare each reply's way to the centre with the node's.
    frame.m_cBlackKingStepsToCentre = NO_FIELD;
    if (!frame.m_bReduced && (heuristics & SH_KEEPKINGWITHINEXTEDGE))
        frame.m_cBlackKingStepsToCentre = node.CountBlackKingStepsToCentre();

    // Without black pawns both walks find nothing: out of check no call is made (the bare kings).
    frame.m_cPromotionCandidate = NO_FIELD;
    if (!frame.m_bShallow) {
        if (!bBareKing && node.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0)
            frame.m_cPromotionCandidate = FindPromotionCandidate(node);
        else if (node.m_cBlackKingCheck != -1)
            frame.m_cPromotionCandidate = node.FindPromotableBlackPawn();
    }
    frame.m_bPromotionCandidate = frame.m_cPromotionCandidate != NO_FIELD;

    frame.m_cLoneBlackPieceState = 0;
    frame.m_cLoneBlackPieceField = NO_FIELD;
    if (!bBareKing && frame.m_cBlackPieces == 1 && !frame.m_bReduced && !frame.m_bPromotionCandidate)
        StudyLoneBlackPiece(node, frame);

    frame.m_BlackPawns.Clear();
    frame.m_BlackPawnsSecond.Clear();
    std::memset(frame.m_cBlackPawnFlags, 0, sizeof frame.m_cBlackPawnFlags);
    frame.m_bBlackPawnCaptureFlags = false;
    // Without black pawns the classifications leave the sets empty.
    if (!bBareKing && !frame.m_bShallow && !(heuristics & SH_FINDFORCEDMATE) && node.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0) {
        // Against at most two white pieces the scores also need how well White takes each pawn.
        if (!frame.m_bReduced && frame.m_cWhitePieces <= 2) {
            node.ClassifyBlackPawnsWithCaptureFlags(frame.m_BlackPawns, frame.m_cBlackPawnFlags, frame.m_BlackPawnsSecond);
            frame.m_bBlackPawnCaptureFlags = true;
        } else {
            node.ClassifyBlackPawns(frame.m_BlackPawns, frame.m_cBlackPawnFlags, frame.m_BlackPawnsSecond);
        }
    }

    // Only the scores of the pawns in the sets ask whether White is weak.
    frame.m_bWeakWhite =
        !bBareKing && frame.m_BlackPawns.m_cCount + frame.m_BlackPawnsSecond.m_cCount > 0 && node.IsWhiteWeakForPawnStops<false>();
    if (frame.m_bWeakWhite && !frame.m_bReduced && frame.m_cWhitePieces <= 2)
        for (int i = 0; i < frame.m_BlackPawns.m_cCount; ++i)
            if (frame.m_cBlackPawnFlags[i] == 1)
                frame.m_cBlackPawnFlags[i] = 0;
    frame.m_bBlackPawnsAgainstWeakWhite = frame.m_bWeakWhite;
    frame.m_cDeepeningLimit = 8;
    frame.m_bRetry = false;
    frame.m_nEntryHeuristics = heuristics;
}

[[gnu::always_inline]] inline void StartPass(TChessboard& node, TFilterDefencesFrame& frame, bool bBareKing)
{
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    const uint8_t* n = node.m_cFigureCounts;
    frame.m_shMinRepetitionPly = 599;
    frame.m_cBlackKingMoves = 0;
    frame.m_cEnPriseFromField = NO_FIELD;
    frame.m_bEnPriseFrom = false;
    frame.m_bNoSafeMove = false;

    frame.m_cLeadingWhitePawn = NO_FIELD;
    frame.m_cLeadingWhitePawnFile = frame.m_cLeadingWhitePawnRank = -1;
    frame.m_bLeadingWhitePawnAttacked = frame.m_bLeadingWhitePawnStopped = false;
    frame.m_bLeadingWhitePawnReach = frame.m_bLeadingPawnHoldsAlone = false;
    if ((node.m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) || frame.m_cWhitePieces == 0) {
        const uint8_t pawn = node.FindLeadingWhitePawn();
        if (pawn < 64) {
            frame.m_cLeadingWhitePawn = pawn;
            frame.m_cLeadingWhitePawnFile = static_cast<int8_t>(FileOf(pawn));
            frame.m_cLeadingWhitePawnRank = static_cast<int8_t>(RankOf(pawn));
            frame.m_bLeadingWhitePawnAttacked = node.IsFieldAttackedByBlack(FileOf(pawn), RankOf(pawn));
            frame.m_bLeadingWhitePawnStopped = pawn < 56 && node.IsFieldAttackedByBlack(FileOf(pawn), RankOf(pawn) + 1);
        }
    }

    // The edge weight and the plain steps' row read the same place.
    const TKingPlace kingPlace = KingPlaceOf(node, frame.m_bBasic);
    frame.m_cKingEdgeWeight = KingEdgeWeightAt(kingPlace);
    frame.m_nWhiteQueensRooksBishops = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS];
    // Only the line changes of a black queen's node read the caches (a rook's too, beside a queen).
    if (!bBareKing && n[COUNT_BLACK_QUEENS] != 0)
        std::memset(frame.m_cFieldMap, 0xFF, sizeof(frame.m_cFieldMap));
    frame.m_cMobilityFromField = NO_FIELD;
    frame.m_cMobilityFrom = 0;
    frame.m_bNodeFieldBits = false;
    frame.m_bKnightLineFigures = frame.m_bRookNodeSets = false;
    frame.m_bRingMen = false;
    frame.m_bWhitePromotionThreat = node.m_cFigureCounts[COUNT_WHITE_PAWNS] != 0 && HasWhitePromotionThreat(node);
    frame.m_bMaterial =
        (node.m_shNodeFlags & NODE_FLAG_SMALL_WHITE_MATERIAL) || (bBareKing ? 0 : Material(node, 1)) >= 2 * Material(node, 0) - 2;

    frame.m_cMainDiagonalFigure = NO_FIELD;
    if ((node.m_nSpecialHeuristics & SH_DONTLEAVEMAINDIAGONAL) && context.m_Heuristics.m_cMainDiagonalBlackFigureField != NO_FIELD) {
        const uint8_t field = node.GetFieldOfRootFigureNow(context.m_Heuristics.m_cMainDiagonalBlackFigureField);
        const int king = node.BlackKingField();
        if (field < 64 && std::abs(FileOf(field) - FileOf(king)) == std::abs(RankOf(field) - RankOf(king)))
            frame.m_cMainDiagonalFigure = field;
    }

    frame.m_cBlackKingFlights = 0;
    frame.m_bBlackKingFlights = frame.m_bShallow || node.m_cBlackKingFile < 0 || node.m_cBlackKingRank < 0;
    frame.m_cBlackKingHasFlight = 0xFF;

    frame.m_cLoneWhiteWinningMoveCount = 0;
    if (!frame.m_bReduced && frame.m_cWhitePieces == 1)
        StudyLoneWhitePiece(node, frame);

    frame.m_cLastWhitePawn = NO_FIELD;
    frame.m_cLastWhitePawnFile = 7;
    frame.m_cLastWhitePawnRank = -1;
    frame.m_cLastWhitePawnScore = 0;
    if (node.m_shState & STATE_WRONG_BISHOP) {
        for (int f = 63; f >= 0; --f)
            if (IsWhitePawnFigure(node.m_cFields[f])) {
                frame.m_cLastWhitePawn = static_cast<uint8_t>(f);
                frame.m_cLastWhitePawnFile = static_cast<int8_t>(FileOf(f));
                frame.m_cLastWhitePawnRank = static_cast<int8_t>(RankOf(f));
                break;
            }
        frame.m_cLastWhitePawnScore =
            static_cast<int8_t>(node.GetBlackKingDistanceScore(frame.m_cLastWhitePawnFile, frame.m_cLastWhitePawnRank));
    }
    frame.m_cKingReplyWay = PlanBlackKingReplies(node, frame);
    PlanScoringGates(node, frame, bBareKing);
    frame.m_cKingStepFrom = NO_FIELD;
    frame.m_pKingStepValues = nullptr;
    if (DoKingStepsScoreEdgeOnly(frame)) {
        frame.m_cKingStepFrom = static_cast<uint8_t>(node.BlackKingField());
        frame.m_pKingStepValues = KingStepValuesAt(kingPlace, node);
    }
}

} // namespace

void SetUpFilterDefences(TChessboard& node, TFilterDefencesFrame& frame, bool bBasic) { SetUpFrame(node, frame, bBasic, false); }

void StartFilterDefencesPass(TChessboard& node, TFilterDefencesFrame& frame) { StartPass(node, frame, false); }

namespace {

// The place class KingStepValue reads on the board after a plain king step to each field: the
// step writes the field's edge distance into the state, doubled there, the corner bit beside it.
constexpr std::array<uint8_t, 64> PLAIN_STEP_PLACES = [] {
    std::array<uint8_t, 64> places{};
    for (int field = 0; field < 64; ++field) {
        const int distance = std::min(EDGE_DISTANCE[FileOf(field)], EDGE_DISTANCE[RankOf(field)]);
        const bool bCorner = distance == 0 && (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7);
        places[field] = static_cast<uint8_t>(distance << 1 | (bCorner ? 1 : 0));
    }
    return places;
}();

// The end of a run of unread steps (the first reply after them) and how many of them passed,
// in the two return registers: the frame's count and the index are the caller's to work out,
// and the walk keeps a register for the places' table.
struct TUnreadSteps {
    const TMove* m_pEnd;
    size_t m_nKingMoves;
};

// The plain steps from first on after an unread one, up to the first other reply: each is
// dropped or scored from the pass's row as that one was. A loop of their own passes over the
// reply loop's tests, which answer the same for each; the child's repetition entry that step
// wrote stays, as nothing here writes it. Out of line, with the judged sets and the row in its
// own registers (in the filter's loop they were read back from the stack at every step), each
// step read as one word, its target taken once; a row's share is its own value byte.
[[gnu::noinline]] TUnreadSteps ScoreUnreadSteps(const TPlainBlackKingSteps& kingSteps, TMove* replies, int first, int count,
                                                const int8_t* stepValues)
{
    const TPlainBlackKingSteps steps = kingSteps;
    // One pointer walks the steps, the caller's index taken from it: a counter beside it cost
    // each step an add.
    TMove* const end = replies + count;
    TMove* step = replies + first;
    size_t kingMoves = 0;
    // The table's address held in a register: the compiler would make it again at every step.
    const uint8_t* places = PLAIN_STEP_PLACES.data();
    asm("" : "+r"(places));
    for (; step < end; ++step) {
        const uint32_t word = TPlainBlackKingSteps::MoveWord(*step);
        if (!steps.IsPlainStepWord(word))
            break;
        // The word's test left no bit above the field in the to byte: it is the target.
        const unsigned to = static_cast<uint8_t>(word >> 8);
        const unsigned passed = steps.IsPassedTarget(to) ? 1 : 0;
        step->m_cValue = passed ? static_cast<uint8_t>(stepValues[places[to]]) : MOVE_DROPPED;
        kingMoves += passed;
    }
    return {step, kingMoves};
}

// The unread steps after the one at `at`, scored from the row and counted in the frame: the
// last of them.
[[gnu::always_inline]] inline TMove* LastUnreadStep(const TPlainBlackKingSteps& kingSteps, TMove* replies, TMove* at, int count,
                                                    const int8_t* stepValues, TFilterDefencesFrame& frame)
{
    const TUnreadSteps unread = ScoreUnreadSteps(kingSteps, replies, static_cast<int>(at - replies) + 1, count, stepValues);
    frame.m_cBlackKingMoves = static_cast<uint8_t>(frame.m_cBlackKingMoves + unread.m_nKingMoves);
    return replies + (unread.m_pEnd - replies) - 1;
}

// The scores after the groups' (the lone black piece, en prise figures, one White move ahead)
// and the reply's value byte. Out of line: most calls have none of them, and in the loop
// their calls' live values cost the common path its registers.
[[gnu::noinline]] uint8_t ScoreReplyTail(TChessboard& node, TChessboard* after, TFilterDefencesFrame& frame, const TMove& reply,
                                         int mainScore, int fineScore)
{
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    const int plies = node.m_shPliesLeft;
    const uint8_t from = reply.m_cFrom;
    const uint8_t to = reply.m_cTo;

    // The lone black piece hangs in the node: saving or guarding it is a defence.
    if (frame.m_cLoneBlackPieceState == 2) {
        const uint8_t home = frame.m_cLoneBlackPieceField;
        const int field = from == home ? to : home;
        const uint8_t piece = node.m_cFields[home];
        const bool bMinorAsThree = HasNoQueenOrRook(*after) && !frame.m_bPromotionCandidate;
        uint8_t attackers[32];
        const uint8_t attackerCount = after->ListWhiteAttackersOfFieldLegalWithXRays(FileOf(field), RankOf(field), attackers);
        if (attackerCount == 0) {
            uint8_t protector;
            const bool bKingTakes = KingDistance(node.WhiteKingField(), field) == 1 &&
                                    !after->FindBlackAttackerOfFieldInclKingWithPinFlag(FileOf(field), RankOf(field), &protector);
            if (!bKingTakes)
                mainScore -= FigureWeight(piece, bMinorAsThree);
        } else {
            const uint8_t least = GetFieldOfLeastValuableFigure(node, attackerCount, attackers);
            uint8_t defenders[32];
            if (least < 64 && !IsWhitePawnFigure(node.m_cFields[least]) &&
                after->ListBlackAttackersOfFieldInclKing(FileOf(field), RankOf(field), defenders) != 0)
                mainScore -= std::min(FigureWeight(piece, bMinorAsThree),
                                      FigureWeight(node.m_cFields[least], HasNoQueenOrRook(*after)));
        }
    } else if (plies > 33 && !frame.m_bShallow) {
        // Black figures left en prise, and White line figures the reply unmasked.
        const int e = after->EvaluateListedCaptures(frame.m_cEnPriseCount, frame.m_cEnPriseFields, frame.m_cEnPriseFlags,
                                                    frame.m_bPromotionCandidate ? 1 : 0);
        mainScore += e;
        if (e < 5) {
            uint8_t sliders[32], sliderFlags[32];
            const uint8_t sliderCount = after->CollectSlidersUnmaskedByLastMove(sliders, sliderFlags);
            const bool bMinorAsThree = HasNoQueenOrRook(node) && !frame.m_bPromotionCandidate;
            int u = 0;
            uint8_t protector;
            for (int s = 0; s < sliderCount; ++s) {
                const uint8_t field = sliders[s];
                if (std::find(frame.m_cEnPriseFields, frame.m_cEnPriseFields + frame.m_cEnPriseCount, field) !=
                    frame.m_cEnPriseFields + frame.m_cEnPriseCount)
                    continue;
                const int w = FigureWeight(after->m_cFields[field], bMinorAsThree);
                if (after->m_cWhiteKingCheck == -1)
                    u = std::max(u, after->IsFieldAttackedByBlack(FileOf(field), RankOf(field)) ? w - 2 : w);
                else if (KingDistance(node.WhiteKingField(), field) == 1 &&
                         !after->FindBlackAttackerOfFieldInclKingWithFieldEmptied(FileOf(field), RankOf(field), &protector,
                                                                          static_cast<uint8_t>(node.WhiteKingField())))
                    u = std::max(u, w);
            }
            if (u > 0) {
                if (e >= 0)
                    mainScore += std::max(e, u) - e;
                else
                    mainScore += u > -e ? u - e : u;
            }
        }
    }

    if (!frame.m_bReduced) {
        // One White move ahead: a forced mate needs White's checks, and a reply that
        // leaves White no mate, no threat and no candidate of the kind defends well.
        if (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) {
            if (!after->CanWhiteGiveCheck())
                mainScore -= 1;
            if (plies > 15) {
                if (after->HasWhiteMateInOne())
                    mainScore += 6;
                else if (!after->HasWhiteMoveThreateningMateInOneAfterReply() &&
                         after->BuildWhiteCandidatesForKind(frame.m_WhiteCandidates,
                                                            after->IsRepetitionAfterWhiteKnightChecks(8)) == 0)
                    mainScore -= 3;
            }
        }
        // A reply that wins a pinned figure beside the White king.
        if (after->AnalyseWhiteKingNeighbourhood() != 0) {
            const uint8_t strict = after->AnalyseWhiteKingNeighbourhoodStrict();
            if (strict >= 2)
                mainScore -= 2;
            else if (strict == 1)
                mainScore -= 1;
            else
                fineScore -= 2;
        }
        // Under a forced mate a reply White cannot answer safely, nor take, holds out.
        const uint8_t mover = node.m_cFields[from];
        if (plies > 19 && (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && context.m_Control.m_cFindForcedMateKind < 3 &&
            (mover & FIGURE_TYPE_MASK) != FIGURE_KING && !after->HasWhiteSafeMove() &&
            !after->CanWhiteCaptureOnFieldSafely(FileOf(to), RankOf(to)))
            fineScore -= 14;
        // The reply the lone White piece would win by is worth trying early.
        for (int m = 0; m < frame.m_cLoneWhiteWinningMoveCount; ++m)
            if (AreMovesEqual(reply, frame.m_LoneWhiteWinningMoves[m])) {
                mainScore -= 5;
                break;
            }
    }

    return ReplyValueByte(mainScore, fineScore);
}

// bBareKing: the copy for a node where Black has only its king. Every reply is a king step
// there, judged before it is copied; elsewhere the steps are too few to pay for the question
// at every reply. bQuietCutOff: the copy for a first-pass node whose replies the cut-off plan
// `quietCutOff` may cover (most full boards' nodes), which asks it for each reply instead of
// the test; the nodes it covers none of pay nothing for it in the other copies. bJudgedSteps:
// the copy for a node where Black has one man beside its king, whose plain steps are then half
// the replies: judged before the copy, as the bare king's are.
template <bool bVerifyHeuristics, bool bLogMoves, bool bLevelSearch, bool bBasic, bool bBareKing, bool bQuietCutOff = false,
          bool bJudgedSteps = false>
int FilterReplies(TChessboard* board, int count, TMove* replies, TQuietCutOffReplies quietCutOff = {})
{
    constexpr bool bStepsJudged = bBareKing || bJudgedSteps;
    TChessboard& node = *board;
    TAnalysisContext& context = *node.m_pAnalysisContext;
    const TFilterCall<bVerifyHeuristics> call(node, context);
    const int plies = node.m_shPliesLeft;
    uint16_t* const repetitionPlies = context.m_Pass.m_shRepetitionPlies;

    TFilterDefencesFrame frame;
    SetUpFrame(node, frame, bBasic, bBareKing);
    if (call.IsNarrowed())
        frame.m_nEntryHeuristics = call.FullHeuristics();

    // A probe's answer k for a reply: the level copies record it as an answer and go on (a code
    // 3 still carries its ply one level up); the others settle the node with -k. The logging
    // copies write the reply, after its record. A code 3 of the quick probes while a skip request
    // waits for this thread ends every copy at once, before any record: the probe was cut off, it
    // proved nothing about the reply. Returns the result, 0 to go on.
    auto answerOfProbe = [&](int code, const TChessboard& after, const TMove& refuting, bool bQuickProbe) {
        // The basic copies write the reply's line before they look for the request.
        if constexpr (bLogMoves && bBasic)
            after.LogMove(nullptr, true);
        if (bQuickProbe && code == 3 && IsSkipRequestPending(node, context))
            return SETTLE_REPETITION;
        if constexpr (bLevelSearch)
            ReportLevelSearchRefutation(node, refuting);
        if constexpr (bLogMoves && !bBasic)
            after.LogMove(nullptr, true);
        if (code == 3)
            CarryRepetitionPly(repetitionPlies, plies);
        return bLevelSearch ? 0 : -code;
    };

    // Every reply is made on one slot: the node's plies stay as they are for the whole call, so
    // CopyToNextSlot would choose it for each. The scoring record's boards and frame are then
    // the same for every reply.
    TChessboard* const slot = node.NextSlot();
    // The word each reply's copy then leaves (CopyToSlotKeepingContext). The bare-king copy
    // makes too few of its steps for that to pay, and copies the whole board.
    if constexpr (!bBareKing)
        slot->m_pAnalysisContext = node.m_pAnalysisContext;
    TDefenceScoring scoring;
    SetUpDefenceScoring(scoring, node, *slot, frame, bVerifyHeuristics, bBasic, bBareKing);

    // The scores after the groups' (the lone black piece, en prise figures, one White move
    // ahead) ask only the call's values: near the leaves most calls have none of them. The en
    // prise figures' plies (over 33, not shallow) lie beyond the reduced set-up's, and a bare
    // king has no piece to hang.
    const bool bReplyTail = (!bBareKing && frame.m_cLoneBlackPieceState == 2) || !frame.m_bReduced;

    TRepetitionCandidates repetitionCandidates(node);
    // The node's answer stays for the call: the problem, its mode and the plies do.
    const bool bRepetitionTested = IsRepetitionTested(node);
    // Only a test may walk the line (or a step that skips its test where it would walk): the
    // answer of IsEmpty is kept here after each test, so that the replies ask a register and not
    // the candidates. A node whose replies are not tested has none to ask for, but the bare-king
    // copy's unmade steps wait for a walked line.
    bool bNoCandidates = !bBareKing && !bRepetitionTested;
    TPlainBlackKingSteps kingSteps = bStepsJudged ? TPlainBlackKingSteps(node) : TPlainBlackKingSteps();
    // Whether the plain steps stay in the quiet king copy, asked of the node for the first step
    // (as TPlainBlackKingSteps::MakePassed asks it of that step's copy): -1 not asked yet. That
    // copy makes every step.
    int8_t quietSteps = -1;
    // Past the first pass no cut-off test reads a reply's board, and a step of a bare king (a
    // side without sliders) gives no check: once the repetition test has nothing left to find,
    // the plain steps' boards are read only by the scoring groups, which a step on the pass's
    // row leaves out. Beside a knight or a pawn the king's step gives no check either.
    const bool bFirstPass = node.m_cPass <= 1;
    const uint8_t* const counts = node.m_cFigureCounts;
    const bool bUnreadSteps =
        !bFirstPass && (bBareKing || (bJudgedSteps && counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_ROOKS] + counts[COUNT_BLACK_BISHOPS] == 0));
    // The doubt test under the node's full set, in the first pass, only on a node the call
    // narrowed to SH_FINDFORCEDMATE: the search's forced-mate mode and the pass stay for the whole
    // call, so each reply asks one flag.
    const bool bNarrowedDoubtTest = !bVerifyHeuristics && call.IsNarrowed() && bFirstPass &&
                                    context.m_Heuristics.m_cFFMWithOtherHeuristics < 0 && !context.m_Heuristics.m_bFFMCustom;
    // The replies the last pass's sort keeps: the dropped ones end the list.
    int kept = 0;
    for (;;) {
        StartPass(node, frame, bBareKing);
        // The node's own part of the quiet copies' test, asked once a pass: the node stays as
        // it is for the pass. A bare king's node makes too few replies here for it to pay.
        const bool bQuietNode = !bBareKing && IsBlackReplyNodeQuiet(node);
        // The node's list pays on a node with many replies: with few the tests of each cost less.
        const uint64_t listedOnNode = !bQuietNode ? 0 : count >= 10 ? ListedBlackMenOfQuietNode(node) : ~uint64_t{0};
        // Once a plain step is left unmade, so is every later one of the pass: the quiet answer
        // and the empty walk stay, and with no candidate no reply finds a repetition. The row is
        // the pass's own: the later steps skip the tests that decided it.
        bool bStepsUnread = false;
        const int8_t* stepValues = nullptr;
        // A near repetition of the pass: kept here, where the calls of the loop cannot reach it,
        // so that each reply tests a register and not the frame.
        bool bRepetition = false;

        // One pointer walks the list: an index beside it cost each reply an add.
        for (TMove* at = replies; at < replies + count; ++at) {
            TMove& reply = *at;
            // A king step into an attack is refused by the make-move routine's attack test:
            // asked here, it costs no copy, and a step it lets through skips it there. The
            // move is read as one word, its target taken from it for each test: only a plain
            // step reads it, whose test left no bit above the field in the to byte.
            const uint32_t word = bStepsJudged ? TPlainBlackKingSteps::MoveWord(reply) : 0;
            const unsigned target = static_cast<uint8_t>(word >> 8);
            const bool bKingStep = bStepsJudged && kingSteps.IsPlainStepWord(word);
            if (bKingStep && !kingSteps.IsPassedTarget(target)) {
                reply.m_cValue = MOVE_DROPPED;
                continue;
            }
            if (bKingStep && bStepsUnread) {
                repetitionPlies[plies - 1] = 0;
                ++frame.m_cBlackKingMoves;
                reply.m_cValue = ReplyValueByte(0, stepValues[PLAIN_STEP_PLACES[target]]);
                at = LastUnreadStep(kingSteps, replies, at, count, stepValues, frame);
                continue;
            }
            // A step whose board nothing would read is left unmade: the quiet copy writes only
            // the slot (no one reads it after the call) and the child's repetition entry. It
            // scores the row's share alone, or nothing once a near repetition is found. The
            // call's first such step walks the line where its repetition test would.
            if (bKingStep && bUnreadSteps && (bRepetition || frame.m_cKingStepFrom != NO_FIELD)) {
                if (quietSteps < 0)
                    quietSteps = IsBlackKingStepQuietFrom(node) ? 1 : 0;
                if (quietSteps == 1 && !bNoCandidates && bRepetitionTested)
                    bNoCandidates = repetitionCandidates.IsEmptyOnceWalked();
                if (quietSteps == 1 && bNoCandidates) {
                    repetitionPlies[plies - 1] = 0;
                    if (!bRepetition) {
                        ++frame.m_cBlackKingMoves;
                        reply.m_cValue = ReplyValueByte(0, frame.m_pKingStepValues[PLAIN_STEP_PLACES[target]]);
                        bStepsUnread = true;
                        stepValues = frame.m_pKingStepValues;
                        at = LastUnreadStep(kingSteps, replies, at, count, stepValues, frame);
                    }
                    continue;
                }
            }
            TChessboard* const after = bBareKing ? node.CopyToSlot(slot) : node.CopyToSlotKeepingContext<true>(slot);
            TMove move = reply; // the make-move routine writes into its move
            int8_t made;
            if (bKingStep) {
                if (quietSteps < 0)
                    quietSteps = IsBlackKingStepQuietFrom(node) ? 1 : 0;
                made = quietSteps ? MakeQuietBlackKingStep(*after, move) : after->MakeBlackMoveInFull(move, true);
            } else {
                made = bQuietNode ? MakeBlackMoveOnQuietNode(*after, move, listedOnNode) : after->MakeBlackMove<false>(move);
            }
            if (made == 0) {
                reply.m_cValue = MOVE_DROPPED;
                continue;
            }
            if (made < 0) {
                replies[0] = reply;
                return 1;
            }

            uint16_t repetitionPly = 0;
            TRepetition repetition = TRepetition::NONE;
            // Every reply is made on the slot's fresh copy, linked to the node: with no candidate
            // left the test has nothing to find.
            if (!bNoCandidates) {
                repetition = TestRepetition(node, !bBareKing || bRepetitionTested, *after, repetitionCandidates, &repetitionPly);
                bNoCandidates = repetitionCandidates.IsEmpty();
            }
            switch (repetition) {
            case TRepetition::SETTLE:
                if constexpr (bLevelSearch)
                    ReportLevelSearchRefutation(node, reply);
                RaiseRepetitionPly(repetitionPlies, plies - 1, repetitionPly);
                return SETTLE_REPETITION;
            case TRepetition::PUT_FIRST:
                reply.m_cValue = static_cast<uint8_t>(VALUE_FIRST);
                continue;
            case TRepetition::NEAR:
                // The call ends with the repetition after the loop: the reply itself is not
                // judged further; the later ones still are, as any of them may settle sooner.
                if constexpr (bLevelSearch)
                    ReportLevelSearchRefutation(node, reply);
                bRepetition = true;
                bStepsUnread = false;
                frame.m_shMinRepetitionPly = std::min(frame.m_shMinRepetitionPly, repetitionPly);
                continue;
            case TRepetition::NONE:
                break;
            }

            int mainScore = 0;
            int fineScore = 0;
            // A check White cannot meet refutes White's move; the level searches note the reply
            // as an answer instead and go on. The log line follows the record.
            if constexpr (!bBasic) {
                if (!frame.m_bReduced && after->m_cWhiteKingCheck != -1) {
                    const bool bCapture = node.m_cFields[reply.m_cTo] != 0;
                    if (!after->CanWhiteParryCheck()) {
                        if constexpr (bLevelSearch)
                            ReportLevelSearchRefutation(node, reply);
                        if constexpr (bLogMoves)
                            after->LogMove(nullptr, true);
                        if constexpr (!bLevelSearch)
                            return -2;
                    }
                    if (IsCheckingReplyTooStrong(node, *after, bCapture)) {
                        if constexpr (bLevelSearch)
                            ReportLevelSearchRefutation(node, reply);
                        if constexpr (bLogMoves)
                            after->LogMove(nullptr, true);
                        if constexpr (!bLevelSearch)
                            return -2;
                    }
                }
            }
            // The heuristic doubt test, in the first pass only. The cut-off copies read the pass
            // from the node: the call's flag would cost their loop a register.
            if constexpr (bVerifyHeuristics) {
                if (bQuietCutOff || node.m_cPass <= 1) {
                    const int k = bQuietCutOff && quietCutOff.Covers(*after) ? 0 : RunCutOffTest<bLogMoves>(after, &reply);
                    if (k > 0) {
                        if constexpr (bLevelSearch)
                            ReportLevelSearchRefutation(node, reply);
                        if constexpr (bLogMoves)
                            after->LogMove(nullptr, true);
                        if (k == 3)
                            CarryRepetitionPly(repetitionPlies, plies);
                        if constexpr (!bLevelSearch)
                            return -k;
                    } else if (k < 0) {
                        mainScore = fineScore = -2;
                    }
                }
            } else if (bNarrowedDoubtTest &&
                       IsDoubtfulUnderFullHeuristics<bLogMoves>(*after, call.FullHeuristics(), call.FullParams(), reply)) {
                if constexpr (bLogMoves)
                    after->LogMove(nullptr, true);
                return -1;
            }
            if (bRepetition)
                continue;

            // Near the leaves a plain king step scores its change of edge weight alone, read
            // from the pass's row (the king's field is set only where the king steps are plain);
            // nothing after the groups applies there. Other replies pay one compare. A plain
            // step of the bare copy left the king's field onto an empty one without promoting:
            // only the check is left to ask.
            if (bKingStep ? frame.m_cKingStepFrom != NO_FIELD && after->m_cWhiteKingCheck == -1
                          : reply.m_cFrom == frame.m_cKingStepFrom &&
                                IsQuietKingStep(node.m_cFields[reply.m_cFrom], node.m_cFields[reply.m_cTo] & 0x1F, *after, reply)) {
                ++frame.m_cBlackKingMoves;
                reply.m_cValue = ReplyValueByte(mainScore, fineScore + KingStepValue(frame.m_pKingStepValues, *after, reply.m_cTo));
                continue;
            }

            // The scoring groups, from the threats to the White king to the edge escapes.
            BeginReplyScoring(scoring, reply, mainScore, fineScore);
            TDefenceAction action = ScoreNewDefence(scoring);
            if constexpr (bLevelSearch) {
                // A group's probe refuted White's move: the reply is an answer, scored as if the
                // probe had found nothing, and the later groups still judge it.
                while (action == TDefenceAction::SETTLE) {
                    ReportLevelSearchRefutation(node, reply);
                    if (scoring.m_nSettleCode == SETTLE_REPETITION)
                        CarryRepetitionPly(repetitionPlies, plies);
                    scoring.m_nFineScore -= 2;
                    scoring.m_Action = TDefenceAction::SCORE;
                    action = ScoreDefence(scoring);
                }
            }
            // Most replies are only scored: one test before the other actions.
            if (action != TDefenceAction::SCORE) [[unlikely]] {
                switch (action) {
                case TDefenceAction::SCORE:
                    break;
                case TDefenceAction::PUT_FIRST:
                    reply.m_cValue = static_cast<uint8_t>(VALUE_FIRST);
                    continue;
                case TDefenceAction::SKIP:
                    continue;
                case TDefenceAction::SETTLE:
                    if constexpr (bLogMoves)
                        if (scoring.m_bSettleLogged)
                            after->LogMove(nullptr, true);
                    if (scoring.m_nSettleCode == SETTLE_REPETITION)
                        CarryRepetitionPly(repetitionPlies, plies);
                    return scoring.m_nSettleCode;
                }
            }
            mainScore = scoring.m_nMainScore;
            fineScore = scoring.m_nFineScore;
            if (!bReplyTail) {
                reply.m_cValue = ReplyValueByte(mainScore, fineScore);
                continue;
            }

            reply.m_cValue = ScoreReplyTail(node, after, frame, reply, mainScore, fineScore);
        }

        if (bRepetition) {
            RaiseRepetitionPly(repetitionPlies, plies - 1, frame.m_shMinRepetitionPly);
            return SETTLE_REPETITION;
        }

        // Replies to a check that every White move allows are tried a little earlier.
        if (!frame.m_bReduced && plies >= 17 && !frame.m_bNoSafeMove && node.m_cBlackKingCheck != -1 &&
            NodeBlackKingFlights(node, frame) > 1) {
            for (int i = 0; i < count; ++i) {
                TChessboard* after = node.CopyToNextSlot();
                TMove move = replies[i];
                if (after->MakeBlackMove<false>(move) > 0 && after->DoAllWhiteMovesAllowReply(3))
                    replies[i].m_cValue = static_cast<uint8_t>(
                        static_cast<int8_t>(std::max(static_cast<int8_t>(replies[i].m_cValue) - 5, static_cast<int>(VALUE_FIRST))));
            }
        }

        kept = SortReplies<bBareKing>(replies, count);

        // A list of one figure's moves away from its king is scored once more.
        bool bRookReplies = frame.m_bRetry;
        if (!frame.m_bRetry && frame.m_cBlackKingMoves == 0 && node.m_cBlackKingCheck == -1 && count > 0 &&
            node.DoAllMovesStartFromSameField(replies, static_cast<uint8_t>(count))) {
            const uint8_t first = replies[0].m_cFrom;
            if (KingDistance(first, node.BlackKingField()) != 1 || node.IsFieldAttackedByWhite(FileOf(first), RankOf(first))) {
                frame.m_bRetry = true;
                continue;
            }
            bRookReplies = true;
        }
        if (bRookReplies && plies >= 12 && count > 0 && node.m_cFields[replies[0].m_cFrom] == BLACK_ROOK)
            node.AdjustWhiteKingMoveScoresAtEdge(replies, count);
        break;
    }

    if (kept == 0)
        return 0;

    if constexpr (bVerifyHeuristics) {
        const uint32_t heuristics = node.m_nSpecialHeuristics;
        const bool bOneColourReduction = (heuristics & SH_ONECOLORPLAYPOSSIBLE) &&
                                         ((node.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) == ONE_COLOR_WHITE_FIELDS_ONLY ||
                                          (node.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) == ONE_COLOR_BLACK_FIELDS_ONLY);
        const bool bNearEnough = !frame.m_bReduced ||
                                 (plies > 11 && (node.m_shPliesAtRoot - plies <= 9 || IsRecentMaterialChange(node)));
        if (heuristics != 0 && node.m_cPass <= 1 && bNearEnough && node.m_shPliesAtRoot > 11 && plies > 9 &&
            context.m_Heuristics.m_cQuickerMateNesting == 0 && context.m_Evaluation.m_cDeepeningNesting == 0 && !bOneColourReduction) {
            context.m_Evaluation.m_shQuickMateProbeDepth = 0;
            for (int i = 1; i < kept; ++i) {
                TChessboard* after = node.CopyToNextSlot();
                TMove move = replies[i];
                if (after->MakeBlackMove<false>(move) <= 0)
                    continue;
                const int code = after->ProbeQuickMateAtNode();
                if (code == 0)
                    continue;
                if (const int result = answerOfProbe(code, *after, replies[i], true); result != 0)
                    return result;
            }
        }

        const bool bForcedMate = (heuristics & SH_FINDFORCEDMATE) != 0;
        constexpr uint32_t NO_DEEPENING = SH_SEASNAKE | SH_USEBLOCKBLACKPAWNSLEVEL | SH_ZUGZWANGTRIANGLES |
                                          SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK;
        if (plies > 13 && context.m_Evaluation.m_cEvaluationNesting == 0 && !(heuristics & NO_DEEPENING) &&
            (!bForcedMate || context.m_Heuristics.m_bFFMPreliminaryEdgePass || context.m_Heuristics.m_cFFMWithOtherHeuristics > 0 || context.m_Heuristics.m_bFFMCustom)) {
            const bool bEveryReply = ShouldProbeEveryReply(node, bBasic);
            if (plies < 21 || bForcedMate)
                frame.m_cDeepeningLimit = 6;
            const int last = frame.m_cDeepeningLimit;
            const int first = context.m_Evaluation.m_shQuickMateProbeDepth + 2;
            if (first <= last) {
                for (int i = first == last ? 1 : 0; i < kept; ++i) {
                    TChessboard* after = node.CopyToNextSlot();
                    TMove move = replies[i];
                    if (after->MakeBlackMove<false>(move) <= 0)
                        continue;
                    if (!bEveryReply) {
                        const uint8_t type = node.m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK;
                        // The basic copies probe a reply that takes a piece, the others one that
                        // moves a piece.
                        const uint8_t piece = node.m_cFields[bBasic ? move.m_cTo : move.m_cFrom] & FIGURE_TYPE_MASK;
                        const bool bPromising =
                            IsOfficerType(piece) || (move.m_cPromotion & FIGURE_TYPE_MASK) != 0 || after->IsLastMoveToBlockedFigureField() ||
                            (type == FIGURE_PAWN && after->TestPawnPathToPromotion(FileOf(move.m_cTo), RankOf(move.m_cTo)) != 0) ||
                            ((heuristics & SH_ASSERTBLACKKINGSURROUNDED) && type == FIGURE_KING &&
                             after->CanBlackKingWalkToOpenField(2, after->m_cBlackKingFile, after->m_cBlackKingRank));
                        if (!bPromising)
                            continue;
                    }
                    if (g_pGlobalRegisterContainer && g_pGlobalRegisterContainer->FindLoadedRegister(*after))
                        continue;
                    const int code = after->SearchMateByDeepening(static_cast<uint16_t>(first), static_cast<uint16_t>(last), true);
                    if (code == 0)
                        continue;
                    if (const int result = answerOfProbe(code, *after, replies[i], false); result != 0)
                        return result;
                }
            }
        }
    }
    return kept;
}

// Black's men beside its king, counted: one of them. Most full boards have two black pawns or
// more, which one compare tells before the sum.
inline bool HasOneBlackManBesideKing(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    if (n[COUNT_BLACK_PAWNS] > 1) [[likely]]
        return false;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] + n[COUNT_BLACK_PAWNS] == 1;
}

// The first-pass node of the searches' copy: the copy that asks the cut-off plan where it may
// cover replies. Out of line, so that the other nodes' calls stay plain jumps to their copy.
[[gnu::noinline]] int FilterFirstPassReplies(TChessboard* board, int count, TMove* replies)
{
    // No plan there: the test it would answer for gives the same, and the plan costs more than
    // it saves on those nodes.
    if (HasOneBlackManBesideKing(*board))
        return FilterReplies<true, false, false, false, false, false, true>(board, count, replies);
    if (const TQuietCutOffReplies plan = PlanQuietCutOffReplies(*board); plan.CoversAny())
        return FilterReplies<true, false, false, false, false, true>(board, count, replies, plan);
    return FilterReplies<true, false, false, false, false>(board, count, replies);
}

} // namespace

template <bool bVerifyHeuristics, bool bLogMoves, bool bLevelSearch, bool bBasic>
int FilterDefences(TChessboard* board, int count, TMove* replies)
{
    // The bare-king, judged-steps and cut-off plan copies only for the copy the searches run
    // most: the others would be doubled for few nodes.
    if constexpr (bVerifyHeuristics && !bLogMoves && !bLevelSearch && !bBasic) {
        if (board->m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING)
            return FilterReplies<bVerifyHeuristics, bLogMoves, bLevelSearch, bBasic, true>(board, count, replies);
        // The cut-off test runs in the first pass only.
        if (board->m_cPass <= 1)
            return FilterFirstPassReplies(board, count, replies);
        if (HasOneBlackManBesideKing(*board))
            return FilterReplies<bVerifyHeuristics, bLogMoves, bLevelSearch, bBasic, false, false, true>(board, count, replies);
    }
    return FilterReplies<bVerifyHeuristics, bLogMoves, bLevelSearch, bBasic, false>(board, count, replies);
}

// The copies the searches call: the full filter per flavour, and the reduced form.
template int FilterDefences<true, false, false, false>(TChessboard*, int, TMove*);
template int FilterDefences<true, true, false, false>(TChessboard*, int, TMove*);
template int FilterDefences<false, false, false, false>(TChessboard*, int, TMove*);
template int FilterDefences<false, true, false, false>(TChessboard*, int, TMove*);
template int FilterDefences<true, true, true, false>(TChessboard*, int, TMove*);
template int FilterDefences<true, false, true, false>(TChessboard*, int, TMove*);
template int FilterDefences<true, false, false, true>(TChessboard*, int, TMove*);
template int FilterDefences<true, true, false, true>(TChessboard*, int, TMove*);
template int FilterDefences<false, false, false, true>(TChessboard*, int, TMove*);
