// Making a Black move on a position-stack slot: the mechanics with their bookkeeping, the
// heuristic switches a Black move touches, and the endgame verdicts that end a line White can
// no longer win (result -1).
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/check_state_after_move.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/locks.h"
#include "board/make_move_shared.h"
#include "board/plain_black_king_steps.h"
#include "board/ray_fields.h"
#include "board/reversible_plies.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// The distance of each field from the nearest edge, 0..3: one load per king move.
constexpr std::array<uint8_t, 64> BuildFieldEdgeDistances()
{
    std::array<uint8_t, 64> table{};
    for (int field = 0; field < 64; ++field)
        table[field] = std::min(EDGE_DISTANCE[FileOf(field)], EDGE_DISTANCE[RankOf(field)]);
    return table;
}
constexpr std::array<uint8_t, 64> FIELD_EDGE_DISTANCE = BuildFieldEdgeDistances();

int EdgeDistance(int field) { return FIELD_EDGE_DISTANCE[field & 63]; }
bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

// What a king move onto each field writes: the king's file and rank bytes as one word (file first,
// as the board keeps them) and its edge distance in the state's bits. One entry per move, where
// the bytes worked out and stored one by one cost twice the instructions.
struct TBlackKingFieldEntry {
    uint16_t m_shFileRank;
    uint16_t m_shEdgeBits;
};
constexpr std::array<TBlackKingFieldEntry, 64> BuildBlackKingFieldEntries()
{
    std::array<TBlackKingFieldEntry, 64> table{};
    for (int field = 0; field < 64; ++field)
        table[field] = {static_cast<uint16_t>(FileOf(field) | RankOf(field) << 8),
                        static_cast<uint16_t>(FIELD_EDGE_DISTANCE[field] << STATE_EDGE_DISTANCE_SHIFT)};
    return table;
}
constexpr std::array<TBlackKingFieldEntry, 64> BLACK_KING_FIELD_ENTRIES = BuildBlackKingFieldEntries();

// The pin test after the move: the line from the black king out through the emptied field must
// not end on a white slider of its kind. Inlined: a call here spills the routine's live values.
// A king off the board is exposed on no line, as the walk's tables hold the fields of the board
// only. bTableOnly: it is refused before the table is read, with no direction worked out for it;
// the figures' copy then keeps one register less on its common path. The pawn's and the capture
// copy lay out better with the direction worked out from the king's file and rank, kept there.
template <bool bTableOnly>
[[gnu::always_inline]] inline bool IsBlackKingExposedThrough(const TChessboard& board, int through)
{
    const int king = board.BlackKingField();
    // The table read here, not through a call: this runs for most moves.
    int d;
    if constexpr (bTableOnly) {
        if (king & ~63)
            return false;
        d = DIRECTION_BETWEEN[king][through];
    } else {
        d = (king & ~63) ? DirectionBetweenBySteps(king, through) : DIRECTION_BETWEEN[king][through];
    }
    if (d < 0)
        return false;
    const uint8_t* n = board.m_cFigureCounts;
    const bool bDiagonal = IsDiagonalDirection(d);
    if (bDiagonal ? n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_BISHOPS] == 0 : n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] == 0)
        return false;
    const uint8_t mask = bDiagonal ? WHITE_BISHOP : WHITE_ROOK;
    const int step = DIRECTION_OFFSET[d];
    int s = king;
    for (int left = RAY_LENGTH[king][d]; left > 0; --left) {
        s += step;
        if (const uint8_t code = board.m_cFields[s])
            return (code & mask) == mask;
    }
    return false;
}

// A black pawn attacks the field (from the rank above) and is not pinned to its king.
bool IsAttackedByUnpinnedBlackPawn(const TChessboard& board, int field)
{
    if (field < 0 || field >= 64 || RankOf(field) >= 6 || board.m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;
    const int king = board.BlackKingField();
    for (int side : {-1, +1}) {
        const int file = FileOf(field) + side;
        if (file < 0 || file > 7)
            continue;
        const int pawn = field + 8 + side;
        // A blocked pawn cannot advance but still captures.
        if (!IsBlackPawnFigure(board.m_cFields[pawn]))
            continue;
        const int d = DirectionBetween(king, pawn);
        bool bPinned = false;
        // On the capturing diagonal toward the king the capture keeps the line covered.
        if (d >= 0 && DirectionBetween(pawn, field) != DirectionBetween(pawn, king) &&
            DirectionBetween(field, pawn) != DirectionBetween(pawn, king)) {
            const bool bEdge = FileOf(pawn) == 0 || FileOf(pawn) == 7 || RankOf(pawn) == 0 || RankOf(pawn) == 7;
            const bool bKingOnSameEdge = (FileOf(pawn) == FileOf(king) && (FileOf(pawn) == 0 || FileOf(pawn) == 7)) ||
                                         (RankOf(pawn) == RankOf(king) && (RankOf(pawn) == 0 || RankOf(pawn) == 7));
            if (!bEdge || bKingOnSameEdge)
                bPinned = board.IsFieldPinnedToBlackKing(FileOf(pawn), RankOf(pawn));
        }
        if (!bPinned)
            return true;
    }
    return false;
}

// The move's word as it stands. Read back after its value byte was written 0, it is the word
// MoveWordWithValue(move, 0) gives, without the mask.
[[gnu::always_inline]] inline uint32_t MoveWordAsWritten(const TMove& move)
{
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    return word;
}

// The white figure counts of the first eight counts read as one word, and that word for a lone
// rook or queen.
constexpr uint64_t WHITE_FIGURE_COUNTS = 0xFFull << 8 * COUNT_WHITE_QUEENS | 0xFFull << 8 * COUNT_WHITE_ROOKS |
                                         0xFFull << 8 * COUNT_WHITE_BISHOPS | 0xFFull << 8 * COUNT_WHITE_KNIGHTS;
constexpr uint64_t LONE_WHITE_ROOK_COUNTS = 1ull << 8 * COUNT_WHITE_ROOKS;
constexpr uint64_t LONE_WHITE_QUEEN_COUNTS = 1ull << 8 * COUNT_WHITE_QUEENS;
static_assert(COUNT_WHITE_KNIGHTS < 8 && COUNT_WHITE_PAWNS >= 8);

enum class TKingStepAttack : uint8_t { FREE, ATTACKED, UNKNOWN };

// IsFieldIndexAttackedByWhite for a king step's target, its first tests in line: the white king,
// and where White has no other man than one listed rook or queen (the bare endings), that
// slider's line. The other boards leave the rest unknown, for the tests after the king's out of
// line.
[[gnu::always_inline]] inline TKingStepAttack KingStepTargetAttack(const TChessboard& board, int field)
{
    if (static_cast<unsigned>(board.m_cWhiteKingFile - FileOf(field) + 1) <= 2u &&
        static_cast<unsigned>(board.m_cWhiteKingRank - RankOf(field) + 1) <= 2u)
        return TKingStepAttack::ATTACKED;
    const uint8_t* n = board.m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS])
        return TKingStepAttack::UNKNOWN;
    const uint64_t figures = FieldWord(n, 0) & WHITE_FIGURE_COUNTS;
    const bool bRook = figures == LONE_WHITE_ROOK_COUNTS;
    if (!bRook && figures != LONE_WHITE_QUEEN_COUNTS)
        return TKingStepAttack::UNKNOWN;
    const int slider = bRook ? board.m_cWhiteRooks[0] : board.m_cWhiteQueen;
    if (!board.m_bWhiteFigureListsValid || slider >= 64)
        return TKingStepAttack::UNKNOWN;
    if (field & ~63)
        __builtin_unreachable();
    const int d = DIRECTION_BETWEEN[field][slider];
    if (d < 0 || (bRook && IsDiagonalDirection(d)))
        return TKingStepAttack::FREE;
    const int step = DIRECTION_OFFSET[d];
    for (int s = field + step; s != slider; s += step)
        if (board.m_cFields[s])
            return TKingStepAttack::FREE;
    return TKingStepAttack::ATTACKED;
}

// The board's plies and context are inside the arrays they index: outside them every move is
// refused.
[[gnu::always_inline]] inline bool IsBoardInRange(const TChessboard& board)
{
    return board.m_shPliesLeft != 0 && board.m_shPliesLeft < POSITION_STACK_SLOTS && board.m_pAnalysisContext;
}

// The copies of the one Black make-move routine.
enum : int {
    BLACK_MOVE_ENGINE,       // the search
    BLACK_MOVE_INTERFACE,    // user commands, the front end and the file reader
    BLACK_MOVE_VARIANT,      // replaying a stored variant
    BLACK_MOVE_VERIFICATION, // checking precalculated data
    BLACK_MOVE_QUIET,        // the search's moves that meet none of the rare steps (below)
    BLACK_MOVE_QUIET_KING,   // the same for the moves of the black king
    BLACK_MOVE_QUIET_PAWN,   // and for those of a black pawn that is not blocked
    BLACK_MOVE_KING_STEP,    // the king's copy for a plain quiet step whose attack test was asked before
    BLACK_MOVE_CAPTURE,      // the search's captures of a white man, no promotion, a king's only as a step
    BLACK_MOVE_NODE_QUIET,       // the three quiet copies on a node whose own tests passed
    BLACK_MOVE_NODE_QUIET_KING,
    BLACK_MOVE_NODE_QUIET_PAWN,
    BLACK_MOVE_NODE_FREE,        // the figures', the pawn's and the king's of those for a man
    BLACK_MOVE_NODE_FREE_PAWN,   // the node's list leaves out: they skip the pin test (the
    BLACK_MOVE_NODE_FREE_KING,   // king has none) and the discovery walk
    BLACK_MOVE_NODE_FREE_KING_REST, // that king copy from its attack test on (below)
};

// Where the free figures' copy sends each code: FREE_FIGURE, one of Black's colour alone that
// is no king or pawn, stays; one of another colour goes to the node's listed copy, and a king
// or pawn code to the full copy, as the tests of colour and kind send them. One load for both
// tests, where they cost eight instructions on every figure move of a quiet node.
enum : uint8_t { FREE_FIGURE, FREE_TO_LISTED, FREE_TO_FULL };
constexpr std::array<uint8_t, 256> BuildFreeBlackFigureRoutes()
{
    std::array<uint8_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const int type = code & FIGURE_TYPE_MASK;
        if ((code & (FIGURE_WHITE | FIGURE_BLACK)) != FIGURE_BLACK)
            table[code] = FREE_TO_LISTED;
        else if (type == FIGURE_KING || type == FIGURE_PAWN)
            table[code] = FREE_TO_FULL;
    }
    return table;
}
constexpr std::array<uint8_t, 256> FREE_BLACK_FIGURE_ROUTE = BuildFreeBlackFigureRoutes();

// How the first part of the quiet test sends a move on.
enum class TQuietStart : uint8_t { QUIET, CAPTURE, FULL };

// The moves the search makes most: no capture, promotion, en passant or castling, and none of
// the steps that call out (a figure move in check, blocked figures, the key white figure, the
// flagged king move, the bare-king endings, a run of reversible moves counted anew, the
// material verdicts, the single-queen review). Their copy leaves those steps out, so that it
// keeps its values in registers the calls would have it save and spill. Read before any step
// writes, from the fields and counts the steps themselves test.
//
// The first part decides how a move is refused: a king move it passes is refused by either copy
// with the same writes, so the king's copy asks the rest only of a move its attack test lets
// through. bKing: the king's copy; the other quiet copies leave every king move to the full one.
// bPawn: the pawn's copy; the figures' copy leaves every pawn move to the full one.
// A move onto a white man that passes the tests of promotion and kind is a capture for the
// capture copy: the to field then holds no black figure, so the move is no pass.
template <bool bKing, bool bPawn>
[[gnu::always_inline]] inline TQuietStart QuietBlackMoveStart(const TChessboard& board, const TMove& move, uint8_t moving)
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    // Another king code than the black king's goes to the full copy, and so does a pawn code
    // that reaches the figures' copy (a blocked pawn: the generators make no quiet move of it).
    if constexpr (!bKing) {
        const uint8_t type = moving & FIGURE_TYPE_MASK;
        if (type == FIGURE_KING || (!bPawn && type == FIGURE_PAWN))
            return TQuietStart::FULL;
    } else {
        // A step: castling and any other king move go to the full copy. One bit of the step
        // table, where the files' difference cost twice the instructions; told to the compiler
        // as at most one file aside, so that the tests of castling fold away.
        if (!((KING_STEP_FIELDS[from] >> to) & 1))
            return TQuietStart::FULL;
        if (static_cast<unsigned>(FileOf(to) - FileOf(from) + 1) > 2u)
            __builtin_unreachable();
    }
    const uint8_t target = board.m_cFields[to];
    if (!target)
        return TQuietStart::QUIET;
    return (target & (FIGURE_WHITE | FIGURE_BLACK)) == FIGURE_WHITE ? TQuietStart::CAPTURE : TQuietStart::FULL;
}

// The quiet copies' entry test, before the figure is read: a field off the board, a promotion
// type (and the king's flagged move) and a board without its previous one send the move to the
// full copy, which refuses a field off the board itself. One test of the move word for its
// three bytes, where the bytes tested one by one cost three to four instructions more.
template <bool bKing, bool bNodeQuiet = false>
[[gnu::always_inline]] inline bool IsQuietBlackMoveEntry(const TChessboard& board, const TMove& move)
{
    // The king's flagged move goes to the full copy: one test of the byte for both.
    constexpr uint8_t refused = bKing ? FIGURE_TYPE_MASK | MOVE_FLAG_DEFERRED_CHECK : FIGURE_TYPE_MASK;
    static_assert(offsetof(TMove, m_cFrom) == 0 && offsetof(TMove, m_cTo) == 1 && offsetof(TMove, m_cPromotion) == 2);
    constexpr uint32_t mask = 0xC0u | 0xC0u << 8 | static_cast<uint32_t>(refused) << 16;
    return (MoveWordWithValue(move, 0) & mask) == 0 && (bNodeQuiet || board.m_pPrevious);
}

// bPawn: the pawn's copy, which leaves the moves under the blocked-pawns level to the full copy
// too: one test of the heuristic bits for both, where the pawn step's own test cost two
// instructions on every pawn move. before: the board's previous one, which the board copies.
template <bool bSkipLegality, bool bKing, bool bPawn = false>
[[gnu::always_inline]] inline bool IsQuietBlackMoveRest(const TChessboard& board, const TChessboard* before, const TMove& move,
                                                        uint8_t moving)
{
    const uint8_t from = move.m_cFrom, to = move.m_cTo;
    const uint8_t type = bKing ? FIGURE_KING : moving & FIGURE_TYPE_MASK;
    const uint8_t* n = board.m_cFigureCounts;
    if (type == FIGURE_KING) {
        if (board.m_nSpecialHeuristics & (SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE))
            return false;
        // One word for the counts of queens, rooks and knights (pawns come after them).
        static_assert(COUNT_WHITE_QUEENS == 0 && COUNT_WHITE_ROOKS == 2 && COUNT_WHITE_KNIGHTS == 6 && COUNT_WHITE_PAWNS == 8);
        uint64_t counts;
        std::memcpy(&counts, n, sizeof(counts));
        if ((board.m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) && n[COUNT_WHITE_PAWNS] == 1 &&
            (counts & 0x00FF'0000'00FF'00FFull) == 0)
            return false;
    } else {
        constexpr uint32_t refused = bPawn ? SH_DONTLETFIGUREUNBLOCK | SH_USEBLOCKBLACKPAWNSLEVEL : SH_DONTLETFIGUREUNBLOCK;
        if (board.m_nSpecialHeuristics & refused)
            return false;
        if (type == FIGURE_PAWN && FileOf(to) != FileOf(from))
            return false;
        if (!bSkipLegality && board.m_cBlackKingCheck != -1)
            return false;
    }
    // Not a pawn, or a blocked one (it only captures): the type is tested first, so that the
    // figures' copy, which knows it, needs no second test.
    const bool bReversible = type != FIGURE_PAWN || (moving & 0x3F) != FIGURE_PAWN;
    if (bReversible && before->m_pReversibleLink != before->m_pPrevious)
        return false;
    const uint8_t whitePromotion = before->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK;
    if ((board.m_shState & (STATE_MATERIAL_WATCHED | STATE_WRONG_BISHOP)) || whitePromotion == FIGURE_BISHOP ||
        whitePromotion == FIGURE_KNIGHT)
        return false;
    // The single-queen review's own test, on the plies left after the move.
    return !(board.m_shPliesLeft > 10 && board.m_cPass == 1 && n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_PAWNS] == 0 &&
             n[COUNT_WHITE_QUEENS] == 1);
}

template <bool bSkipLegality, bool bKing, bool bPawn = false>
[[gnu::always_inline]] inline bool IsQuietBlackMoveRest(const TChessboard& board, const TMove& move, uint8_t moving)
{
    return IsQuietBlackMoveRest<bSkipLegality, bKing, bPawn>(board, board.m_pPrevious, move, moving);
}

// The blocks below run on few moves: kept out of line, so that the common move saves and
// spills fewer registers.

// A promotion's figure and counts.
template <bool bVerification>
[[gnu::noinline, gnu::cold]] void PlaceBlackPromotion(TChessboard& board, const TMove& move, uint8_t promotion)
{
    board.m_cFields[move.m_cTo] = static_cast<uint8_t>(promotion | FIGURE_BLACK);
    board.UpdateCountsOnBlackPromotion(move);
    board.m_pAnalysisContext->m_BlackMoves.m_bPromotedFigureCaptured = 0;
    if (!bVerification && (board.m_shState & STATE_BLACK_PROMOTIONS) != STATE_BLACK_PROMOTIONS)
        ++board.m_shState;
}

// Castling moves the rook, if it is still the root's and never moved in the line; false refuses.
[[gnu::noinline, gnu::cold]] bool MoveBlackCastlingRook(TChessboard& board, uint8_t to)
{
    const uint8_t home = FileOf(to) == 6 ? 63 : 56;
    const uint8_t target = FileOf(to) == 6 ? 61 : 59;
    const TChessboard* root = board.m_pAnalysisContext->m_Pass.m_pRootBoard;
    if (!board.m_pPrevious || !root || board.m_cFields[home] != BLACK_ROOK || board.m_pPrevious->m_cFields[home] != root->m_cFields[home])
        return false;
    for (const TChessboard* b = board.m_pPrevious; b && b != root; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == home)
            return false;
    board.m_cFields[target] = BLACK_ROOK;
    board.m_cFields[home] = 0;
    if (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
        for (uint8_t& blocked : board.m_cBlockedFigures)
            if (blocked == home) {
                blocked = target;
                break;
            }
    return true;
}

// The records of a Black capture: counts, the line's capture list, the white figure lists.
// Inlined in the capture copy, every move of which is a capture: the call and the values it
// spills cost as much as the records.
template <bool bVerification>
[[gnu::always_inline]] inline void RecordBlackCaptureSteps(TChessboard& board, const TMove& move, uint8_t captured, bool bEnPassant)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    const uint8_t to = move.m_cTo;
    const uint8_t capturedType = captured & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED;
    LowerCount(board.m_cFigureCounts[FIGURE_COUNT_INDEX[captured]]);
    const int slot = (board.m_cCaptures & CAPTURES_BY_BLACK) >> CAPTURES_BY_BLACK_SHIFT;
    if (slot < 3) {
        context.m_Heuristics.m_cCapturedFigures[CAPTURED_WHITE][slot] = captured;
        context.m_Heuristics.m_cCaptureFields[CAPTURED_WHITE][slot] = bEnPassant ? static_cast<uint8_t>(to + 8) : to;
        board.m_cCaptures = static_cast<uint8_t>(board.m_cCaptures + CAPTURES_BY_BLACK_ONE);
    }
    if (capturedType == FIGURE_PAWN)
        return;
    const uint8_t* n = board.m_cFigureCounts;
    if (!board.m_bWhiteFigureListsValid) {
        if (n[COUNT_WHITE_QUEENS] <= 1 && n[COUNT_WHITE_ROOKS] <= 2 && n[COUNT_WHITE_BISHOPS] <= 2 &&
            n[COUNT_WHITE_KNIGHTS] <= 2 && board.AreWhiteBishopsOnDifferentColours())
            board.RebuildWhiteFigureLists();
    } else {
        // The figure left in entry 1 moves up when entry 0 was taken.
        auto dropListed = [to](uint8_t* list, uint8_t left) {
            if (list[0] == to && left > 0)
                list[0] = list[1];
        };
        switch (capturedType) {
        case FIGURE_ROOK: dropListed(board.m_cWhiteRooks, n[COUNT_WHITE_ROOKS]); break;
        case FIGURE_BISHOP: dropListed(board.m_cWhiteBishops, n[COUNT_WHITE_BISHOPS]); break;
        case FIGURE_KNIGHT: dropListed(board.m_cWhiteKnights, n[COUNT_WHITE_KNIGHTS]); break;
        default: break;
        }
    }
    if constexpr (!bVerification) {
        if ((capturedType & FIGURE_ROOK) && (move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK) &&
            (board.m_nSpecialHeuristics & SH_SAVEQUEENROOK)) {
            board.m_shState |= context.m_BlackMoves.m_shSaveQueenDeferPly == 0 ? STATE_DEFERRED_CHECK : STATE_DEFERRED_CHECK_DUE;
            board.m_nHeuristicParams = board.ComputeHeuristicParams();
        }
        if (!(board.m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) && board.CountBlackFiguresAroundBlackKing() != 0)
            board.m_shNodeFlags |= NODE_FLAG_BLACK_NEAR_KING;
    }
}

// The other copies' call. Out of line but not cold: captures are most of the full copy's moves,
// and a cold block is built for size, with the count index called instead of inlined.
template <bool bVerification>
[[gnu::noinline]] void RecordBlackCapture(TChessboard& board, const TMove& move, uint8_t captured, bool bEnPassant)
{
    RecordBlackCaptureSteps<bVerification>(board, move, captured, bEnPassant);
}

// A king that leaves the lines of the key white figure: is the heuristic still worth it?
[[gnu::noinline, gnu::cold]] void ReviewKeyWhiteFigure(TChessboard& board, uint8_t from, uint8_t to, uint32_t made)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    // Held while the probe makes Black moves itself, and cleared on every way out.
    CRestoreOnExit<uint8_t> probeActive(context.m_BlackMoves.m_bKeyWhiteFigureProbeActive, 1);
    const int key = context.m_Heuristics.m_cKeyWhiteFigureField;
    const int d = key < 64 ? DirectionBetween(to, key) : -1;
    const bool bOnLine = d >= 0 && (context.m_BlackMoves.m_bKeyWhiteFigureIsRook ? !IsDiagonalDirection(d) : IsDiagonalDirection(d));
    if (bOnLine)
        return;
    StoreMoveWord(board.m_LastMove, made);
    board.UpdateCheckStateAfterMove<false>(from, to, false);
    --board.m_shPliesLeft;
    board.m_cBlackKingCheck = -1;
    if (board.m_shPliesLeft < 3 || !board.HasWhiteMoveAgainstPreviousPly()) {
        board.m_nSpecialHeuristics &= ~SH_KEYWHITEFIGURE;
        board.m_nHeuristicParams = board.ComputeHeuristicParams();
    }
    ++board.m_shPliesLeft;
}

// A flagged king move under the edge heuristics.
[[gnu::noinline, gnu::cold]] void ReviewKingLeavingEdge(TChessboard& board, uint8_t to, int distance)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    if (board.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) {
        if (!context.m_Heuristics.m_bDontLetBlackKingMove ? distance != 0 : !IsCorner(to))
            board.m_shState |= STATE_KING_LEFT_EDGE;
    }
    if ((board.m_nSpecialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && distance > 1)
        board.m_shState |= STATE_KING_LEFT_EDGE;
    if (board.m_shState & STATE_KING_LEFT_EDGE) {
        board.m_nHeuristicParams = board.ComputeHeuristicParams();
        const int plies = board.m_shPliesLeft - 2 * context.m_BlackMoves.m_shRelaxEdgeDeferCheck;
        context.m_BlackMoves.m_shRelaxEdgeDeferMoves = static_cast<uint16_t>(std::max(1, plies));
    }
}

// A blocked figure moves with its entry; a blocked rook leaving the key field's neighbourhood
// ends the key-field heuristic.
[[gnu::noinline, gnu::cold]] void MoveBlockedFigureEntry(TChessboard& board, uint8_t from, uint8_t to)
{
    bool bFound = false;
    for (uint8_t& blocked : board.m_cBlockedFigures)
        if (blocked == from) {
            blocked = to;
            bFound = true;
            break;
        }
    const uint8_t keyField = board.m_pAnalysisContext->m_Heuristics.m_cKeyField;
    if (bFound && (board.m_nSpecialHeuristics & SH_KEYFIELD) && keyField < 64 && KingDistance(from, keyField) == 1 &&
        (board.m_cFields[to] & FIGURE_ROOK)) {
        board.m_nSpecialHeuristics &= ~SH_KEYFIELD;
        board.m_shState &= ~STATE_KEY_FIELD;
        board.m_nHeuristicParams = board.ComputeHeuristicParams();
    }
}

// The fields of the second to the seventh rank.
constexpr uint64_t RANKS_TWO_TO_SEVEN = 0x00FF'FFFF'FFFF'FF00ull;

// The white pawns of the second to the seventh rank, in one pass over the board: the test for
// a wrong bishop reads the first and the last of them, where a scan field by field ran on every
// capture with its men on the board. Out of line: the capture copies lay out worse with it.
[[gnu::noinline]] uint64_t WhitePawnsOffEdgeRanks(const TChessboard& board)
{
    return FieldsWithCode(board.m_cFields, WHITE_PAWN) & RANKS_TWO_TO_SEVEN;
}

// The same pawns where every white pawn of the board stands on one rook file, none where they
// do not: the test for a wrong bishop asks both of the same pass, where the file test read the
// board by words once more. No pawn found ends that test as a pawn off the file does.
[[gnu::noinline]] uint64_t WhitePawnsOffEdgeRanksOnOneRookFile(const TChessboard& board)
{
    const uint64_t pawns = FieldsWithCode(board.m_cFields, WHITE_PAWN);
    const bool bOneRookFile = (pawns & ~EachByte(0x01)) == 0 || (pawns & ~EachByte(0x80)) == 0;
    return bOneRookFile ? pawns & RANKS_TWO_TO_SEVEN : 0;
}

// The answer of the material verdicts when none ends the move.
constexpr int8_t NO_VERDICT = 2;


// The material verdicts after captures, after a minor promotion of White and while the material
// is watched: -1 or the answer of a marking verification, NO_VERDICT when the move goes on.
// Inlined in the capture copy, which asks them for every move.
template <int nKind>
[[gnu::always_inline]] inline int8_t JudgeBlackMoveMaterialSteps(TChessboard& board, uint8_t captured, uint16_t pliesLeft)
{
    constexpr bool bVerification = nKind == BLACK_MOVE_VERIFICATION;
    const uint8_t* n = board.m_cFigureCounts;
    // 12. Material verdicts.
    const int whiteMinors = n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS];
    // The interface copy gives no verdicts; verification asks them at every depth, and its
    // marking ends the move. What only the verdicts read is read once they run: most calls
    // go straight to the wrong-bishop rules.
    if (nKind != BLACK_MOVE_INTERFACE && (bVerification || pliesLeft > 2) && n[COUNT_WHITE_QUEENS] == 0 &&
        n[COUNT_WHITE_ROOKS] == 0 && whiteMinors <= 2) {
        TAnalysisContext& context = *board.m_pAnalysisContext;
        const TChessboard* before = board.m_pPrevious;
        // Read where a rule asks them: most calls here end in a branch that reads neither.
        auto kingField = [&board] { return board.BlackKingField(); };
        auto onEdge = [&kingField] { return EdgeDistance(kingField()) == 0; };
        auto mark = [&board] {
            board.m_shState |= STATE_MATERIAL_WATCHED;
            return bVerification;
        };
        if (n[COUNT_WHITE_KNIGHTS] == 2) {
            if (n[COUNT_WHITE_PAWNS]) {
            } else if (n[COUNT_BLACK_PAWNS]) {
                if (mark())
                    return 1;
            } else {
                const bool bOnlyQueens = BlackOfficers(board) > 0 && BlackOfficers(board) == n[COUNT_BLACK_QUEENS];
                const bool bOnlyHeavy = BlackOfficers(board) > 0 && BlackOfficers(board) == n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS];
                if (BlackOfficers(board) == 0) {
                    if (!onEdge())
                        return -1;
                    // A capture just now may have left a mate on the board (en passant counts).
                    const bool bThisCaptured = captured != 0;
                    const bool bWhiteCaptured = before && before->m_pPrevious && before->m_LastMove.m_cTo < 64 &&
                                                before->m_pPrevious->m_cFields[before->m_LastMove.m_cTo] != 0;
                    if (!bThisCaptured && !bWhiteCaptured)
                        return -1;
                    if (mark())
                        return 1;
                } else if (bOnlyQueens) {
                    if (!onEdge() || !board.HasWhiteMateInOne())
                        return -1;
                    if (mark())
                        return 1;
                } else if (bOnlyHeavy) {
                    if (!onEdge())
                        return -1;
                    bool bStillMates;
                    if (bVerification && pliesLeft <= 1) {
                        bStillMates = board.HasWhiteMateInOne();
                    } else {
                        TChessboard* probe = &board;
                        if (pliesLeft > 3) {
                            probe = &context.m_pBoards[pliesLeft];
                            *probe = board;
                            probe->m_shPliesLeft = 3;
                            probe->m_pPrevious = board.m_pPrevious;
                        }
                        bStillMates = probe->HasWhiteMateInTwo();
                    }
                    if (!bStillMates)
                        return -1;
                    if (mark())
                        return 1;
                } else {
                    if (mark())
                        return 1;
                }
            }
        } else if (whiteMinors == 0) {
            if (n[COUNT_WHITE_PAWNS] == 0 || (!bVerification && board.AreWhitePawnsTooFarToPromote()))
                return -1;
        } else if (n[COUNT_WHITE_BISHOPS] == 1 && n[COUNT_WHITE_KNIGHTS] == 0) {
            if (n[COUNT_WHITE_PAWNS] == 0) {
                if (mark())
                    return 1;
                const int around = board.CountBlackMenNextToBlackKing();
                if (around == 0)
                    return -1;
                if (!IsCorner(kingField()) && around < 2 && kingField() != 62 && kingField() != 57)
                    return -1;
            }
        } else if (n[COUNT_WHITE_KNIGHTS] == 1 && n[COUNT_WHITE_BISHOPS] == 0) {
            if (n[COUNT_WHITE_PAWNS] == 0) {
                if (mark())
                    return 1;
                const int kingFile = FileOf(kingField());
                // In a corner one black man of its own can wall the king in for a knight mate
                // (Kg6, Nf7 against Kh8, Ng8): there the score rule below decides.
                if (((kingFile != 0 && kingFile != 7) || !board.HasBlackPawnOnFile(kingFile)) && !IsCorner(kingField())) {
                    if (BlackOfficers(board) + n[COUNT_BLACK_PAWNS] <= 1)
                        return -1;
                }
                if (n[COUNT_BLACK_PAWNS] == 0) {
                    const int score = board.CountBlackMenNextToBlackKing() + (onEdge() ? 3 : 0) + (IsCorner(kingField()) ? 2 : 0);
                    if (score < 4 || (score < 5 && KingDistance(kingField(), board.WhiteKingField()) > 2))
                        return -1;
                }
            }
        }
    }

    // Wrong bishop with rook-file pawns: the black king in the corner region holds the draw.
    // Verification keeps neither these rules nor the register probe.
    if constexpr (bVerification)
        return 1;
    int lastPawn = -1;
    if (board.m_shState & STATE_WRONG_BISHOP) {
        if (n[COUNT_WHITE_BISHOPS] == 1 && n[COUNT_WHITE_PAWNS] > 0) {
            const uint64_t pawns = WhitePawnsOffEdgeRanks(board);
            lastPawn = pawns ? 63 - std::countl_zero(pawns) : -1;
        } else {
            board.m_shState &= ~STATE_WRONG_BISHOP;
        }
    } else if (uint64_t pawns = 0; n[COUNT_WHITE_BISHOPS] == 1 && n[COUNT_WHITE_KNIGHTS] == 0 && n[COUNT_WHITE_ROOKS] == 0 &&
               n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_PAWNS] > 0 && (pawns = WhitePawnsOffEdgeRanksOnOneRookFile(board)) != 0) {
        const int firstPawn = std::countr_zero(pawns);
        int bishop = board.m_bWhiteFigureListsValid ? board.m_cWhiteBishops[0] : -1;
        if (bishop < 0 || bishop >= 64 || board.m_cFields[bishop] != WHITE_BISHOP)
            for (int f = 0; f < 64; ++f)
                if (board.m_cFields[f] == WHITE_BISHOP) {
                    bishop = f;
                    break;
                }
        if (bishop >= 0 && bishop < 64 &&
            ((FileOf(firstPawn) == 0 && FieldColour(bishop) == 0) || (FileOf(firstPawn) == 7 && FieldColour(bishop) == 1))) {
            board.m_shState |= STATE_WRONG_BISHOP;
            lastPawn = 63 - std::countl_zero(pawns);
        }
    }
    if (lastPawn >= 0 && board.m_cBlackKingRank >= 6 && std::abs(board.m_cBlackKingFile - FileOf(lastPawn)) <= 1 &&
        board.CountBlackMenNextToBlackKing() == 0 && !board.CanWhitePawnCapture())
        return -1;

    board.ProbeGlobalRegisterAfterMaterialChange<false>();
    return NO_VERDICT;
}

// The other copies' call.
template <int nKind>
[[gnu::noinline]] int8_t JudgeBlackMoveMaterial(TChessboard& board, uint8_t captured, uint16_t pliesLeft)
{
    return JudgeBlackMoveMaterialSteps<nKind>(board, captured, pliesLeft);
}

// Few white men left after a capture or promotion: is the single-queen mate worth trying?
[[gnu::noinline, gnu::cold]] void ReviewSingleQueenMate(TChessboard& board)
{
    TAnalysisContext& context = *board.m_pAnalysisContext;
    const uint8_t* n = board.m_cFigureCounts;
    if (board.m_nSpecialHeuristics & SH_SINGLEQUEENMATE) {
        board.ProbeGlobalRegisterAfterMaterialChange<false>();
    } else if (!(board.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 1) {
        const bool bMinor = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1;
        uint8_t liftedField = NO_FIELD;
        const uint8_t lifted = bMinor ? board.RemoveLoneWhiteMinorFigure(liftedField) : 0;
        if (!bMinor || lifted) {
            if (!board.UpdateSingleQueenMate()) {
                if (lifted)
                    board.PlaceFigure(liftedField, lifted);
            } else if (!lifted) {
                board.CollectWhiteFigureAndBlackPawnFields(context.m_Heuristics.m_SingleQueenMateWhiteFields, context.m_Heuristics.m_SingleQueenMateBlackPawnFields);
                board.ProbeGlobalRegisterAfterMaterialChange<false>();
                board.m_nHeuristicParams = board.ComputeHeuristicParams();
            } else {
                // With a minor figure left the pattern is not played; its figures are kept instead.
                board.m_nSpecialHeuristics &= ~SH_SINGLEQUEENMATE;
                board.m_shState |= STATE_SINGLE_QUEEN_REPLACED;
                int queen = board.m_bWhiteFigureListsValid ? board.m_cWhiteQueen : -1;
                if (queen < 0 || queen >= 64 || board.m_cFields[queen] != WHITE_QUEEN)
                    for (int f = 0; f < 64; ++f)
                        if (board.m_cFields[f] == WHITE_QUEEN) {
                            queen = f;
                            break;
                        }
                if (!(IsAttackedByUnpinnedBlackPawn(board, queen) && IsAttackedByUnpinnedBlackPawn(board, liftedField))) {
                    board.m_nSpecialHeuristics |= SH_DONTLOSEANYFIGURES;
                    board.m_nHeuristicParams = board.ComputeHeuristicParams();
                }
                board.PlaceFigure(liftedField, lifted);
            }
        }
    }
}

// The rest copy out of line: its call keeps the king copy's common path free of a frame.
template <bool bSkipLegality>
[[gnu::noinline]] int8_t MakeBlackKingStepRest(TChessboard& board, TMove& move)
{
    return board.MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_NODE_FREE_KING_REST>(move);
}

} // namespace

bool TChessboard::MakeBlackPass()
{
    const TChessboard* before = m_pPrevious ? m_pPrevious : this;
    if (before->m_cBlackKingCheck != -1 || !m_pAnalysisContext || m_shPliesLeft == 0)
        return false;
    const uint8_t king = static_cast<uint8_t>(BlackKingField());
    // A pass names the king's field; the value byte stays as the copy had it.
    m_LastMove.m_cFrom = king;
    m_LastMove.m_cTo = king;
    m_LastMove.m_cPromotion = 0;
    --m_shPliesLeft;
    m_pAnalysisContext->m_Pass.m_shRepetitionPlies[m_shPliesLeft] = 0;
    m_cWhiteKingCheck = -1;
    return true;
}

template <bool bSkipLegality, int nCopy>
int8_t TChessboard::MakeBlackMoveSteps(TMove& move)
{
    // The rest copy goes on from the attack test of a step its king copy made so far: the
    // entry tests passed, the move's fields and value byte are written, the white king is away.
    constexpr bool bRest = nCopy == BLACK_MOVE_NODE_FREE_KING_REST;
    constexpr int nKind = bRest ? BLACK_MOVE_NODE_FREE_KING : nCopy;
    // The search's moves of the black king have their own quiet copy (MakeBlackMove tells them by
    // the code on the from field): it keeps fewer registers than the copy for the other figures.
    // So do those of a pawn: its copy knows the figure, so the tests of its kind fold away.
    // The plain step's caller has made the quiet test and the attack test.
    constexpr bool bNodeQuiet = nKind >= BLACK_MOVE_NODE_QUIET;
    constexpr bool bNodeFree =
        nKind == BLACK_MOVE_NODE_FREE || nKind == BLACK_MOVE_NODE_FREE_PAWN || nKind == BLACK_MOVE_NODE_FREE_KING;
    constexpr int nQuietKind = nKind == BLACK_MOVE_NODE_FREE        ? BLACK_MOVE_QUIET
                               : nKind == BLACK_MOVE_NODE_FREE_PAWN ? BLACK_MOVE_QUIET_PAWN
                               : nKind == BLACK_MOVE_NODE_FREE_KING ? BLACK_MOVE_QUIET_KING
                               : bNodeQuiet                         ? nKind - BLACK_MOVE_NODE_QUIET + BLACK_MOVE_QUIET
                                                                    : nKind;
    constexpr bool bKnownStep = nKind == BLACK_MOVE_KING_STEP;
    constexpr bool bQuietKing = nQuietKind == BLACK_MOVE_QUIET_KING || bKnownStep;
    constexpr bool bQuietPawn = nQuietKind == BLACK_MOVE_QUIET_PAWN;
    constexpr bool bQuiet = nQuietKind == BLACK_MOVE_QUIET || bQuietKing || bQuietPawn;
    // The capture copy runs every step of the full one, less those its quiet caller found
    // pointless: no pass, promotion, en passant or castling, and a white man on the to field.
    constexpr bool bCapture = nKind == BLACK_MOVE_CAPTURE;
    constexpr bool bEngine = nKind == BLACK_MOVE_ENGINE || bQuiet || bCapture;
    constexpr bool bVariant = nKind == BLACK_MOVE_VARIANT;
    constexpr bool bVerification = nKind == BLACK_MOVE_VERIFICATION;
    const uint8_t from = move.m_cFrom;
    const uint8_t to = move.m_cTo;
    // Fields, plies and the context index fixed arrays: a move or board outside them is refused.
    // A plain step has both fields on the board, and its quiet test asked the board's part; the
    // capture copy's caller asked both. The other quiet copies send a move their entry test
    // refuses, a field off the board among them, to the full copy.
    constexpr bool bQuietEntry = bQuiet && !bKnownStep && !bRest;
    if constexpr (bQuietEntry) {
        if (!IsQuietBlackMoveEntry<bQuietKing, bNodeQuiet>(*this, move))
            return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
        // Told to the compiler, so that the fields' own test below folds away.
        if ((from | to) >= 64)
            __builtin_unreachable();
    }
    if (!bKnownStep && !bCapture && !bNodeQuiet && ((from | to) >= 64 || !IsBoardInRange(*this)))
        return 0;
    // The context is read again where a step needs it, not held in a register for the whole
    // routine: most moves need it once, at the end.
    auto context = [this]() -> TAnalysisContext& { return *m_pAnalysisContext; };

    // 1. A pass. The quiet copies leave it to the full one: the to field holds the black figure
    // the copy was chosen by, which sends the move there, and the figures' copy sends a pass
    // from any other field there at its figure test.
    if (!bQuiet && !bCapture && from == to) {
        --m_shPliesLeft;
        if constexpr (!bVerification)
            context().m_Pass.m_shRepetitionPlies[m_shPliesLeft] = 0;
        m_LastMove = move;
        m_cWhiteKingCheck = -1;
        return 1;
    }

    const uint8_t moving = bQuietKing ? BLACK_KING : bQuietPawn ? BLACK_PAWN : m_cFields[from];
    // The capture copy's callers read a black man on the from field and a white one on the to
    // field of this board, as it still is: told to the compiler, so that the tests of both codes
    // below fold away there.
    if (bCapture && (!(moving & FIGURE_BLACK) || (m_cFields[to] & (FIGURE_WHITE | FIGURE_BLACK)) != FIGURE_WHITE))
        __builtin_unreachable();
    // The free figures' copy takes a code of Black's colour alone: one of both colours, met
    // before its first man on a king line, would be read as a white slider there. Its tests of
    // colour and kind are one read of the routes.
    if constexpr (nKind == BLACK_MOVE_NODE_FREE) {
        if (const uint8_t route = FREE_BLACK_FIGURE_ROUTE[moving]; route != FREE_FIGURE) [[unlikely]]
            return route == FREE_TO_LISTED ? MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_NODE_QUIET>(move)
                                           : MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
        // Told to the compiler, so that the start's test of the kind and the check state's of
        // a pawn fold away.
        const uint8_t type = moving & FIGURE_TYPE_MASK;
        if ((moving & (FIGURE_WHITE | FIGURE_BLACK)) != FIGURE_BLACK || type == FIGURE_KING || type == FIGURE_PAWN)
            __builtin_unreachable();
    }
    if (!(moving & FIGURE_BLACK))
        return bQuiet && from == to ? MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move) : 0;
    // The king's copy with its attack test asks the rest of the quiet test after that test.
    constexpr bool bKingTestFirst = bQuietKing && !bSkipLegality && !bNodeQuiet;
    if constexpr (bQuietEntry) {
        const TQuietStart start = QuietBlackMoveStart<bQuietKing, bQuietPawn>(*this, move, moving);
        if (start == TQuietStart::CAPTURE)
            return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_CAPTURE>(move);
        if (start == TQuietStart::FULL)
            return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
        if constexpr (bNodeQuiet) {
            if (bQuietPawn && FileOf(to) != FileOf(from))
                return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
        } else if (!bKingTestFirst && !IsQuietBlackMoveRest<bSkipLegality, bQuietKing, bQuietPawn>(*this, move, moving)) {
            return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
        }
    }
    // The quiet copy knows: no promotion, no capture, no en passant, no castling; the capture
    // copy knows all but the capture.
    const uint8_t promotion = bQuiet || bCapture ? 0 : move.m_cPromotion & FIGURE_TYPE_MASK;
    if (promotion && !IsPromotionTypeAllowed(promotion)) [[unlikely]]
        return 0;
    const uint8_t movingType = moving & FIGURE_TYPE_MASK;
    const bool bPawn = bQuiet ? bQuietPawn : (movingType & ~FIGURE_BLOCKED) == FIGURE_PAWN;
    const bool bKing = bQuietKing || (!bQuiet && movingType == FIGURE_KING);

    // 2. Pawn refusals and the en-passant mark.
    uint8_t captured = bQuiet ? 0 : m_cFields[to];
    bool bEnPassant = false;
    if (bPawn) {
        if constexpr (!bVerification) {
            if ((moving & FIGURE_BLOCKED) && FileOf(to) == FileOf(from))
                return 0;
            // The pawn's copy gets no move under the blocked-pawns level: its quiet test sent it on.
            if (!bQuietPawn && (m_nSpecialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) && m_shPliesLeft == context().m_BlackMoves.m_shBlockBlackPawnsLevel)
                return 0;
        }
        if (!bQuiet && !bCapture && captured == 0 && FileOf(to) != FileOf(from)) {
            bEnPassant = true;
            captured = WHITE_PAWN;
            m_cFields[to + 8] = 0;
        }
    }
    // The move is kept whole before its value byte is written: reading it back whole right
    // after that store would stall the load.
    const uint32_t made = MoveWordWithValue(move, bEnPassant ? 1 : 0);
    if constexpr (!bRest)
        move.m_cValue = bEnPassant ? 1 : 0;
    // Only a white figure other than the king can be taken.
    if (captured && (!(captured & FIGURE_WHITE) || (captured & FIGURE_TYPE_MASK) == FIGURE_KING))
        return 0;

    // 3. Placing the figure.
    if (promotion) [[unlikely]] {
        PlaceBlackPromotion<bVerification>(*this, move, promotion);
        m_cFields[from] = 0;
    } else if constexpr (!bRest) {
        m_cFields[to] = moving;
        m_cFields[from] = 0;
    }

    // 4. Castling moves the rook, if it is still the root's and never moved in the line.
    // Two files or more from the e-file: one unsigned comparison.
    if (!bQuiet && !bCapture && bKing && FileOf(from) == 4 && static_cast<unsigned>(FileOf(to) - 3) > 2u) [[unlikely]]
        if (!MoveBlackCastlingRook(*this, to))
            return 0;

    // 5. Black captures.
    if constexpr (bCapture)
        RecordBlackCaptureSteps<bVerification>(*this, move, captured, bEnPassant);
    else if (captured)
        RecordBlackCapture<bVerification>(*this, move, captured, bEnPassant);

    // Steps 8 to 14, one copy for the king and one for the other figures: the king's copy
    // keeps neither the moved figure's code nor its type across the attack test, and takes the
    // move's fields as read again after it.
    auto finish = [&](auto kingMove, uint8_t from, uint8_t to, uint32_t made, bool bPromotion) __attribute__((always_inline)) -> int8_t {
        constexpr bool bKingMove = decltype(kingMove)::value;
        // 8. The move itself and the white king's check state.
        StoreMoveWord(m_LastMove, made);
        // The quiet test found the previous board (for the plain steps, on the first copy of the
        // board every step's copy is made from; for the capture copy, in its caller): the
        // count's test of it folds away.
        if ((bQuiet || bCapture) && !m_pPrevious)
            __builtin_unreachable();
        KeepReversiblePlies<bQuiet>(*this, !bCapture && (bKingMove || movingType != FIGURE_PAWN || (moving & 0x3F) != FIGURE_PAWN) && !captured);
        // A promotion on a king move leaves that figure on the field, so it is no known king move.
        // The quiet and capture copies placed the moving figure itself: its code and what the
        // quiet test knew of its kind stay in hand.
        // A man off the node's list opens no black line onto the white king by leaving either
        // (DiscoveringBlackMenOfQuietNode).
        UpdateCheckStateAfterMove<false, bNodeFree>(from, to, !bKingMove && bEnPassant, bKingMove && !bPromotion,
                                                    bQuiet || bCapture ? moving : -1);

        // 9. One ply less; a blocked figure moves with its entry.
        --m_shPliesLeft;
        if (!bVerification && !bQuiet && (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)) [[unlikely]]
            MoveBlockedFigureEntry(*this, from, to);

        // 10. The quiet copies of the other figures that test legality leave every move in check
        // to the full copy: there the byte is -1 already. So it is on a node whose own tests
        // passed (they refuse a node in check), in the fresh copy each of its moves is made on.
        if constexpr (!(bQuiet && !bKingMove && !bSkipLegality) && !bNodeQuiet)
            m_cBlackKingCheck = -1;

        const uint16_t pliesLeft = m_shPliesLeft;
        const uint8_t* n = m_cFigureCounts;
        const TChessboard* before = m_pPrevious;
        const uint8_t whitePromotion = before ? before->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK : 0;

        // 11. The verdicts run after captures, after a minor promotion of White and while the
        // material is watched; otherwise only a black promotion touches the register.
        // Variant replay leaves all of it out.
        if (bVariant || bQuiet) {
        } else if (!bCapture && !(m_shState & (STATE_MATERIAL_WATCHED | STATE_WRONG_BISHOP)) && !captured && whitePromotion != FIGURE_BISHOP &&
                   whitePromotion != FIGURE_KNIGHT) {
            if (!bVerification && bPromotion)
                ProbeGlobalRegisterAfterMaterialChange<false>();
        } else if (const int8_t verdict = bCapture ? JudgeBlackMoveMaterialSteps<BLACK_MOVE_ENGINE>(*this, captured, pliesLeft)
                                                   : JudgeBlackMoveMaterial<nKind>(*this, captured, pliesLeft);
                   verdict != NO_VERDICT) {
            return verdict;
        }

        // 13. Few white men left after a capture or promotion: is the single-queen mate worth trying?
        // The material tests of White's move come last: they read two boards back. The previous
        // board is read again, not kept across the verdicts' call, which leaves it as it was.
        auto hasWhiteChangedMaterial = [this] {
            const TChessboard* previous = m_pPrevious;
            return previous && ((previous->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0 ||
                                (previous->m_pPrevious && previous->m_LastMove.m_cTo < 64 &&
                                 previous->m_pPrevious->m_cFields[previous->m_LastMove.m_cTo] != 0));
        };
        if (!bVerification && !bQuiet && pliesLeft >= 10 && m_cPass == 1 && n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_PAWNS] == 0 && n[COUNT_WHITE_QUEENS] == 1 &&
            (bCapture || captured != 0 || hasWhiteChangedMaterial()) && context().m_Heuristics.m_cQuickerMateNesting == 0 && !context().m_BlackMoves.m_bQuickerMateProbe) {
            ReviewSingleQueenMate(*this);
        }

        // 14. Outside the search only a pass writes the repetition entry.
        if constexpr (bEngine)
            context().m_Pass.m_shRepetitionPlies[m_shPliesLeft] = 0;
        return 1;
    };

    if (!bKing) {
        // 6. Legality of a figure move: one line can open, or in check the king must be safe.
        if constexpr (!bSkipLegality || bVerification) {
            if (bQuiet || m_cBlackKingCheck == -1) {
                // The pin test asks for sliders of the line's kind itself. A man off the node's pin
                // list opens no line by leaving (PinnedBlackMenOfQuietNode).
                constexpr bool bTableOnly = nQuietKind == BLACK_MOVE_QUIET;
                if (!bNodeFree &&
                    ((bEnPassant && IsBlackKingExposedThrough<bTableOnly>(*this, to + 8)) || IsBlackKingExposedThrough<bTableOnly>(*this, from)))
                    return 0;
            } else if (IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank)) {
                return 0;
            }
        }
        // The quiet copies read the move's fields and word again rather than keep them across the
        // pin test (the move is as it was made: no promotion, no en-passant mark, value byte 0):
        // the test's walk then finds registers free, and the copies save none of their own. The
        // free copies run no pin test: they keep the word, which read back would wait for the
        // value byte's store.
        if constexpr (bQuiet) {
            // The entry test found both fields on the board: told to the compiler, so that the
            // check state's read of a knight's jump table needs no mask.
            const uint8_t quietFrom = move.m_cFrom, quietTo = move.m_cTo;
            if (quietFrom >= 64 || quietTo >= 64)
                __builtin_unreachable();
            return finish(std::false_type{}, quietFrom, quietTo, bNodeFree ? made : MoveWordAsWritten(move), false);
        }
        return finish(std::false_type{}, from, to, made, promotion != 0);
    }
    // A king move that carries a promotion type gets its own copy, so the common one knows there
    // is none.
    auto kingMove = [&](auto promoting) __attribute__((always_inline)) -> int8_t {
        constexpr bool bPromotion = decltype(promoting)::value;
        // 7a. The attack test reads only the fields, so the king's file, rank and edge distance
        // are written after it: a refused move (the board is left half-made) skips them, and a
        // move that is not quiet after all has only its two fields to put back.
        // The quiet node's king copy, which makes most king steps of the bare endings with a
        // black man left, asks the test's first part in line; its rest copy the test after the
        // king's.
        if constexpr (!bSkipLegality && nCopy == BLACK_MOVE_NODE_FREE_KING) {
            const TKingStepAttack attack = KingStepTargetAttack(*this, to);
            if (attack == TKingStepAttack::ATTACKED)
                return 0;
            if (attack == TKingStepAttack::UNKNOWN)
                return MakeBlackKingStepRest<bSkipLegality>(*this, move);
        } else if constexpr (bRest) {
            if (IsFieldIndexAttackedByWhiteButKing(to))
                return 0;
        } else if constexpr (!bSkipLegality || bVerification) {
            if (IsFieldIndexAttackedByWhite(to))
                return 0;
        }
        // Not quiet after all: the board goes back as it came, for the full copy to make the move.
        if constexpr (bKingTestFirst)
            if (!IsQuietBlackMoveRest<bSkipLegality, true>(*this, move, BLACK_KING)) [[unlikely]] {
                m_cFields[move.m_cFrom] = m_cFields[move.m_cTo];
                m_cFields[move.m_cTo] = 0;
                return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_ENGINE>(move);
            }
        // The move's fields and its word are read again rather than kept across the call: the
        // move is as it was made (a king move has no en-passant mark, its value byte is 0 now).
        // The quiet king copies without the attack test make no call: they keep what they read.
        constexpr bool bReadAgain = !(bQuietKing && bSkipLegality);
        const uint8_t kingFrom = bReadAgain ? move.m_cFrom : from;
        const uint8_t kingTo = bReadAgain ? move.m_cTo : to;
        // The quiet test found a step of at most one file on these fields: told to the compiler,
        // so that the check state's own step test folds away.
        if constexpr (bQuietKing)
            if (static_cast<unsigned>(FileOf(kingTo) - FileOf(kingFrom) + 1) > 2u)
                __builtin_unreachable();
        // Every copy found the to field on the board (its range test, or its caller's for the
        // plain step and the capture copy): the table's index needs no mask.
        if (kingTo >= 64)
            __builtin_unreachable();
        static_assert(std::endian::native == std::endian::little &&
                      offsetof(TChessboard, m_cBlackKingRank) == offsetof(TChessboard, m_cBlackKingFile) + 1);
        const TBlackKingFieldEntry& entry = BLACK_KING_FIELD_ENTRIES[kingTo];
        std::memcpy(&m_cBlackKingFile, &entry.m_shFileRank, sizeof(entry.m_shFileRank));
        m_shState = static_cast<uint16_t>((m_shState & ~STATE_EDGE_DISTANCE) | entry.m_shEdgeBits);
        const uint32_t kingMade = bReadAgain ? MoveWordAsWritten(move) : made;

        // 7b. A king that leaves the lines of the key white figure: is the heuristic still worth it?
        if (!bVerification && !bQuiet && (m_nSpecialHeuristics & SH_KEYWHITEFIGURE) && !context().m_BlackMoves.m_bKeyWhiteFigureProbeActive) [[unlikely]]
            ReviewKeyWhiteFigure(*this, kingFrom, kingTo, kingMade);

        // 7c. A flagged king move under the edge heuristics.
        if (!bVerification && !bQuiet && (move.m_cPromotion & MOVE_FLAG_DEFERRED_CHECK)) [[unlikely]]
            ReviewKingLeavingEdge(*this, kingTo, EdgeDistance(kingTo));

        // 7d. King and pawn (with a wrong bishop) against the bare king.
        const uint8_t* n = m_cFigureCounts;
        if ((nKind == BLACK_MOVE_ENGINE || bCapture) && (m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) && n[COUNT_WHITE_PAWNS] == 1 && n[COUNT_WHITE_KNIGHTS] == 0 &&
            n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_QUEENS] == 0) {
            if (n[COUNT_WHITE_BISHOPS] == 0 && IsKingPawnEndgameDraw())
                return -1;
            if (n[COUNT_WHITE_BISHOPS] == 1 && IsWrongBishopRookPawnDraw())
                return -1;
        }
        return finish(std::true_type{}, kingFrom, kingTo, kingMade, bPromotion);
    };
    if (!promotion) [[likely]]
        return kingMove(std::false_type{});
    return kingMove(std::true_type{});
}

template <bool bSkipLegality, bool bInterface>
int8_t TChessboard::MakeBlackMove(TMove& move)
{
    if constexpr (bInterface)
        return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_INTERFACE>(move);
    // The field is read in range here; the copies' own tests refuse a move off the board. Each
    // test compares the field in memory (the empty asm keeps the compiler from loading it once
    // into a register): the king's moves, the most of a bare board, then pay no extra load.
    const uint8_t& moving = m_cFields[move.m_cFrom & 63];
    if (moving == BLACK_KING)
        return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_QUIET_KING>(move);
    asm("" ::: "memory");
    if (moving == BLACK_PAWN)
        return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_QUIET_PAWN>(move);
    return MakeBlackMoveSteps<bSkipLegality, BLACK_MOVE_QUIET>(move);
}

bool IsBlackReplyNodeQuiet(const TChessboard& node)
{
    if (!IsBoardInRange(node) || (node.m_nSpecialHeuristics & (SH_DONTLETFIGUREUNBLOCK | SH_KEYWHITEFIGURE | SH_USEBLOCKBLACKPAWNSLEVEL)))
        return false;
    return IsQuietBlackMoveRest<false, true>(node, &node, TMove{}, BLACK_KING) &&
           IsQuietBlackMoveRest<false, false>(node, &node, TMove{}, BLACK_KNIGHT);
}

// One line's share of a list, its step and kind known to the copy: false when a slider of
// the kind and colour stands first on it. bBlackSliders: the sliders behind are Black's;
// sliders: the fields of those of the line's kind. A line none of them stands on adds no
// field and ends no list, and is not walked.
template <int d, bool bBlackSliders>
[[gnu::always_inline]] inline bool AddManBeforeSliderOfLine(const uint8_t* fields, int king, uint64_t sliders, uint64_t& listed)
{
    constexpr uint8_t mask = IsDiagonalDirection(d) ? (bBlackSliders ? BLACK_BISHOP : WHITE_BISHOP)
                                                    : (bBlackSliders ? BLACK_ROOK : WHITE_ROOK);
    if (!(sliders & RAY_FIELDS[king][d]))
        return true;
    constexpr int step = DIRECTION_OFFSET[d];
    // Walked by pointer to the line's last field: one compare a field for the line's end.
    const uint8_t* s = fields + king;
    const uint8_t* const end = s + step * RAY_LENGTH[king][d];
    do {
        if (s == end)
            return true;
        s += step;
    } while (!*s);
    if ((*s & mask) == mask)
        return false;
    const uint8_t* const first = s;
    while (s != end) {
        s += step;
        if (const uint8_t code = *s) {
            if ((code & mask) == mask)
                listed |= uint64_t{1} << (first - fields);
            return true;
        }
    }
    return true;
}

// The lines d... in turn, up to the first that ends the list.
template <bool bBlackSliders, int... d>
[[gnu::always_inline]] inline bool AddMenBeforeSlidersOfLines(const uint8_t* fields, int king, uint64_t sliders, uint64_t& listed,
                                                              std::integer_sequence<int, d...>)
{
    return (AddManBeforeSliderOfLine<d, bBlackSliders>(fields, king, sliders, listed) && ...);
}

// The first men of the lines from the king (on the board) with a slider of the colour and the
// line's kind next behind them, the lines of a kind asked only when the counts give that colour
// such a slider; every field when one stands first on a line. The sliders are told by the
// walks' own mask test.
template <bool bBlackSliders>
[[gnu::always_inline]] inline uint64_t MenBeforeSliders(const TChessboard& node, int king)
{
    const uint8_t* n = node.m_cFigureCounts;
    const uint8_t* fields = node.m_cFields;
    constexpr int queens = bBlackSliders ? COUNT_BLACK_QUEENS : COUNT_WHITE_QUEENS;
    constexpr int bishops = bBlackSliders ? COUNT_BLACK_BISHOPS : COUNT_WHITE_BISHOPS;
    constexpr int rooks = bBlackSliders ? COUNT_BLACK_ROOKS : COUNT_WHITE_ROOKS;
    uint64_t listed = 0;
    static_assert(IsDiagonalDirection(0) && IsDiagonalDirection(3) && !IsDiagonalDirection(4) && !IsDiagonalDirection(7));
    // The sliders off the king's lines of their kind walk no line: where none is on them, the
    // four lines are not asked one by one.
    if (n[queens] + n[bishops] != 0) {
        const uint64_t sliders = FieldsWithAllBits(fields, bBlackSliders ? BLACK_BISHOP : WHITE_BISHOP) & DIAGONAL_LINE_FIELDS[king];
        if (sliders &&
            !AddMenBeforeSlidersOfLines<bBlackSliders>(fields, king, sliders, listed, std::integer_sequence<int, 0, 1, 2, 3>{}))
            return ~uint64_t{0};
    }
    if (n[queens] + n[rooks] != 0) {
        const uint64_t sliders = FieldsWithAllBits(fields, bBlackSliders ? BLACK_ROOK : WHITE_ROOK) & STRAIGHT_LINE_FIELDS[king];
        if (sliders &&
            !AddMenBeforeSlidersOfLines<bBlackSliders>(fields, king, sliders, listed, std::integer_sequence<int, 4, 5, 6, 7>{}))
            return ~uint64_t{0};
    }
    return listed;
}

// Each line from the black king, walked as the pin test walks it: its first man is on the list
// when the next one is a white slider of the line's kind (tested as the pin test tests it). A
// move of a man off the list then opens no line: the first man of its line stays (the to field,
// empty before, can only come first on the line, with the moving code), or the one behind
// it is no such slider. A slider of the kind first on a line, or a king off the board, puts
// every field on the list, for the pin test to judge each move.
uint64_t PinnedBlackMenOfQuietNode(const TChessboard& node)
{
    const int king = node.BlackKingField();
    if (king & ~63)
        return ~uint64_t{0};
    return MenBeforeSliders<false>(node, king);
}

// The same walk from the white king for black sliders, as the check state's discovery walk
// reads the lines: a quiet move of a man off the list leaves that walk finding no checker. A
// white king off the board lists no field: the check state reads no line then.
uint64_t DiscoveringBlackMenOfQuietNode(const TChessboard& node)
{
    const uint8_t file = static_cast<uint8_t>(node.m_cWhiteKingFile), rank = static_cast<uint8_t>(node.m_cWhiteKingRank);
    if ((file | rank) > 7)
        return 0;
    return MenBeforeSliders<true>(node, file + 8 * rank);
}

uint64_t ListedBlackMenOfQuietNode(const TChessboard& node)
{
    return PinnedBlackMenOfQuietNode(node) | DiscoveringBlackMenOfQuietNode(node);
}

int8_t MakeBlackMoveOnQuietNode(TChessboard& copy, TMove& move, uint64_t listed)
{
    const uint64_t from = move.m_cFrom & 63;
    const uint8_t& moving = copy.m_cFields[from];
    // The list first: one bit test, where a test in each branch put the bit together first.
    // Written out: the compiler's own kept the field in a second register.
#if defined(__x86_64__)
    bool bListed;
    asm("btq %2, %1" : "=@ccc"(bListed) : "r"(listed), "r"(from));
#else
    const bool bListed = ((listed >> from) & 1) != 0;
#endif
    if (moving == BLACK_KING)
        return bListed ? copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_QUIET_KING>(move)
                       : copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_FREE_KING>(move);
    asm("" ::: "memory");
    if (bListed) [[unlikely]]
        return moving == BLACK_PAWN ? copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_QUIET_PAWN>(move)
                                    : copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_QUIET>(move);
    if (moving == BLACK_PAWN)
        return copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_FREE_PAWN>(move);
    return copy.MakeBlackMoveSteps<false, BLACK_MOVE_NODE_FREE>(move);
}

bool IsBlackKingStepQuiet(const TChessboard& copy)
{
    return copy.m_pPrevious && IsBoardInRange(copy) && IsQuietBlackMoveRest<true, true>(copy, TMove{}, BLACK_KING);
}

// A fresh copy differs from its board only in the link, which the test reads as the previous
// board: the board itself is asked in its place.
bool IsBlackKingStepQuietFrom(const TChessboard& board)
{
    return IsBoardInRange(board) && IsQuietBlackMoveRest<true, true>(board, &board, TMove{}, BLACK_KING);
}

int8_t MakeQuietBlackKingStep(TChessboard& copy, TMove& move)
{
    return copy.MakeBlackMoveSteps<true, BLACK_MOVE_KING_STEP>(move);
}

int8_t TChessboard::MakeBlackMoveOfVariant(TMove& move, bool bSkipLegality)
{
    return bSkipLegality ? MakeBlackMoveSteps<true, BLACK_MOVE_VARIANT>(move) : MakeBlackMoveSteps<false, BLACK_MOVE_VARIANT>(move);
}

int8_t TChessboard::MakeBlackMoveInFull(TMove& move, bool bSkipLegality)
{
    return bSkipLegality ? MakeBlackMoveSteps<true, BLACK_MOVE_ENGINE>(move) : MakeBlackMoveSteps<false, BLACK_MOVE_ENGINE>(move);
}

int8_t TChessboard::MakeBlackMoveForVerification(TMove& move, bool)
{
    // The legality tests always run here.
    return MakeBlackMoveSteps<false, BLACK_MOVE_VERIFICATION>(move);
}

template int8_t TChessboard::MakeBlackMove<false, false>(TMove&);
template int8_t TChessboard::MakeBlackMove<true, false>(TMove&);
template int8_t TChessboard::MakeBlackMove<false, true>(TMove&);
template int8_t TChessboard::MakeBlackMove<true, true>(TMove&);
