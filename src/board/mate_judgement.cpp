// The user interface's verdicts on a mate: model and ideal mates, and whether the material on
// the board can still mate.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/interface_moves.h"
#include "board/tables.h"

#include <cstdlib>

// Returns 0 for an impure mate or when no check is recorded, 2 when every white figure takes part,
// and 1 when one stands idle. It takes the mate itself for granted: a flight with no guard at all
// is not refused. White figures first count as guards of the king's neighbourhood; those left over
// can still count by a pin.
uint8_t TChessboard::ClassifyMate()
{
    const int kingFile = m_cBlackKingFile, kingRank = m_cBlackKingRank;
    if (kingFile < 0 || kingFile > 7 || kingRank < 0 || kingRank > 7)
        return 0;
    const int king = BlackKingField();

    // The white figures guarding the king's field and its flights; a flight guarded twice
    // makes the mate impure.
    TFieldSet participants;
    for (int rank = kingRank - 1; rank <= kingRank + 1; ++rank)
        for (int file = kingFile - 1; file <= kingFile + 1; ++file) {
            if (file < 0 || file > 7 || rank < 0 || rank > 7)
                continue;
            const int field = FieldOf(file, rank);
            // A black figure blocks its own king's flight, so a guard there would prove nothing.
            if (field != king && (m_cFields[field] & FIGURE_BLACK))
                continue;
            uint8_t entries[64];
            // The king is lifted so that a line runs on through him: with a rook on a8 and the
            // king on e8, f8 is guarded only while e8 is empty. He must be back before the return
            // below.
            m_cFields[king] = 0;
            const uint8_t count = ListWhiteAttackersOfFieldDirect(file, rank, entries);
            m_cFields[king] = BLACK_KING;
            // The king's own field is exempt, so a double check does not spoil the mate.
            if (field != king && count > 1)
                return 0;
            for (int i = 0; i < count; ++i)
                participants.Add(entries[i] & 63); // a figure counts once, pinned or not
        }

    const uint8_t* counts = m_cFigureCounts;
    // The added one is the white king, who has no entry in the counts.
    const int whiteFigures = counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_BISHOPS] +
                             counts[COUNT_WHITE_KNIGHTS] + counts[COUNT_WHITE_PAWNS] + 1;
    if (participants.m_cCount == whiteFigures)
        return 2;
    const int checker = m_cBlackKingCheck;
    // 64 lies outside fields 0 to 63, so there is no single checking field to examine. This and
    // the negative value must be sorted out before checker is used as an index.
    if (checker == 64)
        return 1;
    if (checker < 0)
        return 0;
    // Beside the king there is no field to step into, so only the capture of the checking figure
    // matters; the same holds for a knight's check.
    const bool bNearChecker = std::abs(FileOf(checker) - kingFile) <= 1 && std::abs(RankOf(checker) - kingRank) <= 1;

    // Every other white figure must pin a black figure that could otherwise take the checking
    // figure or step into the check line.
    for (int field = 0; field < 64; ++field) {
        const uint8_t code = m_cFields[field];
        if (!(code & FIGURE_WHITE) || participants.Contains(static_cast<uint8_t>(field)))
            continue;
        const uint8_t type = code & FIGURE_TYPE_MASK;
        // These three cannot pin, so without a guarding task they are idle.
        if (type == FIGURE_KING || type == FIGURE_PAWN || type == FIGURE_KNIGHT)
            return 1;
        if (!FindBlackFigurePinnedBy(static_cast<uint8_t>(field)))
            return 1;
        bool bTakesPart = false;
        if (bNearChecker || m_cFields[checker] == WHITE_KNIGHT) {
            uint8_t attacker;
            // With the pinning figure off its field, a black attacker of the checking figure shows
            // that the pin was needed.
            m_cFields[field] = 0;
            bTakesPart = FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &attacker);
            m_cFields[field] = code;
        } else {
            // The removal has to last through the whole branch, since both the capture test and
            // the walk ask about the board without the pinning figure.
            TTemporaryFigureRemoval lifted(*this, static_cast<uint8_t>(field));
            const int direction = DirectionBetween(checker, king);
            if (direction >= 0) {
                bTakesPart = IsFieldAttackedByBlackExceptKing(FileOf(checker), RankOf(checker));
                // Walks the fields strictly between the two: for a rook on a8 and a king on e8,
                // these are b8, c8 and d8.
                for (int s = checker + DIRECTION_OFFSET[direction]; !bTakesPart && s != king; s += DIRECTION_OFFSET[direction]) {
                    uint8_t blocker[2];
                    bTakesPart = FindBlackFigureMovingToField(FileOf(s), RankOf(s), blocker);
                }
            }
        }
        if (!bTakesPart)
            return 1;
    }
    return 2;
}

// Returns 0 for no mate, 1 for a mate found and 255 when material settles nothing and the normal
// search must decide.
uint8_t TChessboard::JudgeMateByMaterial()
{
    const uint8_t* n = m_cFigureCounts;
    const int whiteQueens = n[COUNT_WHITE_QUEENS], whiteRooks = n[COUNT_WHITE_ROOKS];
    const int whiteBishops = n[COUNT_WHITE_BISHOPS], whiteKnights = n[COUNT_WHITE_KNIGHTS];
    const int whitePawns = n[COUNT_WHITE_PAWNS];
    const int blackQueens = n[COUNT_BLACK_QUEENS], blackRooks = n[COUNT_BLACK_ROOKS];
    const int blackMinorsAndPawns = n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] + n[COUNT_BLACK_PAWNS];
    const int blackPawns = n[COUNT_BLACK_PAWNS];
    // c includes the white king but l leaves out the black one, so a lone white knight against a
    // bare king gives c = 2, l = 0 and m = 2.
    const int c = whiteQueens + whiteRooks + whiteBishops + whiteKnights + whitePawns + 1;
    const int l = blackQueens + blackRooks + blackMinorsAndPawns;
    const int m = c + l;

    auto mateInOne = [this]() -> uint8_t { return HasWhiteMateInOne() ? 1 : 0; };
    // Every White move and Black reply within at most three plies.
    auto shortExhaustiveTest = [this]() -> uint8_t {
        if (m_shPliesLeft == 0)
            return 255;
        if (m_shPliesLeft == 1)
            return FindWhiteMateInOne() ? 1 : 0;
        if (m_shPliesLeft <= 3)
            return HasWhiteMateInTwoExhaustive() ? 1 : 0;
        // With more than three plies left, the test runs on a copy, so this board keeps its own
        // ply count. Without a free slot the answer stays open.
        TChessboard* slot = CopyToStackSlot(*this);
        if (!slot)
            return 255;
        slot->m_shPliesLeft = 3;
        slot->m_pPrevious = m_pPrevious;
        return slot->HasWhiteMateInTwoExhaustive() ? 1 : 0;
    };

    if (c == 1)
        return 0;
    if (m == 2)
        return (whiteBishops || whiteKnights) ? 0 : 255;
    if (m == 3) {
        if (whiteKnights == 2)
            return mateInOne(); // against the bare king
        // Here l is 1: a lone minor figure faces one black figure.
        if (c == 2 && whiteBishops + whiteKnights == 1) {
            if (whiteKnights == 1 && blackPawns == 1)
                return 255;
            if (blackQueens == 1)
                return 0;
            return mateInOne();
        }
        return 255;
    }
    if (m == 4) {
        if (c == 2) {
            if (whiteQueens || whiteRooks || whitePawns)
                return 255;
            if (whiteKnights && blackPawns)
                return 255;
            if (whiteBishops && blackPawns)
                return blackQueens + blackRooks ? shortExhaustiveTest() : 255;
            // A lone minor figure cannot mate a king away from the edge, so files and ranks 1 to 6
            // give 0 without a search.
            const bool bKingOffEdge = m_cBlackKingFile >= 1 && m_cBlackKingFile <= 6 && m_cBlackKingRank >= 1 && m_cBlackKingRank <= 6;
            return bKingOffEdge ? 0 : mateInOne();
        }
        if (c == 3 && whiteKnights == 2) {
            if (blackQueens)
                return mateInOne();
            if (blackRooks)
                return shortExhaustiveTest();
            return 255;
        }
        return 255;
    }
    // At least five by this count, so Black has two or more figures, all queens or rooks.
    if (c == 3 && whiteKnights == 2 && blackMinorsAndPawns == 0)
        return mateInOne();
    return 255;
}
