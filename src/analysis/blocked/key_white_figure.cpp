// SH_KEYWHITEFIGURE: a White rook or bishop pinning an important black figure against the black
// king stays in place. Its choice at the start of a pass, the safety of its placement, and the
// lookup of its pin at the nodes.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }
// Walks from the black king away toward the key figure's side to the edge: the first black
// figure must be one of the pinnable kinds, then the first White figure of the pinner's kind
// answers.
uint8_t WalkForPin(const TChessboard& board, int fileStep, int rankStep, uint8_t pinnable1, uint8_t pinnable2,
                   uint8_t pinner)
{
    bool bPinned = false;
    // If the king has taken the key figure, both steps are 0. The walk then reads the king's own
    // field, which is black and not pinnable, and ends at once instead of looping.
    for (int f = board.m_cBlackKingFile + fileStep, r = board.m_cBlackKingRank + rankStep; IsOnBoard(f, r);
         f += fileStep, r += rankStep) {
        const uint8_t code = board.m_cFields[FieldOf(f, r)];
        if (!bPinned) {
            // White figures met before the first black figure are passed over, and so is anything
            // behind the pinned figure that is not the pinner's kind.
            if (code == pinnable1 || code == pinnable2)
                bPinned = true;
            else if (code & FIGURE_BLACK)
                return 255;
        } else if (code == pinner) {
            return FieldOf(f, r);
        }
    }
    return 255;
}

} // namespace

// Fills `out` and returns it: out[0] is the pinning figure's field, out[1] is 1 only in the case
// where the king has just left the line. The field found can differ from the key field, because
// the walk looks for a figure of the right kind, not for the key figure itself. An analysis
// context must be set.
uint8_t* TChessboard::FindKeyWhiteFigurePin(uint8_t out[2])
{
    out[0] = NO_FIELD;
    out[1] = 0;
    const TAnalysisContext& context = *m_pAnalysisContext;
    const int key = context.m_Heuristics.m_cKeyWhiteFigureField;
    if (key >= 64)
        return out;
    const bool bRook = context.m_BlackMoves.m_bKeyWhiteFigureIsRook != 0;
    const int df = FileOf(key) - m_cBlackKingFile, dr = RankOf(key) - m_cBlackKingRank;
    if (df == 0 || dr == 0) {
        // For a key rook on e1 and a king on e8 the differences are 0 and -7, so the walk goes e7,
        // e6 and on down the file.
        if (bRook)
            out[0] = WalkForPin(*this, Sign(df), Sign(dr), BLACK_KNIGHT, BLACK_BISHOP, WHITE_ROOK);
        return out;
    }
    if (std::abs(df) == std::abs(dr)) {
        if (!bRook)
            out[0] = WalkForPin(*this, Sign(df), Sign(dr), BLACK_KNIGHT, BLACK_ROOK, WHITE_BISHOP);
        return out;
    }
    // The black king has just left the rook's line: a White move that forces it back keeps it.
    const TChessboard* before = m_pPrevious;
    // The last move's target must hold the black king, which shows that the king itself moved; the
    // range test has to precede that read. The previous board then tells whether the king stood on
    // the rook's file or rank.
    if (bRook && m_cFields[key] == WHITE_ROOK && before && m_LastMove.m_cTo < 64 && m_cFields[m_LastMove.m_cTo] == BLACK_KING &&
        (before->m_cBlackKingFile == FileOf(key) || before->m_cBlackKingRank == RankOf(key)) && HasWhiteMoveAgainstPreviousPly()) {
        out[0] = static_cast<uint8_t>(key);
        out[1] = 1;
    }
    return out;
}

uint8_t TChessboard::CountBlockedFiguresOfCode(uint8_t code) const
{
    const TAnalysisContext& context = *m_pAnalysisContext;
    if (context.m_Heuristics.m_cBlockedFigureCount == 0)
        return 0;
    // Comparing the code on the current board means that a listed figure which has left its field,
    // or was taken there, drops out of the count.
    const uint8_t* slots = context.m_Heuristics.m_bUseBoardBlockedFigures ? m_cBlockedFigures : context.m_Heuristics.m_cBlockedFigureFields;
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += slots[i] < 64 && m_cFields[slots[i]] == code;
    return static_cast<uint8_t>(count);
}

// Queens count without a look at their lines; rooks must reach the field directly or by one turn.
// A rook that can use both corners still counts once.
bool TChessboard::CanTwoHeavyWhiteFiguresReachField(int8_t file, int8_t rank)
{
    const int target = FieldOf(file, rank);
    int rooks = 0;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != WHITE_ROOK)
            continue;
        // A rook on the field itself holds it already.
        if (s == target || ((FileOf(s) == file || RankOf(s) == rank) && IsLineEmptyBetween(m_cFields, s, target))) {
            ++rooks;
            continue;
        }
        // A rook on a1 aiming at e8 can turn on a8 or on e1. The corner may hold a black figure,
        // which the rook would take, but must not be attacked by Black. If the rook already shares
        // a line with the target, the corners fall on the rook or the target and are skipped.
        for (const int corner : {FieldOf(FileOf(s), rank), FieldOf(file, RankOf(s))}) {
            if (corner == s || corner == target || (m_cFields[corner] & FIGURE_WHITE))
                continue;
            if (IsLineEmptyBetween(m_cFields, s, corner) && IsLineEmptyBetween(m_cFields, corner, target) &&
                !IsFieldAttackedByBlack(FileOf(corner), RankOf(corner))) {
                ++rooks;
                break;
            }
        }
    }
    return m_cFigureCounts[COUNT_WHITE_QUEENS] + rooks > 1;
}

// True when Black can move a figure to the field without allowing White a mate in one. With White
// to move, the question is passed on to a copy of the position in which White has made no move.
bool TChessboard::CanBlackOccupyFieldSafely(int8_t file, int8_t rank)
{
    const int target = FieldOf(file, rank);
    if (IsWhiteToMove()) {
        uint8_t attacker;
        // A White king in check cannot pass, so here a black attacker of the field is enough.
        if (m_cWhiteKingCheck != -1)
            return FindBlackAttackerOfField(file, rank, &attacker);
        if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
            return false;
        // The copy takes the next position slot, which is why the remaining plies are checked
        // first. Its last move runs from the king's field to the same field, and the repetition
        // count and black check state inherited from this position are cleared before the copy is
        // asked.
        TChessboard* passed = CopyToNextSlot();
        --passed->m_shPliesLeft;
        const uint8_t king = static_cast<uint8_t>(WhiteKingField());
        passed->m_LastMove = TMove{king, king, 0, 0};
        m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
        passed->m_cBlackKingCheck = -1;
        return passed->CanBlackOccupyFieldSafely(file, rank);
    }
    uint8_t attacker;
    if (!FindBlackAttackerOfField(file, rank, &attacker) || !m_pAnalysisContext || m_shPliesLeft == 0 ||
        m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove moves[32];
    // Just the one attacker found is tried. The mask strips flag bits above the field number, and
    // 32 entries suffice, as even a queen has at most 27 moves.
    const uint8_t count = GenerateBlackFigureMoves(attacker & 63, moves);
    return TestBlackRepliesWhere(
               *this, moves, count, [target](const TMove& move) { return move.m_cTo == target; },
               [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) < 0;
}

bool TChessboard::IsKeyWhiteFigurePlacementSafe(uint8_t keyField, uint8_t pinnedField)
{
    const uint8_t* n = m_cFigureCounts;
    const bool bSameRank = RankOf(keyField) == RankOf(pinnedField);
    const bool bSameFile = FileOf(keyField) == FileOf(pinnedField);
    // This part concerns pins along a file or rank. It looks at the two fields beside the king,
    // across the pin line: with the king on e8 and the pinned figure on e6 these are d8 and f8.
    if ((bSameRank || bSameFile) && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] >= 2) {
        uint8_t attackers[32];
        for (int delta = -1; delta <= 1; delta += 2) {
            int file, rank;
            if (bSameRank) {
                file = m_cBlackKingFile;
                rank = RankOf(pinnedField) + delta;
            } else {
                file = FileOf(pinnedField) + delta;
                rank = m_cBlackKingRank;
            }
            if (!IsOnBoard(file, rank))
                continue;
            const uint8_t count = ListBlackAttackersOfFieldWithXRays(file, rank, attackers);
            bool bOpen = count == 0;
            if (!bOpen) {
                bool bPlain = false, bDiagonalPinned = false;
                for (int i = 0; i < count; ++i) {
                    // Entries below 64 are plain attackers; those with 64 as their only upper bit
                    // are weighed by whether the figure stands on a diagonal with its own king.
                    // One plain attacker is enough to keep the field guarded.
                    if (attackers[i] < 64) {
                        bPlain = true;
                    } else if ((attackers[i] & 0xC0) == 64) {
                        const int s = attackers[i] & 63;
                        const int king = (m_cFields[s] & FIGURE_WHITE) ? WhiteKingField() : BlackKingField();
                        bDiagonalPinned = bDiagonalPinned ||
                                          std::abs(FileOf(s) - FileOf(king)) == std::abs(RankOf(s) - RankOf(king));
                    }
                }
                bOpen = !bPlain && bDiagonalPinned;
            }
            if (bOpen && CanTwoHeavyWhiteFiguresReachField(static_cast<int8_t>(file), static_cast<int8_t>(rank)))
                return false;
        }
    }
    // Whatever the line, Black must not be able to take the key figure without being mated in
    // reply.
    return !CanBlackOccupyFieldSafely(static_cast<int8_t>(FileOf(keyField)), static_cast<int8_t>(RankOf(keyField)));
}

// The first figure that passes every test wins, so the scan order settles ties. The heuristic bit
// and the context fields are written together at the end, and a false result leaves them as they
// were.
bool TChessboard::SelectKeyWhiteFigure()
{
    const uint8_t* n = m_cFigureCounts;
    // Blocked queens and rooks are subtracted because a figure that cannot move does not disturb
    // the pin.
    const int q = n[COUNT_BLACK_QUEENS] - CountBlockedFiguresOfCode(BLACK_QUEEN);
    const int r = n[COUNT_BLACK_ROOKS] - CountBlockedFiguresOfCode(BLACK_ROOK);
    const bool bNearPawn = IsBlackKingNearOwnLowPawn();
    if (!bNearPawn && (n[COUNT_WHITE_QUEENS] > 0 || q > 0))
        return false;
    const int king = BlackKingField();
    // File by file: a1, a2 ... a8, b1 ...
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const int s = FieldOf(file, rank);
            const uint8_t code = m_cFields[s];
            const bool bRook = code == WHITE_ROOK;
            if (!bRook && code != WHITE_BISHOP)
                continue;
            if (bRook && !((r == 0 && n[COUNT_WHITE_ROOKS] == 1) || bNearPawn))
                continue;
            const int df = FileOf(king) - file, dr = RankOf(king) - rank;
            const bool bOnLine = bRook ? (df == 0 || dr == 0) : std::abs(df) == std::abs(dr);
            if (!bOnLine || KingDistance(s, king) <= 1)
                continue;
            // The step leads from the figure to the king: e1 (4) to e8 (60) gives 8, visiting 12,
            // 20 and so on to 52. The line test above guarantees that the walk lands exactly on
            // the king.
            const int step = Sign(df) + 8 * Sign(dr);
            int candidate = -1;
            bool bKnightPassed = false, bFails = false;
            for (int t = s + step; t != king && !bFails; t += step) {
                const uint8_t c = m_cFields[t];
                if (c == 0 || c == WHITE_KING)
                    continue;
                // One White knight may stand between the key figure and the pinned one. Once the
                // pinned figure is found, a further figure other than the White king spoils the
                // line.
                if (candidate < 0 && c == WHITE_KNIGHT && !bKnightPassed) {
                    bKnightPassed = true;
                } else if (candidate < 0 && (c == BLACK_KNIGHT || c == (bRook ? BLACK_BISHOP : BLACK_ROOK))) {
                    candidate = t;
                } else {
                    bFails = true;
                }
            }
            if (bFails || candidate < 0)
                continue;
            if (!IsKeyWhiteFigurePlacementSafe(static_cast<uint8_t>(s), static_cast<uint8_t>(candidate)))
                continue;
            // A bishop pinning a knight is accepted only if Black has no unblocked rook.
            if (!bRook && m_cFields[candidate] == BLACK_KNIGHT && r != 0)
                continue;
            TAnalysisContext& context = *m_pAnalysisContext;
            m_nSpecialHeuristics |= SH_KEYWHITEFIGURE;
            context.m_Heuristics.m_cKeyWhiteFigureField = static_cast<uint8_t>(s);
            context.m_Control.m_cKeyPinnedFigureField = static_cast<uint8_t>(candidate);
            context.m_BlackMoves.m_bKeyWhiteFigureIsRook = bRook ? 1 : 0;
            return true;
        }
    return false;
}
