#include "board/chessboard.h"
#include "board/black_attack_test.h"
#include "board/check_state_after_move.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/make_move_shared.h"
#include "board/reversible_plies.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t EDGE_HEURISTICS = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;

int Sign(int v) { return (v > 0) - (v < 0); }
bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The copies of the one White make-move routine.
enum : int {
    WHITE_MOVE_ENGINE,          // the search
    WHITE_MOVE_INTERFACE,       // user commands, the front end and the file reader
    WHITE_MOVE_VERIFICATION,    // checking precalculated data
    WHITE_MOVE_TRIAL,           // the mate probes: the mechanics, legality and check state only
    WHITE_MOVE_TRIAL_INTERFACE, // the same for the interface's own short tests
    WHITE_MOVE_QUIET,           // the search's moves that meet none of the rare steps (below)
    WHITE_MOVE_QUIET_KING,      // the quiet copy's king steps, the one kind that calls out
    WHITE_MOVE_CAPTURE,         // the quiet copy's captures: the search's copy, the figure known
    WHITE_MOVE_QUIET_NODE,      // the quiet copy for a node that vouches for its part of the tests
    WHITE_MOVE_QUIET_NODE_KING, // that copy's king steps: the quiet king copy with the node's word
};

// The moves the search makes most: no capture, promotion, en passant or castling, no one-colour
// play, a figure move not in check, and no run of reversible moves to count anew. Their copy
// leaves out the steps that call out, so that it keeps its values in registers the calls would
// have it save and spill. Read before any step writes, from what the steps themselves test.
// The tests every kind shares come before the dispatch on the figure's code, the others in its
// case: there the kind is known, and a figure other than a pawn needs no pawn test at all.
// A capture that passes the first two tests goes to the capture copy, which knows them passed.
// bQuietNode: the node moved from (the board's previous board, of which it is a copy) plays no
// one-colour mode, White is not in check there, its run of reversible plies is its own and its
// first White move is made; the node's caller tests that once for all its moves, so that these
// tests read the move alone.
template <bool bQuietNode>
[[gnu::always_inline]] inline bool IsFreeOfPromotionAndOneColourPlay(const TChessboard& board, const TMove& move)
{
    return !((!bQuietNode && (board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE)) || (move.m_cPromotion & FIGURE_TYPE_MASK));
}

template <uint8_t nType, bool bQuietNode>
[[gnu::always_inline]] inline bool IsQuietForFigure(const TChessboard& board, const TMove& move)
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    if constexpr (nType == FIGURE_KING) {
        // A step at most one file sideways: castling, and any longer move, is made in full, so
        // that the king copy's check state knows the king stepped.
        if (static_cast<unsigned>(FileOf(to) - FileOf(from) + 1) > 2u)
            return false;
    } else if ((nType == FIGURE_PAWN && FileOf(to) != FileOf(from)) || (!bQuietNode && board.m_cWhiteKingCheck != -1)) {
        return false;
    }
    // A pawn's code may carry the blocked bit, which the reversible test counts as a figure: such
    // a pawn is made in full, so that the quiet pawn copy knows its move ends the run. The
    // dispatch compares whole codes, so such a pawn never comes here.
    // A figure's quiet move also needs a previous board (the search's copies always have one), so
    // that keeping the run's count need not test for it; a board without one is made in full.
    if constexpr (nType == FIGURE_PAWN || bQuietNode) {
        return true;
    } else {
        const TChessboard* before = board.m_pPrevious;
        return before && before->m_pReversibleLink == before->m_pPrevious;
    }
}

// The board's part of the guards: plies and the context index fixed arrays.
[[gnu::always_inline]] inline bool IsSlotBoard(const TChessboard& board)
{
    return board.m_shPliesLeft != 0 && board.m_shPliesLeft <= POSITION_STACK_SLOTS && board.m_pAnalysisContext;
}

// Copies that leave out the root removal of the black bishop in mode 3, the king's refusal
// under the single-queen mate and the refusal of a bare-king capture.
constexpr bool IsInterfaceKind(int kind) { return kind == WHITE_MOVE_INTERFACE || kind == WHITE_MOVE_TRIAL_INTERFACE; }
constexpr bool IsTrialKind(int kind) { return kind == WHITE_MOVE_TRIAL || kind == WHITE_MOVE_TRIAL_INTERFACE; }
// The two entries of the quiet copy, and with them its king copy.
constexpr bool IsQuietEntry(int kind) { return kind == WHITE_MOVE_QUIET || kind == WHITE_MOVE_QUIET_NODE; }
constexpr bool IsQuietKingKind(int kind) { return kind == WHITE_MOVE_QUIET_KING || kind == WHITE_MOVE_QUIET_NODE_KING; }
constexpr bool IsQuietKind(int kind) { return IsQuietEntry(kind) || IsQuietKingKind(kind); }

// One-colour play: the fields and lines the mode leaves White; false refuses the move. The
// separated black bishop leaves the board at the root (not in the interface copies).
template <bool bInterface>
[[gnu::noinline, gnu::cold]] bool KeepsOneColourPlay(TChessboard& board, uint8_t from, uint8_t to, uint8_t moving)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    switch (board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) {
    case ONE_COLOR_WHITE_FIELDS_ONLY:
    case ONE_COLOR_BLACK_FIELDS_ONLY:
        if (FieldColour(to) != static_cast<int>((board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) == ONE_COLOR_WHITE_FIELDS_ONLY))
            return false;
        if (moving == WHITE_PAWN && to == from + 16)
            return false;
        break;
    case ONE_COLOR_SEPARATED_BLACK_BISHOP:
        if (!bInterface && board.m_shPliesLeft == board.m_shPliesAtRoot)
            for (int f = 0; f < 64; ++f)
                if (board.m_cFields[f] == BLACK_BISHOP) {
                    board.m_cFields[f] = 0;
                    LowerCount(board.m_cFigureCounts[COUNT_BLACK_BISHOPS]);
                    break;
                }
        if (context.m_Heuristics.m_OneColorForbiddenFields.Contains(to) || context.m_Heuristics.m_OneColorBarrierFields.Contains(to))
            return false;
        if (board.m_pPrevious && board.m_pPrevious->m_pPrevious && context.m_Heuristics.m_OneColorForbiddenFields.Contains(board.m_LastMove.m_cFrom))
            return false;
        if (moving != WHITE_KING && moving != WHITE_KNIGHT) {
            const int df = Sign(FileOf(to) - FileOf(from)), dr = Sign(RankOf(to) - RankOf(from));
            // At most six fields lie between; a move off its line never walks off the board.
            int f = FileOf(from) + df, r = RankOf(from) + dr;
            for (int steps = 0; steps < 6 && f >= 0 && f < 8 && r >= 0 && r < 8 && f + 8 * r != to; ++steps) {
                if (context.m_Heuristics.m_OneColorBarrierFields.Contains(static_cast<uint8_t>(f + 8 * r)))
                    return false;
                f += df;
                r += dr;
            }
        }
        break;
    default:
        break;
    }
    return true;
}

// A promotion's figure, counts and lists.
template <bool bVerification>
[[gnu::noinline, gnu::cold]] void PlaceWhitePromotion(TChessboard& board, const TMove& move, uint8_t promotion)
{
    board.m_cFields[move.m_cTo] = static_cast<uint8_t>(FIGURE_WHITE + promotion);
    board.UpdateCountsOnWhitePromotion(move);
    if constexpr (!bVerification) {
        if (promotion == FIGURE_QUEEN)
            board.m_shState |= STATE_QUEEN_PROMOTED;
        if (promotion & FIGURE_ROOK)
            board.m_shNodeFlags &= ~NODE_FLAG_BLACK_NEAR_KING;
        else if ((board.m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) && board.CountBlackFiguresAroundBlackKing() == 0)
            board.m_shNodeFlags &= ~NODE_FLAG_BLACK_NEAR_KING;
    }
}

// Castling moves the rook, if it is still the root's and never moved in the line; false refuses.
[[gnu::noinline, gnu::cold]] bool MoveWhiteCastlingRook(TChessboard& board, uint8_t to)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    const uint8_t home = FileOf(to) == 6 ? 7 : 0;
    const uint8_t target = FileOf(to) == 6 ? 5 : 3;
    const TChessboard* root = context.m_Pass.m_pRootBoard;
    if (!board.m_pPrevious || !root || board.m_pPrevious->m_cFields[home] != root->m_cFields[home])
        return false;
    for (const TChessboard* b = board.m_pPrevious; b && b != root; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == home)
            return false;
    board.m_cFields[target] = board.m_cFields[home];
    board.m_cFields[home] = 0;
    if (board.m_cWhiteRooks[0] == home)
        board.m_cWhiteRooks[0] = target;
    else
        board.m_cWhiteRooks[1] = target;
    return true;
}

// A White capture: the promotion count of Black, the bare black king, the wrong bishop; false
// refuses a capture that leaves bishops of one colour alone against the bare king. Out of line
// but not cold, as Black's capture records: the search makes captures often.
template <bool bInterface>
[[gnu::noinline]] bool ReviewWhiteCapture(TChessboard& board, uint8_t to, uint8_t captured, bool bPawn)
{
    const uint16_t promoted = board.m_shState & STATE_BLACK_PROMOTIONS;
    if (!(captured & FIGURE_PAWN) && (promoted == 1 || promoted == 2) && board.m_pPrevious && board.m_pPrevious->IsPromotedBlackFigure(to))
        board.m_shState = static_cast<uint16_t>(board.m_shState - 1);

    const uint8_t* n = board.m_cFigureCounts;
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] +
            n[COUNT_BLACK_PAWNS] ==
        0) {
        if (!bInterface &&
            n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_PAWNS] == 0) {
            // Bishops alone mate only when they stand on fields of both colours.
            int first = -1;
            bool bBothColours = false;
            for (int f = 0; f < 64 && !bBothColours; ++f)
                if (board.m_cFields[f] == WHITE_BISHOP) {
                    if (first < 0)
                        first = f;
                    else if (FieldColour(f) != FieldColour(first))
                        bBothColours = true;
                }
            if (!bBothColours)
                return false;
        }
        board.m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
    }

    const bool bOnlyOneBishop = n[COUNT_WHITE_BISHOPS] == 1 && n[COUNT_WHITE_KNIGHTS] == 0 &&
                                n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_QUEENS] == 0;
    if (bPawn) {
        const bool bRookFile = FileOf(to) == 0 || FileOf(to) == 7;
        if (!(board.m_shState & STATE_WRONG_BISHOP)) {
            if (bOnlyOneBishop && bRookFile && FieldColour(board.m_cWhiteBishops[0]) != FieldColour(56 + FileOf(to)) &&
                board.AreWhitePawnsOnOneRookFile())
                board.m_shState |= STATE_WRONG_BISHOP;
        } else if (!bRookFile) {
            board.m_shState &= ~STATE_WRONG_BISHOP;
        }
    } else if (bOnlyOneBishop && n[COUNT_WHITE_PAWNS] > 0) {
        int pawnFile = 0;
        for (int f = 0; f < 64; ++f)
            if (IsWhitePawnFigure(board.m_cFields[f])) { // blocked or not, its file decides
                pawnFile = FileOf(f);
                break;
            }
        if (FieldColour(board.m_cWhiteBishops[0]) != FieldColour(56 + pawnFile) && board.AreWhitePawnsOnOneRookFile())
            board.m_shState |= STATE_WRONG_BISHOP;
    }
    return true;
}

// A capture the review of Black's material leaves as it is, told by the counts after it: no
// promoted black figure and no wrong bishop to track, Black keeps a man besides its king, and
// White a queen, rook or knight (so not a lone bishop). Most captures are such; the call and
// the registers it saves cost more than the review's own tests.
[[gnu::always_inline]] inline bool IsPlainWhiteCapture(const TChessboard& board)
{
    static_assert(COUNT_WHITE_QUEENS == 0 && COUNT_BLACK_QUEENS == 1 && COUNT_WHITE_ROOKS == 2 && COUNT_BLACK_ROOKS == 3 &&
                  COUNT_WHITE_BISHOPS == 4 && COUNT_BLACK_BISHOPS == 5 && COUNT_WHITE_KNIGHTS == 6 && COUNT_BLACK_KNIGHTS == 7);
    uint64_t counts;
    std::memcpy(&counts, board.m_cFigureCounts, sizeof(counts));
    constexpr uint64_t WHITE_QUEENS_ROOKS_KNIGHTS = 0x00FF'0000'00FF'00FFull;
    constexpr uint64_t BLACK_FIGURES = 0xFF00'FF00'FF00'FF00ull;
    return !(board.m_shState & (STATE_BLACK_PROMOTIONS | STATE_WRONG_BISHOP)) && (counts & WHITE_QUEENS_ROOKS_KNIGHTS) &&
           ((counts & BLACK_FIGURES) || board.m_cFigureCounts[COUNT_BLACK_PAWNS]);
}

// A capture after which the review below only clears the register flag: two plies or fewer
// left (the register does not pay, the edge heuristics wait for more than nine), no blocked
// figures, no knight hunt, no quicker-mate look-up, and White keeps a pawn or a line figure
// (so the knights' rule does not apply).
[[gnu::always_inline]] inline bool IsPlainCaptureNearTheEnd(const TChessboard& board, uint16_t pliesLeft)
{
    return pliesLeft < 3 && !(board.m_nSpecialHeuristics & (SH_DONTLETFIGUREUNBLOCK | SH_CAPTUREKNIGHT)) &&
           board.m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting == 0 &&
           (pliesLeft <= 1 || board.m_cFigureCounts[COUNT_WHITE_PAWNS] || !check_state::HasNoSliders<true>(board.m_cFigureCounts));
}

// After a capture: the blocked-figure entry, the register probe, the hopeless knight endings
// (false refuses) and the on-the-fly relaxation of the edge heuristics.
template <int nKind>
[[gnu::noinline]] bool ReviewAfterWhiteCapture(TChessboard& board, uint8_t captured, uint8_t captureField, uint16_t pliesLeft)
{
    constexpr bool bInterface = IsInterfaceKind(nKind);
    constexpr bool bVerification = nKind == WHITE_MOVE_VERIFICATION;
    TAnalysisContext& context = *board.m_pAnalysisContext;
    if (!bVerification && (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
        bool bFound = false;
        for (uint8_t& blocked : board.m_cBlockedFigures)
            if (blocked == captureField) {
                blocked = NO_FIELD;
                bFound = true;
                break;
            }
        if (bFound && (board.m_nSpecialHeuristics & SH_KEYFIELD) && context.m_Heuristics.m_cKeyField < 64 &&
            KingDistance(captureField, context.m_Heuristics.m_cKeyField) == 1 && (captured & FIGURE_ROOK)) {
            board.m_nSpecialHeuristics &= ~SH_KEYFIELD;
            board.m_shState &= ~STATE_KEY_FIELD;
            board.m_nHeuristicParams = board.ComputeHeuristicParams();
        }
    }

    if constexpr (!bVerification)
        board.ProbeGlobalRegisterAfterMaterialChange<true>();

    const uint8_t* n = board.m_cFigureCounts;
    const int blackFigures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const int blackHeavy = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS];
    // Knights alone cannot force mate: such a capture is kept only when it mates at once.
    if (!bInterface && pliesLeft > 1 && n[COUNT_WHITE_PAWNS] == 0 && n[COUNT_BLACK_PAWNS] == 0 && n[COUNT_WHITE_BISHOPS] == 0 &&
        n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_KNIGHTS] <= 2) {
        const int bkFile = board.m_cBlackKingFile, bkRank = board.m_cBlackKingRank;
        if (blackFigures == 0) {
            if (n[COUNT_WHITE_KNIGHTS] != 2 || (board.m_shState & STATE_EDGE_DISTANCE) != 0 || board.m_cBlackKingCheck == -1 ||
                board.HasBlackKingFlightFieldFrom(bkFile, bkRank))
                return false;
        } else if (blackFigures == blackHeavy) {
            const bool bCorner = IsCorner(bkFile, bkRank);
            bool bAllowed = false;
            if (n[COUNT_BLACK_ROOKS] == 0)
                bAllowed = bCorner && board.m_cBlackKingCheck != -1;
            else
                bAllowed = bCorner && !board.HasBlackKingFlightFieldFrom(bkFile, bkRank);
            if (!bAllowed) {
                if (board.m_cBlackKingCheck == -1 || board.HasBlackKingFlightFieldFrom(bkFile, bkRank))
                    return false;
                const int checker = board.m_cBlackKingCheck;
                if (checker < 64) {
                    if (KingDistance(checker, FieldOf(bkFile, bkRank)) == 1 &&
                        !board.IsFieldAttackedByWhite(FileOf(checker), RankOf(checker)))
                        return false;
                    uint8_t defender;
                    if (board.FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &defender))
                        return false;
                }
            }
        }
    }

    if (!bVerification && context.m_Heuristics.m_bAutoRelaxEdgeHeuristics && !(captured & FIGURE_PAWN)) {
        const uint32_t h = board.m_nSpecialHeuristics;
        if (h & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) {
            const bool bAssert = (h & SH_ASSERTBLACKKINGSURROUNDED) != 0;
            const int whiteQueens = n[COUNT_WHITE_QUEENS];
            const int whiteFigures = whiteQueens + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
            const bool bBlackReduced =
                blackFigures == 0 ||
                (blackFigures == 1 && n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 1 && whiteQueens > 0);
            if (pliesLeft > 9 && !((h & SH_KEEPKINGONTHEEDGE) && context.m_Heuristics.m_bDontLetBlackKingMove) &&
                whiteQueens + n[COUNT_WHITE_ROOKS] > 0 && bBlackReduced && context.m_Heuristics.m_cUnblockableBlackFigures != 0) {
                bool bWanted = !bAssert && (whiteQueens > 0 || (n[COUNT_BLACK_PAWNS] < 5 && board.CountBlackPawnsNearBlackKing(1) < 3));
                if (!bWanted && context.m_Heuristics.m_cRootBlackMajorCount != 0) {
                    const int kingDistance = std::max(std::abs(board.m_cWhiteKingFile - board.m_cBlackKingFile),
                                                      std::abs(board.m_cWhiteKingRank - board.m_cBlackKingRank));
                    bWanted = whiteFigures > 1 || (whiteQueens > 0 && kingDistance <= 3);
                }
                if (bWanted && !board.IsWhiteHeavyFigureEnPrise(0xFF)) {
                    int firstBlackPawn = 64;
                    for (int f = 0; f < 64; ++f)
                        if ((board.m_cFields[f] & (FIGURE_BLACK | FIGURE_PAWN)) == (FIGURE_BLACK | FIGURE_PAWN)) {
                            firstBlackPawn = f;
                            break;
                        }
                    if (firstBlackPawn >= 16) {
                        if (!bAssert)
                            board.m_nSpecialHeuristics = (board.m_nSpecialHeuristics & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
                        else
                            board.m_nSpecialHeuristics &= ~SH_ASSERTBLACKKINGSURROUNDED;
                        if (whiteQueens + n[COUNT_WHITE_ROOKS] == 1)
                            board.m_nSpecialHeuristics |= SH_SAVEQUEENROOK;
                        board.m_nHeuristicParams = board.ComputeHeuristicParams();
                    }
                }
            }
        } else if ((h & SH_CAPTUREKNIGHT) && captured == BLACK_KNIGHT) {
            board.m_nSpecialHeuristics &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_CAPTUREKNIGHT);
            board.m_nHeuristicParams = board.ComputeHeuristicParams();
        }
    }
    return true;
}

// After a promotion: the register probe; a queen checking along the black king's line that
// Black cannot take ends the edge heuristics.
[[gnu::noinline, gnu::cold]] void ReviewWhitePromotion(TChessboard& board, uint8_t to, uint8_t promotion)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    board.ProbeGlobalRegisterAfterMaterialChange<true>();
    const uint32_t h = board.m_nSpecialHeuristics;
    const uint8_t* n = board.m_cFigureCounts;
    const int whiteFigures = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    if (promotion == FIGURE_QUEEN && (h & EDGE_HEURISTICS) &&
        (!context.m_Heuristics.m_bDontLetBlackKingMove || (h & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED))) &&
        whiteFigures >= 2 && !context.m_Heuristics.m_bKeepEdgeHeuristicsOnQueenPromotion && board.m_cBlackKingCheck == to &&
        (FileOf(to) == board.m_cBlackKingFile || RankOf(to) == board.m_cBlackKingRank)) {
        const bool bKingTakes = KingDistance(to, FieldOf(board.m_cBlackKingFile, board.m_cBlackKingRank)) == 1 &&
                                !board.IsFieldAttackedByWhite(FileOf(to), RankOf(to));
        uint8_t defender;
        if (!bKingTakes && !board.FindBlackAttackerOfField(FileOf(to), RankOf(to), &defender)) {
            board.m_nSpecialHeuristics &= ~EDGE_HEURISTICS;
            board.m_nHeuristicParams = board.ComputeHeuristicParams();
        }
    }
    if ((board.m_shState & STATE_WRONG_BISHOP) && !(n[COUNT_WHITE_BISHOPS] == 1 && n[COUNT_WHITE_PAWNS] > 0))
        board.m_shState &= ~STATE_WRONG_BISHOP;
}

} // namespace

template void TChessboard::UpdateCheckStateAfterMove<true>(uint8_t, uint8_t, bool, bool, int);
template void TChessboard::UpdateCheckStateAfterMove<false>(uint8_t, uint8_t, bool, bool, int);

// Hot: by its many early exits the inliner would rate the quiet copy's small shared steps
// unlikely and leave them calls.
template <int nKind>
[[gnu::hot]] bool TChessboard::MakeWhiteMoveSteps(TMove& move, [[maybe_unused]] const uint64_t lineFields)
{
    constexpr bool bInterface = IsInterfaceKind(nKind);
    constexpr bool bVerification = nKind == WHITE_MOVE_VERIFICATION;
    constexpr bool bTrial = IsTrialKind(nKind);
    constexpr bool bQuiet = IsQuietKind(nKind);
    // The quiet copy hands its king steps on, so that its other moves make no call and save no
    // registers; that copy knows the guards and the quiet test passed, and that the king moved.
    constexpr bool bQuietKing = IsQuietKingKind(nKind);
    constexpr bool bQuietNode = nKind == WHITE_MOVE_QUIET_NODE;
    // The node's copy and its king copy: the node vouches that its first White move is made, and
    // the caller reads no move it made this way.
    constexpr bool bNodeVouches = bQuietNode || nKind == WHITE_MOVE_QUIET_NODE_KING;
    // The quiet copy hands on its captures too: the guards, the one-colour and the promotion tests
    // passed, the field taken holds a figure (so no en passant) and the dispatch named the figure.
    constexpr bool bCapture = nKind == WHITE_MOVE_CAPTURE;
    constexpr bool bGuarded = bQuietKing || bCapture;
    const uint8_t from = move.m_cFrom;
    const uint8_t to = move.m_cTo;
    // Fields, plies and the context index fixed arrays: a move or board outside them is refused.
    // The quiet copy's callers test the board's part (MakeWhiteMove) or know it (MakeWhiteMoveInSlot).
    if (!bGuarded && ((from | to) >= 64 || (!IsQuietEntry(nKind) && !IsSlotBoard(*this))))
        return false;
    // The type is tested only when the move promotes: one branch for the common move.
    // The quiet copy knows: no promotion, no capture, no en passant, no castling.
    const uint8_t promotion = bQuiet || bCapture ? 0 : move.m_cPromotion & FIGURE_TYPE_MASK;
    if (promotion && !IsPromotionTypeAllowed(promotion)) [[unlikely]]
        return false;
    // The context is read again where a step needs it, not held in a register for the whole
    // routine: most moves need it once, at the end.
    auto context = [this]() -> TAnalysisContext& { return *m_pAnalysisContext; };
    const uint8_t moving = m_cFields[from];
    // The quiet copy tests the colour with the kind: its dispatch compares whole codes, and one
    // of no White figure goes to the full copy, which refuses it.
    if (!bGuarded && !IsQuietEntry(nKind) && !(moving & FIGURE_WHITE))
        return false;

    // 1. One-colour play.
    if (!bVerification && !bQuiet && !bCapture && (m_cCaptures & CAPTURES_ONE_COLOUR_MODE)) [[unlikely]]
        if (!KeepsOneColourPlay<bInterface>(*this, from, to, moving))
            return false;

    // Steps 2 to 12, once for a kind of figure the caller already knows (0: read from the code),
    // so that the figure-kind tests of the steps and of the check state fold away.
    auto steps = [&]<uint8_t nType>() __attribute__((always_inline)) -> bool {
        // The quiet copy's tests of the kind it dispatched on; a move that fails them is made in full.
        if constexpr (IsQuietEntry(nKind))
            if (!IsQuietForFigure<nType, bQuietNode>(*this, move)) [[unlikely]]
                return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
        const uint8_t type = nType ? nType : bQuietKing ? FIGURE_KING : moving & FIGURE_TYPE_MASK;
        // 2. En-passant mark. The move is kept whole before its value byte is written: reading it
        // back whole right after that store would stall the load.
        const bool bPawn = nType ? nType == FIGURE_PAWN : (moving & FIGURE_PAWN) != 0;
        const bool bEnPassant = !bQuiet && !bCapture && bPawn && m_cFields[to] == 0 && FileOf(to) != FileOf(from);
        const uint32_t made = MoveWordWithValue(move, bEnPassant ? 1 : 0);
        // The white king as the move finds it, read before the fields are written (each byte
        // written could be any of the board's values, which the compiler would read again).
        const uint8_t kingFile = static_cast<uint8_t>(m_cWhiteKingFile), kingRank = static_cast<uint8_t>(m_cWhiteKingRank);
        // The node's copies leave the byte: their one caller makes each move on a copy it never reads again.
        if constexpr (!bNodeVouches)
            move.m_cValue = bEnPassant ? 1 : 0;

        // 3. Placing the figure.
        uint8_t captured = bQuiet ? 0 : m_cFields[to];
        // The quiet copy found the field taken, and called the capture copy with nothing changed.
        if (bCapture && !captured)
            __builtin_unreachable();
        if (promotion) [[unlikely]]
            PlaceWhitePromotion<bVerification>(*this, move, promotion);
        else
            m_cFields[to] = moving;
        m_cFields[from] = 0;

        // 4. By the moving figure: bookkeeping and legality.
        // Both on the board in one test: a negative value sets the high bit of the union.
        const bool bKingPresent = (kingFile | kingRank) <= 7;
        // The line from the white king through an emptied field must not open onto a black slider;
        // in check, the king must simply not be attacked afterwards.
        auto isKingExposed = [this, bKingPresent, kingFile, kingRank, lineFields](int through) {
            // No black slider at all, as against a bare king: out of check no line to look at.
            // The quiet copies move out of check only and ask it first: where Black has no
            // slider, their moves stop here before the king's fields are looked at.
            if (IsQuietKind(nKind) && check_state::HasNoSliders<false>(m_cFigureCounts))
                return false;
            // The node's copy knows the fields whose figure may open a line (its moves are all
            // from 'from'): from any other, the line from the king meets what it met before.
            // Without a king there are none. So does the capture copy when the node's copy hands
            // a capture on (its other callers give every field).
            if constexpr (nKind == WHITE_MOVE_QUIET_NODE) {
                if (!((lineFields >> through) & 1))
                    return false;
            } else if ((nKind == WHITE_MOVE_CAPTURE && !((lineFields >> through) & 1)) || !bKingPresent) {
                return false;
            }
            if (!IsQuietKind(nKind) && m_cWhiteKingCheck != -1)
                return IsFieldAttackedByBlack(kingFile, kingRank);
            if (!IsQuietKind(nKind) && check_state::HasNoSliders<false>(m_cFigureCounts))
                return false;
            const int king = kingFile + 8 * kingRank;
            const int d = DIRECTION_BETWEEN[king][through];
            if (d < 0)
                return false;
            const bool bStraight = !IsDiagonalDirection(d);
            if (bStraight ? m_cFigureCounts[COUNT_BLACK_QUEENS] + m_cFigureCounts[COUNT_BLACK_ROOKS] == 0
                          : m_cFigureCounts[COUNT_BLACK_QUEENS] + m_cFigureCounts[COUNT_BLACK_BISHOPS] == 0)
                return false;
            const uint8_t mask = bStraight ? 0x88 : 0x84;
            const int step = DIRECTION_OFFSET[d];
            int s = king;
            for (int left = RAY_LENGTH[king][d]; left > 0; --left) {
                s += step;
                if (const uint8_t code = m_cFields[s])
                    return (code & mask) == mask;
            }
            return false;
        };

        switch (type) {
        case FIGURE_KING: {
            // From the e-file to the c- or g-file: files 2 and 6 are the two that give 6 with bit 2 set.
            if (!bQuiet && FileOf(from) == 4 && (FileOf(to) | 4) == 6) [[unlikely]]
                if (!MoveWhiteCastlingRook(*this, to))
                    return false;
            if constexpr (!bInterface && !bVerification)
                if ((m_nSpecialHeuristics & SH_SINGLEQUEENMATE) && context().m_Heuristics.m_SingleQueenMateWhiteFields.Contains(from))
                    return false;
            // The quiet king copy has the test inline, so that it makes no call.
            if (bQuietKing ? AttackedByBlack<true>(*this, FileOf(to), RankOf(to)) : IsFieldAttackedByBlack(FileOf(to), RankOf(to)))
                return false;
            m_cWhiteKingFile = static_cast<int8_t>(FileOf(to));
            m_cWhiteKingRank = static_cast<int8_t>(RankOf(to));
            break;
        }
        case FIGURE_BISHOP:
        case FIGURE_ROOK:
        case FIGURE_QUEEN:
        case FIGURE_KNIGHT: {
            uint8_t* list = nullptr;
            switch (type) {
            case FIGURE_BISHOP: list = m_cWhiteBishops; break;
            case FIGURE_ROOK: list = m_cWhiteRooks; break;
            case FIGURE_KNIGHT: list = m_cWhiteKnights; break;
            default: m_cWhiteQueen = to; break;
            }
            if (list)
                list[list[0] == from ? 0 : 1] = to;
            if (isKingExposed(from)) [[unlikely]]
                return false;
            break;
        }
        default: // pawns
            if (bEnPassant) {
                const uint8_t taken = FieldOf(FileOf(to), RankOf(from));
                captured = BLACK_PAWN;
                m_cFields[taken] = 0;
                // Both fields are empty now, so a rank pin through the two pawns is seen too.
                if (isKingExposed(taken) || (m_cWhiteKingCheck == -1 && isKingExposed(from)))
                    return false;
            } else if (isKingExposed(from)) [[unlikely]] {
                return false;
            }
            break;
        }

        // 5. Capture bookkeeping.
        // Worked out where a capture needs it, not kept across the steps between.
        auto captureField = [=] { return bEnPassant ? static_cast<uint8_t>(to - 8) : to; };
        if (captured) {
            // Only a black figure other than the king can be taken; anything else is no move.
            const int countIndex = FIGURE_COUNT_INDEX[captured];
            if (!(captured & FIGURE_BLACK) || countIndex < 0)
                return false;
            LowerCount(m_cFigureCounts[countIndex]);
            const int slot = (m_cCaptures & CAPTURES_BY_WHITE) >> CAPTURES_BY_WHITE_SHIFT;
            if (slot < 3) {
                context().m_Heuristics.m_cCapturedFigures[CAPTURED_BLACK][slot] = captured;
                context().m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][slot] = captureField();
                m_cCaptures = static_cast<uint8_t>(m_cCaptures + CAPTURES_BY_WHITE_ONE);
            }
        }
        if (captured && !bVerification && !IsPlainWhiteCapture(*this))
            if (!ReviewWhiteCapture<bInterface>(*this, to, captured, bPawn))
                return false;

        // 6-8. The move itself, the black king's check state, one ply less.
        // The move's fields are read again rather than kept across the pin test, and in the quiet
        // copies its word too (the move is as it was made, value byte 0): the test's walk then
        // finds registers free, and the copies save fewer of their own.
        const uint8_t movedFrom = move.m_cFrom, movedTo = move.m_cTo;
        StoreMoveWord(m_LastMove, bQuiet ? MoveWordWithValue(move, 0) : made);
        // A pawn's code may carry the blocked bit, which the reversible test counts as a figure.
        // The quiet copies know their kind: their pawn carries no such bit (its dispatch said so).
        const bool bNotPawn = nType ? nType != FIGURE_PAWN : bQuietKing || (moving & 0x3F) != FIGURE_PAWN;
        // The quiet test found a previous board for a figure (a pawn's run ends without one), and
        // for the king a step.
        if (bQuiet && nType != FIGURE_PAWN && !m_pPrevious)
            __builtin_unreachable();
        if (bQuietKing && static_cast<unsigned>(FileOf(movedTo) - FileOf(movedFrom) + 1) > 2u)
            __builtin_unreachable();
        KeepReversiblePlies<bQuiet>(*this, bNotPawn && !captured);
        UpdateCheckStateAfterMove<true>(movedFrom, movedTo, bEnPassant, bQuietKing, nType ? FIGURE_WHITE | nType : -1);
        --m_shPliesLeft;
        const uint16_t pliesLeft = m_shPliesLeft;
        if constexpr (bTrial) {
            m_cWhiteKingCheck = -1;
            return true;
        }

        // 9. After a capture.
        if (captured) {
            // The review's one write there: too few plies left for the global register.
            if (!bInterface && !bVerification && IsPlainCaptureNearTheEnd(*this, pliesLeft))
                m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
            else if (!ReviewAfterWhiteCapture<bCapture ? WHITE_MOVE_ENGINE : nKind>(*this, captured, captureField(), pliesLeft))
                return false;
        }

        if constexpr (bVerification) {
            m_cWhiteKingCheck = -1;
            return true;
        }

        // 10. The first White move without the sort-indication flag. The node's copies know the
        // node made its first one.
        if (!bNodeVouches && (m_shState & STATE_NO_WHITE_MOVE_YET) && !(move.m_cPromotion & PROMOTION_FLAG_SORT_INDICATION))
            m_shState &= ~STATE_NO_WHITE_MOVE_YET;

        // 11. After a promotion.
        if (promotion) [[unlikely]]
            ReviewWhitePromotion(*this, to, promotion);

        // 12. Done. The quiet copy makes its figure moves only out of check: the field holds -1.
        context().m_Pass.m_shRepetitionPlies[m_shPliesLeft] = 0;
        if constexpr (!IsQuietEntry(nKind))
            m_cWhiteKingCheck = -1;
        return true;
    };
    if constexpr (IsQuietEntry(nKind)) {
        if (!IsFreeOfPromotionAndOneColourPlay<bQuietNode>(*this, move)) [[unlikely]]
            return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
        if (m_cFields[to])
            return MakeWhiteMoveSteps<WHITE_MOVE_CAPTURE>(move, bQuietNode ? lineFields : ~0ull);
        // The kind by tests of the whole code, in the order of its share of the quiet moves (rooks
        // and the king lead where few men stand): one compare each, which tests the colour and the
        // pawn's blocked bit too; a code with any other bit set (a blocked figure) is made in full.
        // A jump table cost every move ten instructions. The last two kinds stay a switch: a longer
        // run of tests the compiler would make a table again.
        if (moving == WHITE_ROOK)
            return steps.template operator()<FIGURE_ROOK>();
        if (moving == WHITE_KING) {
            if (!IsQuietForFigure<FIGURE_KING, bQuietNode>(*this, move))
                return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
            return MakeWhiteMoveSteps<bQuietNode ? WHITE_MOVE_QUIET_NODE_KING : WHITE_MOVE_QUIET_KING>(move);
        }
        if (moving == WHITE_PAWN)
            return steps.template operator()<FIGURE_PAWN>();
        if (moving == WHITE_BISHOP)
            return steps.template operator()<FIGURE_BISHOP>();
        switch (moving) {
        case WHITE_QUEEN: return steps.template operator()<FIGURE_QUEEN>();
        case WHITE_KNIGHT: return steps.template operator()<FIGURE_KNIGHT>();
        // No White figure or no code of a legal position: the full copy, so that this one makes no call.
        default: return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
        }
    } else if constexpr (bCapture) {
        // The kind by tests of the whole code, as in the quiet copy (pawns and the king take most);
        // a blocked figure is made in full.
        if (moving == WHITE_PAWN)
            return steps.template operator()<FIGURE_PAWN>();
        if (moving == WHITE_KING)
            return steps.template operator()<FIGURE_KING>();
        if (moving == WHITE_KNIGHT)
            return steps.template operator()<FIGURE_KNIGHT>();
        if (moving == WHITE_BISHOP)
            return steps.template operator()<FIGURE_BISHOP>();
        switch (moving) {
        case WHITE_ROOK: return steps.template operator()<FIGURE_ROOK>();
        case WHITE_QUEEN: return steps.template operator()<FIGURE_QUEEN>();
        default: return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
        }
    } else {
        return steps.template operator()<0>();
    }
}

template <bool bInterface>
bool TChessboard::MakeWhiteMove(TMove& move)
{
    if constexpr (bInterface) {
        return MakeWhiteMoveSteps<WHITE_MOVE_INTERFACE>(move);
    } else {
        // The board's guards before the move's, which the quiet copy tests: both refuse alike.
        if (!IsSlotBoard(*this))
            return false;
        return MakeWhiteMoveSteps<WHITE_MOVE_QUIET>(move);
    }
}

template <bool bQuietNode>
bool TChessboard::MakeWhiteMoveInSlot(TMove& move, const uint64_t lineFields)
{
    return MakeWhiteMoveSteps<bQuietNode ? WHITE_MOVE_QUIET_NODE : WHITE_MOVE_QUIET>(move, lineFields);
}

uint64_t TChessboard::WhiteFieldsOpeningKingLine() const
{
    const uint8_t kingFile = static_cast<uint8_t>(m_cWhiteKingFile), kingRank = static_cast<uint8_t>(m_cWhiteKingRank);
    // No slider to run a line, as the make-move's counts tell it: none to walk.
    if ((kingFile | kingRank) > 7 || check_state::HasNoSliders<false>(m_cFigureCounts))
        return 0;
    const int king = kingFile + 8 * kingRank;
    uint64_t fields = 0;
    // From each black slider on a line of its kind through the king back to the king, as the
    // make-move's walk would meet it: nothing between opens the line, one White figure is pinned.
    // By the sliders rather than the king's eight lines: few lie on a line with the king.
    for (uint64_t black = FieldsOfColour<FIGURE_BLACK>(m_cFields); black; black &= black - 1) {
        const int slider = std::countr_zero(black);
        const int d = DIRECTION_BETWEEN[king][slider];
        if (d < 0)
            continue;
        const uint8_t mask = FIGURE_BLACK | (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK);
        if ((m_cFields[slider] & mask) != mask)
            continue;
        const int step = DIRECTION_OFFSET[d];
        int first = -1;
        bool bSecond = false;
        for (int s = king + step; s != slider; s += step) {
            if (!m_cFields[s])
                continue;
            if (first >= 0) {
                bSecond = true;
                break;
            }
            first = s;
        }
        if (first < 0)
            return ~0ull;
        if (!bSecond && (m_cFields[first] & FIGURE_WHITE))
            fields |= 1ull << first;
    }
    return fields;
}

template <bool bInterface>
bool TChessboard::TryMakeWhiteMove(TMove& move)
{
    return MakeWhiteMoveSteps<bInterface ? WHITE_MOVE_TRIAL_INTERFACE : WHITE_MOVE_TRIAL>(move);
}

bool TChessboard::MakeWhiteMoveInFull(TMove& move)
{
    return MakeWhiteMoveSteps<WHITE_MOVE_ENGINE>(move);
}

bool TChessboard::MakeWhiteMoveForVerification(TMove& move)
{
    return MakeWhiteMoveSteps<WHITE_MOVE_VERIFICATION>(move);
}

template bool TChessboard::MakeWhiteMove<false>(TMove&);
template bool TChessboard::MakeWhiteMove<true>(TMove&);
template bool TChessboard::MakeWhiteMoveInSlot<false>(TMove&, uint64_t);
template bool TChessboard::MakeWhiteMoveInSlot<true>(TMove&, uint64_t);
template bool TChessboard::TryMakeWhiteMove<false>(TMove&);
template bool TChessboard::TryMakeWhiteMove<true>(TMove&);
