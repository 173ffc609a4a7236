// The attacker's node tests: staged move generation, the edge-first test and run, the
// one-colour probe, the candidate builders of two special heuristics and the move tests of the
// first pass.
#include "board/chessboard.h"
#include "heuristics/special_heuristics.h"
#include "problems/chess_problem.h"
#include "search/find_mate.h"
#include "search/search_internal.h"
#include "search/search_standins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The flag that the heuristic doubt test sets on the Black replies it examined.
constexpr uint8_t HEURISTIC_CHECK_FLAG = 0x80;
// When this is set on the child, the surround test compares the king's free fields with the
// allowance directly instead of going through the box estimate.
constexpr uint16_t NODE_FLAG_ALLOWANCE = 0x2;
constexpr uint16_t NODE_FLAG_EXTRA_ALLOWANCE = 0x400;
// All of these bits zero is read as the black king standing on the edge.
constexpr uint16_t STATE_EDGE_DISTANCE_BITS = 0x18;
constexpr uint16_t STATE_PROMOTED_COUNT_BITS = 0x3;
constexpr uint16_t STATE_WHITE_FIGURE_TAKEN = 0x2000;

// The number of king steps between two fields: from field 0 to field 10 it is two files and one
// rank, so 2. A result of 1 means neighbouring fields.
int Chebyshev(int a, int b) { return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b))); }
bool IsEdgeField(int f) { return FileOf(f) == 0 || FileOf(f) == 7 || RankOf(f) == 0 || RankOf(f) == 7; }
int WhitePieces(const TChessboard& b)
{
    // Pawns and the king are left out. The numbers come from the count table, not the board, so
    // code that puts down or removes a figure by hand must update the table too.
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}
int BlackPieces(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// The fields strictly between a and b (on one rank, file or diagonal) are empty.
bool IsLineEmpty(const TChessboard& board, int a, int b)
{
    // The caller must pass two fields on a common rank, file or diagonal, because the walk ends
    // only when it meets b exactly. Equal or neighbouring fields have nothing between them and
    // give true.
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = FileOf(a) + sf, r = RankOf(a) + sr; f != FileOf(b) || r != RankOf(b); f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    return true;
}

// Counts the free fields next to a black king on (file, rank), the black king lifted when it
// stands there: on the board, no black figure, not attacked by White.
int CountBlackKingFlights(TChessboard& board, int file, int rank, int stopAbove)
{
    // The board is not const because the king is taken off it for the count. It is put back before
    // the return, so no exit may be added between the two steps.
    const int kingField = board.BlackKingField();
    const int at = FieldOf(file, rank);
    const bool bLift = kingField == at;
    // Left in place, the king would shield the fields behind it: with a rook checking along a
    // rank, the field on the king's far side would look free although the rook controls it after
    // the step.
    if (bLift)
        board.m_cFields[at] = 0;
    int flights = 0;
    // Both loops stop as soon as the count passes stopAbove, so the result is at most stopAbove +
    // 1. That settles a "more than" question but is not a full count unless stopAbove is 8 or
    // more.
    for (int df = -1; df <= 1 && flights <= stopAbove; ++df)
        for (int dr = -1; dr <= 1 && flights <= stopAbove; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            // A white figure does not block a flight: its field counts when White does not guard
            // it, since the king can take there.
            if ((board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) || board.IsFieldAttackedByWhite(f, r))
                continue;
            ++flights;
        }
    if (bLift)
        board.m_cFields[at] = BLACK_KING;
    return flights;
}

bool HasBlackKingFlightFieldFrom(TChessboard& board, int file, int rank)
{
    // A limit of 0 ends the scan at the first free field.
    return CountBlackKingFlights(board, file, rank, 0) > 0;
}

int CountBlackKingFlightFields(TChessboard& board)
{
    // A king has at most eight neighbouring fields, so a limit of 8 never stops the scan early and
    // the count is exact.
    return CountBlackKingFlights(board, board.m_cBlackKingFile, board.m_cBlackKingRank, 8);
}

bool HasBlackKingMoreFlightFieldsThan(TChessboard& board, int n)
{
    return CountBlackKingFlights(board, board.m_cBlackKingFile, board.m_cBlackKingRank, n) > n;
}

// White figures other than pawns and the king that attack a field next to the black king.
int CollectWhiteFiguresAttackingBlackKingZone(const TChessboard& board)
{
    const int king = board.BlackKingField();
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (!(code & FIGURE_WHITE) || (code & FIGURE_TYPE_MASK) == FIGURE_KING || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
            continue;
        // The break counts each figure once, however many fields around the king it attacks. The
        // attacked field is the first argument of the attack test and the attacker's field the
        // second.
        for (int t = 0; t < 64; ++t)
            if (t != s && Chebyshev(t, king) == 1 && board.DoesFigureAttackField(static_cast<uint8_t>(t), static_cast<uint8_t>(s))) {
                ++count;
                break;
            }
    }
    return count;
}

// STAND-IN: the real test finds the first black figure on the rook's rank toward the black
// king that may leave the line; reporting one keeps the rook rule from applying.
bool FindBlackFigureOnRankTowardBlackKingStandIn(const TChessboard&, uint8_t) { return true; }

// STAND-IN: the real test tells whether the last moved white figure can be won; false.
bool IsLastMovedWhiteFigureEnPriseStandIn(const TChessboard&) { return false; }

// STAND-IN: the real test looks for a White mate threat; none found.
bool HasWhiteMateThreatStandIn(const TChessboard&) { return false; }

// STAND-IN: the black-king box estimates and the flight counts of the surround heuristic;
// these answers never cut: estimate 0, no extra flights.
int EstimateMovesToMateFromBlackKingBoxAllFieldsStandIn(const TChessboard&, int, int) { return 0; }
int EstimateMovesToMateFromBlackKingBoxStandIn(const TChessboard&, int, int) { return 0; }
bool HasMoreBlackKingFlightsThanStandIn(const TChessboard&, int) { return false; }
int CountBlackKingCentralFlightsStandIn(const TChessboard&) { return 0; }
bool HasUndefendedBlackFigureNextToKingStandIn(const TChessboard&) { return true; }
bool CanWhitePawnAdvanceToLastRankStandIn(const TChessboard&) { return false; }

// STAND-IN: the real test follows a black figure back to a promoted pawn; false never cuts.
bool IsLastMoveBlackPawnDoubleStepAllowedStandIn(const TChessboard&, uint8_t) { return false; }

// STAND-IN: the real tests tell whether Black has a figure move that avoids a quick mate (or
// a mate in one); true keeps the waiting move out of the key-figure list.
bool HasBlackFigureMoveAvoidingQuickMateStandIn(const TChessboard&) { return true; }

} // namespace

// Appends the moves figure by figure in field order and returns their number. The caller provides
// the room; the callers here use MAX_MOVES entries. Moves that MakeWhiteMove refuses can be among
// them, so its result has to be tested.
uint8_t TChessboard::GenerateAllWhiteMoves(TMove* out) const
{
    // The value -1 means no check. In check the replies to it replace the normal generation
    // completely.
    if (m_cWhiteKingCheck != -1)
        return GenerateWhiteCheckReplies(out);
    int count = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (m_cFields[field] & FIGURE_WHITE)
            count += GenerateWhiteFigureMoves(field, out + count);
    return static_cast<uint8_t>(count);
}

// Hands out White's moves one figure at a time, so a caller that finds its move early saves the
// rest of the generation. The cursor is the next field to look at and must start at 0. With
// movable figures on fields 4 and 12, the calls leave it at 5, then 13, then 64 with an empty
// list.
bool TChessboard::GetNextWhiteFigureMoves(TMove* out, uint8_t* count, uint8_t* cursor) const
{
    // In check all replies come as a single batch together with false, so a caller must use the
    // count before it acts on the return value. Setting the cursor to 64 makes a further call
    // return nothing.
    if (m_cWhiteKingCheck != -1) {
        *count = *cursor < 64 ? GenerateWhiteCheckReplies(out) : 0;
        *cursor = 64;
        return false;
    }
    *count = 0;
    while (*cursor < 64) {
        const uint8_t field = (*cursor)++;
        if (!(m_cFields[field] & FIGURE_WHITE))
            continue;
        // A figure without moves is passed over, so true guarantees a batch that is not empty.
        const uint8_t n = GenerateWhiteFigureMoves(field, out);
        if (n) {
            *count = n;
            return true;
        }
    }
    return false;
}

// Tells whether the edge run is worth trying before the normal search. Black's last move must have
// brought the king from an inner field to the edge, the material must be thin, and the king must
// have no free field there.
bool TChessboard::IsEdgeHeuristicFirstPromising() const
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    if (!c.m_bEnableHeuristicsFallback || !m_pPrevious)
        return false;
    const uint8_t from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    if (to >= 64 || m_cFields[to] != BLACK_KING || IsEdgeField(from) || !IsEdgeField(to))
        return false;
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] != 0)
        return false;
    // Two kinds of material qualify: a lone black bishop, or no black piece at all while the
    // one-colour heuristic is possible and a one-colour mode is set in the low bits of
    // m_cCaptures.
    const bool bBlackBishop = n[COUNT_BLACK_BISHOPS] == 1 && n[COUNT_BLACK_KNIGHTS] == 0;
    const bool bOneColour = n[COUNT_BLACK_BISHOPS] == 0 && n[COUNT_BLACK_KNIGHTS] == 0 &&
                            (m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (m_cCaptures & 3) != 0;
    if (!bBlackBishop && !bOneColour)
        return false;
    // The bishop list is read below, so it has to be valid. With at most one white bishop, its
    // entry 0 is the only one that matters.
    if (n[COUNT_WHITE_BISHOPS] > 1 || !m_bWhiteFigureListsValid)
        return false;
    if (bBlackBishop) {
        const uint8_t* at = std::find(m_cFields, m_cFields + 64, BLACK_BISHOP);
        const int blackBishop = static_cast<int>(at - m_cFields);
        // Without a white bishop there is no colour to compare with.
        if (n[COUNT_WHITE_BISHOPS] == 0 || FieldColour(blackBishop) == FieldColour(m_cWhiteBishops[0]))
            return false;
    }
    // The flight count lifts the king from the board it is given, so this const method works on a
    // copy.
    TChessboard probe;
    probe = *this;
    return !HasBlackKingFlightFieldFrom(probe, m_cBlackKingFile, m_cBlackKingRank);
}

// Asks the same question one ply later, on the child after White's move. The last move here is
// White's, so Black's king move is read from the previous position.
bool TChessboard::IsEdgeHeuristicFirstPromisingAfterWhiteMove() const
{
    const TChessboard* node = m_pPrevious;
    if (!m_pAnalysisContext->m_bEnableHeuristicsFallback || !node || !node->m_pPrevious)
        return false;
    const uint8_t blackTo = node->m_LastMove.m_cTo;
    if (blackTo >= 64 || m_cFields[blackTo] != BLACK_KING || IsEdgeField(node->m_LastMove.m_cFrom))
        return false;
    // The white king walks up to the black king from the first rank over a black pawn.
    const uint8_t whiteTo = m_LastMove.m_cTo;
    // Example: the white king goes from field 3 to 4, a black pawn is on 12 and the black king on
    // 22. The distance drops from 3 to 2, so the rule applies. The test for fields below 8 comes
    // first and keeps whiteTo + 8 on the board.
    if (whiteTo < 8 && m_cFields[whiteTo] == WHITE_KING && m_cFields[whiteTo + 8] == BLACK_PAWN &&
        Chebyshev(whiteTo, BlackKingField()) == 2 && Chebyshev(node->WhiteKingField(), node->BlackKingField()) > 2) {
        TChessboard probe;
        probe = *this;
        if (!HasBlackKingFlightFieldFrom(probe, m_cBlackKingFile, m_cBlackKingRank))
            return true;
    }
    // Otherwise the node test on the child, with Black's last move being the node's.
    TChessboard probe;
    // The node test takes m_LastMove for Black's king move, so White's move has to be replaced in
    // the copy before the call.
    probe = *this;
    probe.m_LastMove = node->m_LastMove;
    return probe.IsEdgeHeuristicFirstPromising();
}

// Runs FindMate with the edge heuristic forced on and then puts back everything it changed: the
// node's bits and parameter key, the king flag and the nesting counter. A new exit must undo all
// four.
int8_t FindMateWithEdgeHeuristicFirst(TChessboard* node)
{
    TAnalysisContext& c = *node->m_pAnalysisContext;
    const uint32_t savedBits = node->m_nSpecialHeuristics;
    const uint32_t savedKey = node->m_nHeuristicParams;
    const uint8_t savedStrict = c.m_bDontLetBlackKingMove;
    ++c.m_cEdgeHeuristicFirstNesting;
    node->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
    const uint8_t* n = node->m_cFigureCounts;
    // The bit for near kings is added when White has no queen or rook, at most two minor pieces,
    // and at least one figure that attacks a field beside the black king.
    if (n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2 &&
        CollectWhiteFiguresAttackingBlackKingZone(*node) >= 1)
        node->m_nSpecialHeuristics |= SH_AREKINGSNEAR;
    c.m_bDontLetBlackKingMove = 1;
    // The key is computed after the bits are changed, so that it belongs to the heuristics this
    // run uses.
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    const int8_t r = FindMate(node, true);
    --c.m_cEdgeHeuristicFirstNesting;
    node->m_nSpecialHeuristics = savedBits;
    node->m_nHeuristicParams = savedKey;
    c.m_bDontLetBlackKingMove = savedStrict;
    // Only a positive result is passed on. The extra heuristic drops white moves, so finding
    // nothing here does not show that there is no mate, and the answer becomes 0.
    return r > 0 ? r : 0;
}

// Puts an extra black bishop on each empty field of one colour in turn and demands a mate every
// time. It returns true when no such field saves Black. The node serves as the work board and is
// restored on both exits.
bool FindMateAgainstAddedBlackBishop(TChessboard* node)
{
    const uint8_t mode = node->m_cCaptures & 3;
    const uint16_t p = node->m_shPliesLeft;
    // The copy is taken after the mode bits are cleared, so restoring must put the mode back and
    // compute the key again.
    auto restore = [node, mode](const TChessboard& copy) {
        *node = copy;
        node->m_cCaptures = static_cast<uint8_t>((node->m_cCaptures & ~3) | mode);
        node->m_nHeuristicParams = node->ComputeHeuristicParams();
    };
    node->m_cCaptures &= static_cast<uint8_t>(~3);
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    TChessboard copy;
    copy = *node;
    const int modeBit = mode & 1;
    for (int i = 0; i < 32; ++i) {
        *node = copy;
        const int rank = i / 4;
        // Picks one colour by shifting every other rank. With mode bit 1, rank 0 gives fields 0,
        // 2, 4, 6 and rank 1 gives 9, 11, 13, 15. With mode bit 0, they are 1, 3, 5, 7 and 8, 10,
        // 12, 14.
        const int c = (rank & 1) ? modeBit : 1 - modeBit;
        const uint8_t f = static_cast<uint8_t>(8 * rank + 2 * (i % 4) + c);
        // From and to are both set to the bishop's field, so that the last move of the node points
        // at the new figure.
        node->m_LastMove.m_cFrom = node->m_LastMove.m_cTo = f;
        if (node->m_cFields[f] != 0)
            continue;
        node->m_cFields[f] = BLACK_BISHOP;
        ++node->m_cFigureCounts[COUNT_BLACK_BISHOPS];
        // The bounded quicker search goes first when at least three plies are left and the
        // triangle heuristic is off. If it succeeds, FindMate is not called.
        const bool bMated = (p >= 3 && !(node->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && LookForQuickerMateBounded(node)) ||
                            FindMate(node, true) > 0;
        // One field on which the bishop prevents the mate decides the answer, so the remaining
        // fields are not tried.
        if (!bMated) {
            restore(copy);
            return false;
        }
    }
    restore(copy);
    return true;
}

// Puts the preferred moves at the front of the list and returns the new length. Each goes to the
// very front, so the last one ends up first: A and B before X, Y give B, A, X, Y. The list needs
// room for MAX_MOVES entries.
uint8_t TChessboard::PrependPreferredSecondMoves(TMove* list, uint8_t count, const std::vector<TMove>& moves) const
{
    if (moves.empty())
        return count;
    TMove generated[MAX_MOVES];
    const uint8_t generatedCount = GenerateAllWhiteMoves(generated);
    for (const TMove& move : moves) {
        // A move already in the list keeps its place and is not pulled forward. This also catches
        // a move that occurs twice among the preferred ones.
        if (std::any_of(list, list + count, [&](const TMove& m) { return AreMovesEqual(m, move); }))
            continue;
        // The preferred moves need not fit this position, so a move is taken over only if it is
        // generated here as well.
        if (count >= MAX_MOVES ||
            std::none_of(generated, generated + generatedCount, [&](const TMove& m) { return AreMovesEqual(m, move); }))
            continue;
        std::memmove(list + 1, list, sizeof(TMove) * count);
        list[0] = move;
        ++count;
    }
    return count;
}

// Keeps the white moves after which Black has nothing useful but to undo the last move. Each white
// move is played, then each black reply, and one reply that breaks the pattern drops the white
// move. A white move that leaves Black no legal reply is kept.
uint8_t TChessboard::CollectKeyFigureWaitingMoves(TMove* out) const
{
    TMove whiteMoves[MAX_MOVES];
    const uint8_t whiteCount = GenerateAllWhiteMoves(whiteMoves);
    uint8_t kept = 0;
    for (uint8_t w = 0; w < whiteCount; ++w) {
        TChessboard* child = CopyToNextSlot();
        // A copy is played, while the untouched entry of whiteMoves is what goes into the result.
        TMove white = whiteMoves[w];
        if (!child->MakeWhiteMove(white))
            continue;
        TMove replies[MAX_MOVES];
        int replyCount = 0;
        if (child->m_cBlackKingCheck != -1) {
            replyCount = child->GenerateBlackCheckReplies(replies);
        } else {
            for (uint8_t f = 0; f < 64; ++f)
                if (child->m_cFields[f] & FIGURE_BLACK)
                    replyCount += child->GenerateBlackFigureMoves(f, replies + replyCount);
        }
        bool bDropped = false;
        for (int r = 0; r < replyCount && !bDropped; ++r) {
            TChessboard* after = child->CopyToNextSlot();
            TMove reply = replies[r];
            // Zero means the reply cannot be played and does not count. A negative result drops
            // the white move at once.
            const int8_t made = after->MakeBlackMove(reply, false);
            if (made == 0)
                continue;
            if (made < 0) {
                bDropped = true;
                continue;
            }
            // The reply takes Black's last move back. This is accepted unless it repeats an
            // earlier position whose remaining plies are between 1 and the length of the problem.
            if (reply.m_cFrom == m_LastMove.m_cTo && reply.m_cTo == m_LastMove.m_cFrom) {
                const TChessboard* earlier = FindRepeatedPosition(*after);
                bDropped = earlier != nullptr && earlier->m_shPliesLeft != 0 &&
                           earlier->m_shPliesLeft <= m_pProblem->m_shSolvePlies;
                continue;
            }
            // Any other reply drops the white move, unless it lands on the field Black's last move
            // left, more than one ply remains, and the quick-mate test answers false.
            bDropped = !(reply.m_cTo == m_LastMove.m_cFrom && after->m_shPliesLeft > 1 &&
                         !HasBlackFigureMoveAvoidingQuickMateStandIn(*after));
        }
        if (!bDropped)
            out[kept++] = whiteMoves[w];
    }
    return kept;
}

// Decides whether White's move from node to child is dropped. True means cut, with cutBit naming
// the heuristic; on false cutBit is left as it was. The child can change even when the move is
// kept: a rule can clear its rook bit or set a state flag.
bool IsWhiteMoveCutByHeuristics(TChessboard& node, TChessboard& child, uint32_t& cutBit)
{
    const TAnalysisContext& c = *child.m_pAnalysisContext;
    // A snapshot: the release rule below can clear the rook bit in the child, but the later blocks
    // still go by the bits from before.
    const uint32_t bits = child.m_nSpecialHeuristics;
    const uint8_t from = child.m_LastMove.m_cFrom, to = child.m_LastMove.m_cTo;
    // The captured figure has to be read from the node, since in the child the white figure
    // already stands there. An en passant capture shows an empty field here.
    const uint8_t capturedCode = node.m_cFields[to];
    const uint8_t captured = capturedCode & FIGURE_TYPE_MASK;
    const int blackKing = child.BlackKingField();
    const bool bProbe = c.m_cQuickerMateNesting != 0;
    const uint8_t* n = child.m_cFigureCounts;
    auto cut = [&cutBit](uint32_t bit) {
        cutBit = bit;
        return true;
    };

    // A. The sweeping rook.
    if ((bits & SH_SWEEPINGWHITEROOK) && (BlackPieces(child) != 0 || WhitePieces(child) == 0)) {
        if (child.m_cFields[to] == WHITE_ROOK && RankOf(to) > 0) {
            // True when the rook started on an edge line that also holds the black king: with the
            // king on 60 and the rook coming from 56, both are on rank 7. The next test asks the
            // same of the target field.
            const bool bFromEdgeLine = (FileOf(from) == child.m_cBlackKingFile && (FileOf(from) == 0 || FileOf(from) == 7)) ||
                                       (RankOf(from) == child.m_cBlackKingRank && (RankOf(from) == 0 || RankOf(from) == 7));
            const bool bToEdgeLine = (FileOf(to) == child.m_cBlackKingFile && (FileOf(to) == 0 || FileOf(to) == 7)) ||
                                     (RankOf(to) == child.m_cBlackKingRank && (RankOf(to) == 0 || RankOf(to) == 7));
            // In a quicker-mate probe the rule looks only at rooks that leave such a line. A rook
            // that reaches the line from elsewhere is exempt, and so is a move that gives check.
            bool bApplies = !bProbe || bFromEdgeLine;
            if (RankOf(from) > 0 && !bFromEdgeLine && bToEdgeLine)
                bApplies = false;
            if (child.m_cBlackKingCheck != -1 || FindBlackFigureOnRankTowardBlackKingStandIn(child, to))
                bApplies = false;
            if (bApplies) {
                if (capturedCode == 0) {
                    const bool bExempt = RankOf(to) == child.m_cBlackKingRank && !IsLastMovedWhiteFigureEnPriseStandIn(child) &&
                                         bProbe && HasWhiteMateThreatStandIn(child);
                    if (!bExempt) {
                        // Fields are numbered rank by rank, so the first pawn found is the one
                        // nearest to promotion. With that pawn on 18, rank 2, a quiet rook move to
                        // rank 3 is cut, while one to rank 1 is not.
                        const uint8_t* pawn = std::find(child.m_cFields, child.m_cFields + 64, BLACK_PAWN);
                        if (pawn != child.m_cFields + 64 && RankOf(static_cast<int>(pawn - child.m_cFields)) <= RankOf(to))
                            return cut(SH_SWEEPINGWHITEROOK);
                    }
                }
                uint8_t attacker;
                // The rook would be lost: a black figure can take it, or it stands unguarded
                // beside the king.
                if (child.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker) ||
                    (Chebyshev(to, blackKing) == 1 && !child.IsFieldAttackedByWhite(FileOf(to), RankOf(to))))
                    return cut(SH_SWEEPINGWHITEROOK);
                if (capturedCode == BLACK_PAWN) {
                    const uint8_t* pawn = std::find(child.m_cFields, child.m_cFields + 64, BLACK_PAWN);
                    // Another black pawn still stands on one of the two lowest ranks. The capture
                    // is then tested by letting Black pass: if White has no mate in one after
                    // that, the rook move is cut.
                    if (pawn != child.m_cFields + 64 && pawn - child.m_cFields < 16) {
                        TChessboard* passed = child.CopyToNextSlot();
                        if (passed->MakeBlackPass() && !passed->HasWhiteMateInOne())
                            return cut(SH_SWEEPINGWHITEROOK);
                    }
                }
            }
        }
        // The release rule: a captured black piece frees the rook's line for the rest of it.
        if (captured >= FIGURE_BISHOP && (capturedCode & FIGURE_BLACK)) {
            bool bCounts = true;
            // On the first rank the captured piece may just have promoted there. It counts if
            // Black's last move went elsewhere, or if that move was no promotion and no evaluation
            // is running.
            if (RankOf(to) == 0)
                bCounts = node.m_pPrevious &&
                          (node.m_LastMove.m_cTo != to || (c.m_cEvaluationNesting == 0 &&
                                                           (node.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == 0));
            if (bCounts && HasBlackKingFlightFieldFrom(child, child.m_cBlackKingFile, child.m_cBlackKingRank)) {
                bool bRelease;
                uint8_t taker;
                // When the check comes from another field, it is enough that the king cannot take
                // the capturing figure. Otherwise no other black figure may be able to take it
                // either.
                if (child.m_cBlackKingCheck != -1 && child.m_cBlackKingCheck != to)
                    bRelease = Chebyshev(to, blackKing) != 1 ||
                               child.IsFieldAttackedByWhiteWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(blackKing));
                else
                    bRelease = (Chebyshev(to, blackKing) != 1 || child.IsFieldAttackedByWhite(FileOf(to), RankOf(to))) &&
                               !child.FindBlackAttackerOfField(FileOf(to), RankOf(to), &taker);
                if (bRelease) {
                    // The bit is cleared in the child alone, so sibling moves still obey the rule.
                    // The key must follow the changed bits.
                    child.m_nSpecialHeuristics &= ~SH_SWEEPINGWHITEROOK;
                    child.m_nHeuristicParams = child.ComputeHeuristicParams();
                }
            }
        }
    }

    // B. The black king must stay surrounded.
    if ((bits & SH_ASSERTBLACKKINGSURROUNDED) && !((bits & SH_FINDFORCEDMATE) && c.m_bFFMCustom)) {
        if (c.m_bAssertBlackKingSurroundedStrict && HasMoreBlackKingFlightsThanStandIn(child, 2))
            return cut(SH_ASSERTBLACKKINGSURROUNDED);
        const bool bQueenPromotion = (child.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN;
        const bool bPieceTaken = captured >= FIGURE_BISHOP && (capturedCode & FIGURE_BLACK);
        const bool bBlackOnEdge = (child.m_shState & STATE_EDGE_DISTANCE_BITS) == 0;
        bool bWhitePawnHigh = false;
        for (int f = 48; f < 64; ++f)
            bWhitePawnHigh |= child.m_cFields[f] == WHITE_PAWN;
        const bool bGrowth = n[COUNT_WHITE_QUEENS] > 1 || (child.m_shNodeFlags & NODE_FLAG_EXTRA_ALLOWANCE) ||
                             (n[COUNT_WHITE_ROOKS] && bBlackOnEdge && (n[COUNT_WHITE_QUEENS] || bWhitePawnHigh));
        const bool bManyQueens = n[COUNT_WHITE_QUEENS] >= 3 && WhitePieces(child) < 5;
        // A queen was taken by this move, or by White's previous move if Black answered that one
        // with check. The position two plies before the node shows what stood on the field.
        const bool bQueenCapture = (capturedCode & FIGURE_QUEEN) == FIGURE_QUEEN ||
                                   (node.m_cWhiteKingCheck != -1 && node.m_pPrevious && node.m_pPrevious->m_pPrevious &&
                                    (node.m_pPrevious->m_pPrevious->m_cFields[node.m_pPrevious->m_LastMove.m_cTo] & FIGURE_QUEEN) == FIGURE_QUEEN);
        auto flagTwoCut = [&](int allowance) {
            // The white king counts as one more piece when it is within three steps of the black
            // king. Queen, knight and a near king make 3 and so select the first of the two
            // counts.
            const int kingsNear = Chebyshev(child.WhiteKingField(), blackKing) <= 3 ? 1 : 0;
            if ((n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS]) && WhitePieces(child) + kingsNear >= 3)
                return HasMoreBlackKingFlightsThanStandIn(child, allowance);
            return HasBlackKingMoreFlightFieldsThan(child, allowance);
        };
        if (child.m_cBlackKingCheck == -1) {
            // The number of flights the move may leave. It starts at 2 or 3 and grows with White's
            // force: promoting to a second queen while taking a rook gives 2 + 1 + 1 + 1 = 5.
            int a = ((bits & SH_SAVEQUEENROOK) && WhitePieces(child) == 1) ? 3 : 2;
            if (bGrowth) {
                ++a;
                if (bManyQueens)
                    ++a;
            }
            a += bQueenPromotion + bPieceTaken;
            if (child.m_shNodeFlags & NODE_FLAG_ALLOWANCE) {
                if (flagTwoCut(a))
                    return cut(SH_ASSERTBLACKKINGSURROUNDED);
            } else {
                if (BlackPieces(child) == 0 && WhitePieces(child) >= 3) {
                    ++a;
                    if ((capturedCode & FIGURE_TYPE_MASK) == FIGURE_PAWN && (capturedCode & FIGURE_BLACK))
                        ++a;
                }
                // Rooks together count once, queens one by one: two rooks make 1, a queen and a
                // rook make 2.
                const int heavy = (n[COUNT_WHITE_ROOKS] ? 1 : 0) + n[COUNT_WHITE_QUEENS];
                const int g = heavy >= 2 || (heavy == 1 && CanWhitePawnAdvanceToLastRankStandIn(child));
                const int e1 = EstimateMovesToMateFromBlackKingBoxAllFieldsStandIn(child, a, g);
                // An estimate within the allowance keeps the move. Here and below, return false
                // leaves the whole function, so blocks C and D are not reached for this move.
                if (e1 <= a)
                    return false;
                if (n[COUNT_WHITE_QUEENS] && !n[COUNT_BLACK_QUEENS] && bQueenCapture)
                    return false;
                const int kingEdge = std::min({int(child.m_cBlackKingFile), 7 - child.m_cBlackKingFile,
                                               int(child.m_cBlackKingRank), 7 - child.m_cBlackKingRank});
                if (a < 3 && e1 - a <= 1 && n[COUNT_WHITE_ROOKS] && kingEdge == 1) {
                    // A rook can reach the black king's line on a field Black does not hold.
                    bool bFound = false;
                    for (int s = 0; s < 64 && !bFound; ++s) {
                        if (child.m_cFields[s] != WHITE_ROOK)
                            continue;
                        // The two fields where the rook's lines cross the king's: a rook on 0 and
                        // a king on 52 give 48 on the king's rank and 4 on its file.
                        const int targets[2] = {FieldOf(FileOf(s), child.m_cBlackKingRank), FieldOf(child.m_cBlackKingFile, RankOf(s))};
                        for (int t : targets)
                            if (t != s && t != blackKing && !(child.m_cFields[t] & FIGURE_WHITE) &&
                                child.DoesFigureAttackField(static_cast<uint8_t>(t), static_cast<uint8_t>(s)) &&
                                IsLineEmpty(child, t, blackKing) && !child.IsFieldAttackedByBlack(FileOf(t), RankOf(t)))
                                bFound = true;
                    }
                    if (bFound && CountBlackKingCentralFlightsStandIn(child) == 0)
                        return false;
                }
                // Counting flights writes to the board, so it is done on a copy of the node. An
                // estimate below the flights the king had before the move keeps the move.
                TChessboard atNode;
                atNode = node;
                if (e1 < CountBlackKingFlightFields(atNode))
                    return false;
                if (!n[COUNT_WHITE_QUEENS] || kingEdge >= 2 || !HasUndefendedBlackFigureNextToKingStandIn(child) ||
                    EstimateMovesToMateFromBlackKingBoxStandIn(child, a, g) > a)
                    return cut(SH_ASSERTBLACKKINGSURROUNDED);
            }
        } else if (child.m_cBlackKingCheck != 64) {
            // A checking move starts from 3, growth makes it 4, and three or more queens with
            // fewer than five pieces make it 5.
            int b = 3;
            if (bGrowth)
                b = bManyQueens ? 5 : 4;
            b += bQueenPromotion + bPieceTaken;
            if (child.m_shNodeFlags & NODE_FLAG_ALLOWANCE) {
                if (flagTwoCut(b))
                    return cut(SH_ASSERTBLACKKINGSURROUNDED);
            } else {
                if (EstimateMovesToMateFromBlackKingBoxAllFieldsStandIn(child, b, 254) <= b)
                    return false;
                if (n[COUNT_WHITE_QUEENS] && !n[COUNT_BLACK_QUEENS] && bQueenCapture)
                    return false;
                const uint8_t checker = static_cast<uint8_t>(child.m_cBlackKingCheck);
                // The queen checks from the last rank after White's previous move promoted to a
                // queen. Such a check is kept.
                const bool bPromotedQueenCheck = checker == to && child.m_cFields[to] == WHITE_QUEEN && RankOf(from) == 7 &&
                                                 node.m_pPrevious && node.m_pPrevious->m_pPrevious &&
                                                 (node.m_pPrevious->m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN;
                if (bPromotedQueenCheck)
                    return false;
                if (child.m_cFields[checker] != WHITE_QUEEN)
                    return cut(SH_ASSERTBLACKKINGSURROUNDED);
                // A queen check needs four white pieces, or three when the black king is on the
                // edge.
                if (WhitePieces(child) + ((child.m_shState & STATE_EDGE_DISTANCE_BITS) == 0 ? 1 : 0) < 4)
                    return cut(SH_ASSERTBLACKKINGSURROUNDED);
            }
        }
    }

    // C. The bishop keeps to the black king's diagonal.
    if ((bits & SH_KEEPKINGONTHEEDGE) && (bits & SH_DONTLEAVEMAINDIAGONAL) && c.m_bDontLetBlackKingMove &&
        child.m_cFields[to] == WHITE_BISHOP) {
        auto onKingDiagonal = [blackKing](int f) {
            return std::abs(FileOf(f) - FileOf(blackKing)) == std::abs(RankOf(f) - RankOf(blackKing));
        };
        // Only leaving the diagonal is cut. With the king on 36, a bishop going from 9 to 2 is
        // cut, while 9 to 18 stays on the line. A bishop that was not on a king diagonal moves
        // freely.
        if (onKingDiagonal(from) && !onKingDiagonal(to))
            return cut(SH_DONTLEAVEMAINDIAGONAL);
    }

    // D. After a reply that the heuristic doubt test examined.
    if (node.m_LastMove.m_cPromotion & HEURISTIC_CHECK_FLAG) {
        const uint8_t blackTo = node.m_LastMove.m_cTo;
        if (c.m_bDontLetPromotedMoveStrict) {
            if (bits & SH_DONTLETFIGUREUNBLOCK)
                for (int i = 0; i < c.m_cBlockedFigureCount && i < 8; ++i)
                    if (child.m_cBlockedFigures[i] != 0xFF && child.m_cBlockedFigures[i] != c.m_cBlockedFigureFields[i])
                        return cut(SH_DONTLETFIGUREUNBLOCK);
            if ((child.m_shState & STATE_PROMOTED_COUNT_BITS) && blackTo < 64 && node.m_pPrevious) {
                const uint8_t moved = node.m_cFields[blackTo];
                // Read from before Black's reply: a queen there shows that it was already a queen
                // and has not just promoted with this move.
                const uint8_t before = node.m_pPrevious->m_cFields[node.m_LastMove.m_cFrom];
                // Taking the figure on its new field is exempt from both rules below.
                const bool bTakesThere = to == blackTo;
                if ((bits & SH_DONTLETPROMOTEDQUEENMOVE) && moved == BLACK_QUEEN && before == BLACK_QUEEN &&
                    (node.m_pProblem->m_cStartBlackQueens == 0 || IsLastMoveBlackPawnDoubleStepAllowedStandIn(node, blackTo)) &&
                    !bTakesThere)
                    return cut(SH_DONTLETPROMOTEDQUEENMOVE);
                const uint8_t movedType = moved & FIGURE_TYPE_MASK;
                if ((bits & SH_DONTLETPROMOTEDFIGUREMOVE) && (moved & FIGURE_BLACK) && movedType != FIGURE_KING &&
                    movedType != FIGURE_PAWN && IsLastMoveBlackPawnDoubleStepAllowedStandIn(node, blackTo) && !bTakesThere)
                    return cut(SH_DONTLETPROMOTEDFIGUREMOVE);
            }
        }
        if ((bits & SH_DONTLOSEANYFIGURES) && blackTo < 64 && node.m_pPrevious) {
            // Black's reply took a white piece, which is visible only in the position before it.
            // Nothing is cut here; the loss is noted in the child's state.
            const uint8_t lost = node.m_pPrevious->m_cFields[blackTo];
            if ((lost & FIGURE_WHITE) && (lost & FIGURE_TYPE_MASK) >= FIGURE_BISHOP)
                child.m_shState |= STATE_WHITE_FIGURE_TAKEN;
        }
    }
    return false;
}
