// The short rule blocks that close the cut-off test: the black knight to be caught, the key white
// figure's pin, the reductions deep in the line, the main diagonal, the sea snake's loose queen
// and the black bishop of the sweeping-rook zugzwang.
#include "heuristics/cut_off_rules.h"

#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/probes/probes_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint8_t NONE = 0xFF;

bool IsOnBoardField(int field) { return field >= 0 && field < 64; }

// Two different fields on one diagonal.
bool OnOneDiagonal(int a, int b)
{
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

// The distance of a file or rank index from the nearer edge line.
int CornerDistance(int index) { return std::min(index, 7 - index); }

bool IsWhiteAttacked(const TChessboard& b, int field) { return b.IsFieldAttackedByWhite(FileOf(field), RankOf(field)); }
bool IsBlackAttacked(const TChessboard& b, int field) { return b.IsFieldAttackedByBlack(FileOf(field), RankOf(field)); }

// The first white rook as the figure lists keep it (the first one in field order when the lists
// are not kept), or NONE.
uint8_t FirstWhiteRookField(const TChessboard& b)
{
    if (b.m_cFigureCounts[COUNT_WHITE_ROOKS] == 0)
        return NONE;
    if (b.m_bWhiteFigureListsValid)
        return b.m_cWhiteRooks[0] < 64 ? b.m_cWhiteRooks[0] : NONE;
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == WHITE_ROOK)
            return static_cast<uint8_t>(s);
    return NONE;
}

// The node came by a move: a board before it and a move that went somewhere.
bool HasLastMove(const TChessboard& b)
{
    return b.m_pPrevious && b.m_LastMove.m_cFrom != b.m_LastMove.m_cTo && b.m_LastMove.m_cTo < 64;
}

bool IsBlackKnightCode(uint8_t code) { return (code & ~FIGURE_BLOCKED) == BLACK_KNIGHT; }

bool IsListedBlockedFigure(const TChessboard& b, int field)
{
    return std::find(std::begin(b.m_cBlockedFigures), std::end(b.m_cBlockedFigures), field) != std::end(b.m_cBlockedFigures);
}

// The clamped mate in two: a mate found lets the line go on for good, none cuts it.
int8_t MateInTwoOrDoubtful(TChessboard& b) { return HasWhiteMateInTwoWithinThreePlies(b) ? RULE_ACCEPT : RULE_DOUBTFUL; }

} // namespace

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KnightCapture()
{
    TChessboard& b = m_Node;
    const int bk = b.BlackKingField(), wk = b.WhiteKingField();
    if (m_Context.m_Heuristics.m_bCaptureKnightProbe == 0) {
        if (b.m_cFigureCounts[COUNT_BLACK_PAWNS] != 0)
            return RULE_GO_ON;
        const int bf = FileOf(bk), br = RankOf(bk);
        const bool bFileEdge = bf == 0 || bf == 7, bRankEdge = br == 0 || br == 7;
        if (bFileEdge && bRankEdge)
            return RULE_GO_ON;
        // The kings in opposition along the edge: the mating net is already there.
        if ((bFileEdge || bRankEdge) && KingDistance(bk, wk) == 2 && (FileOf(wk) == bf || RankOf(wk) == br))
            return RULE_GO_ON;
        if (b.m_cFigureCounts[COUNT_BLACK_KNIGHTS] == 0 || WhiteOfficers(b) > 1)
            return RULE_GO_ON;
        int knight = -1;
        for (int s = 0; s < 64 && knight < 0; ++s)
            if (IsBlackKnightCode(b.m_cFields[s]))
                knight = s;
        if (knight < 0)
            return RULE_GO_ON;
        const uint8_t rook = FirstWhiteRookField(b);
        if (rook != NONE && (FileOf(rook) == FileOf(knight) || RankOf(rook) == RankOf(knight)))
            return RULE_GO_ON;
        // A knight far from both kings and off the rim is not caught in time.
        const bool bFar = std::abs(FileOf(knight) - bf) >= 3 && std::abs(RankOf(knight) - br) >= 3 &&
                          std::min(CornerDistance(FileOf(knight)), CornerDistance(RankOf(knight))) >= 2 &&
                          KingDistance(knight, wk) >= 3;
        return bFar ? RULE_DOUBTFUL : RULE_GO_ON;
    }
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackKnightCode(b.m_cFields[s]) || IsListedBlockedFigure(b, s))
            continue;
        // Only a knight that crossed to the other half of the board since the root counts.
        const TChessboard* root = m_Context.m_Pass.m_pRootBoard;
        const uint8_t rootField = b.GetRootFieldOfFigure(static_cast<uint8_t>(s));
        if (!root || !IsOnBoardField(rootField) || !IsBlackKnightCode(root->m_cFields[rootField]) ||
            (rootField & 4) == (s & 4))
            return RULE_GO_ON;
        const bool bKingTakes = KingDistance(wk, s) == 1 &&
                                !b.IsFieldAttackedByBlackWithFieldEmptied(FileOf(s), RankOf(s), static_cast<uint8_t>(wk));
        if (b.m_cWhiteKingCheck < 0 || b.m_cWhiteKingCheck == s) {
            uint8_t attacker;
            if (bKingTakes || b.FindWhiteAttackerOfField(FileOf(s), RankOf(s), &attacker))
                return RULE_GO_ON;
        } else if (bKingTakes) {
            return RULE_GO_ON;
        }
        return RULE_DOUBTFUL;
    }
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::KeyWhiteFigure()
{
    TChessboard& b = m_Node;
    const uint8_t to = b.m_LastMove.m_cTo;
    TChessboard* back1 = b.m_pPrevious;
    const int8_t key = static_cast<int8_t>(m_Context.m_Evaluation.m_cKeyWhiteFigurePinField);
    if (!HasLastMove(b))
        return RULE_GO_ON;
    if (key < 0) {
        // Black took the figure White had just moved: was it the key figure?
        TChessboard* back2 = back1 ? back1->m_pPrevious : nullptr;
        if (!back2 || !IsOnBoardField(to) || back1->m_cFields[to] == 0 || back1->m_LastMove.m_cTo != to)
            return RULE_GO_ON;
        uint8_t pin[2] = {NONE, 0};
        const uint8_t k = (back2->m_nSpecialHeuristics & SH_KEYWHITEFIGURE) ? back2->FindKeyWhiteFigurePin(pin)[0] : NONE;
        if (k == NONE || back1->m_LastMove.m_cFrom != k)
            return RULE_GO_ON;
        const uint8_t taker = back1->m_cFields[b.m_LastMove.m_cFrom];
        if (!IsBlackPawnFigure(taker) && IsWhiteAttacked(b, to))
            return RULE_GO_ON;
        return b.HasWhiteMateInOne() ? RULE_ACCEPT : RULE_DOUBTFUL;
    }
    if (to == static_cast<uint8_t>(key))
        return b.HasWhiteMateInOne() ? RULE_ACCEPT : RULE_DOUBTFUL;
    const uint8_t pinned = m_Context.m_Control.m_cKeyPinnedFigureField;
    const int bk = b.BlackKingField();
    if (!IsOnBoardField(to) || to == pinned || !IsFieldBetween(to, static_cast<uint8_t>(key), static_cast<uint8_t>(bk)))
        return RULE_GO_ON;
    if (b.m_LastMove.m_cFrom == pinned)
        return RULE_GO_ON; // the pinned figure itself moving along its line
    // Another black figure steps into the key figure's line and is held there.
    uint8_t attackers[32];
    const uint8_t n = b.ListBlackAttackersOfFieldInclKing(FileOf(to), RankOf(to), attackers);
    const bool bHeld = n >= 2 || (n == 1 && b.m_shPliesLeft >= 2 &&
                                  b.DoesExchangeOnFieldFailToMate(static_cast<uint8_t>(key), to, attackers[0]));
    if (!bHeld)
        return RULE_GO_ON;
    if (IsOnBoardField(pinned) && (b.m_cFields[pinned] & FIGURE_BLACK) && !IsBlackAttacked(b, pinned))
        return RULE_GO_ON;
    return b.HasWhiteMateByChecks() || b.HasMateWithSingleRepliesUpTo5Plies() ? RULE_ACCEPT : RULE_DOUBTFUL;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::ZugzwangTrianglesOrReduction()
{
    TChessboard& b = m_Node;
    const uint8_t* n = b.m_cFigureCounts;
    if (b.m_shPliesLeft < 18 || n[COUNT_BLACK_PAWNS] > 3 ||
        WhiteOfficers(b) + BlackOfficers(b) > 4 || n[COUNT_WHITE_KNIGHTS] > 1 ||
        b.HasBlackPawnNextToBlackKing())
        return RULE_GO_ON;
    bool bHeld;
    {
        TBoardRestore<> restore(&b);
        bHeld = b.TestBlackPawnWithoutWhitePawns();
    }
    return bHeld ? RULE_DOUBTFUL : RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::MainDiagonal()
{
    TChessboard& b = m_Node;
    const uint8_t kept = m_Context.m_Heuristics.m_cMainDiagonalBlackFigureField;
    if (kept == NONE || !(b.m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) || !m_Context.m_Heuristics.m_bDontLetBlackKingMove)
        return RULE_GO_ON;
    const uint8_t to = b.m_LastMove.m_cTo;
    if (!HasLastMove(b))
        return RULE_GO_ON;
    const int bk = b.BlackKingField();
    const uint8_t f = IsOnBoardField(kept) ? b.GetFieldOfRootFigureNow(kept) : NONE;
    if (IsOnBoardField(f) && !OnOneDiagonal(f, bk)) {
        if (b.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to))) ||
            (IsWhiteAttacked(b, to) && !IsBlackAttacked(b, to)))
            return RULE_GO_ON;
        return b.HasWhiteMateByChecks() ? RULE_ACCEPT : RULE_DOUBTFUL;
    }
    const TChessboard* back1 = b.m_pPrevious;
    if (back1 && back1->m_cFields[to] == WHITE_BISHOP && (to == bk || OnOneDiagonal(to, bk))) {
        if (!IsWhiteAttacked(b, to))
            return RULE_DOUBTFUL;
        if (to == f)
            return RULE_GO_ON;
        return MateInTwoOrDoubtful(b);
    }
    return RULE_GO_ON;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SeaSnake()
{
    TChessboard& b = m_Node;
    // The pattern's own deepening and quicker-mate searches are not held to it.
    if (m_Context.m_Evaluation.m_cDeepeningNesting != 0 || m_Context.m_Heuristics.m_cQuickerMateNesting != 0)
        return RULE_ACCEPT;
    const uint8_t to = b.m_LastMove.m_cTo;
    if (!HasLastMove(b) || b.m_cFields[to] != BLACK_QUEEN || IsWhiteAttacked(b, to))
        return RULE_GO_ON;
    if (b.HasWhiteMateInOne())
        return RULE_ACCEPT;
    return m_Context.m_SeaSnake.m_cSeaSnakeAfterMoves != 0 ? MateInTwoOrDoubtful(b) : RULE_DOUBTFUL;
}

template <bool bLogMoves>
int8_t TCutOffTest<bLogMoves>::SweepingWhiteRook()
{
    TChessboard& b = m_Node;
    const TChessboard* back1 = b.m_pPrevious;
    const uint8_t from = b.m_LastMove.m_cFrom, to = b.m_LastMove.m_cTo;
    if (!HasLastMove(b) || !IsOnBoardField(from) || back1->m_cFields[from] != BLACK_BISHOP)
        return RULE_GO_ON;
    const int bk = b.BlackKingField();
    if ((FileOf(to) + RankOf(to)) % 2 == (FileOf(bk) + RankOf(bk)) % 2)
        return RULE_GO_ON;
    const uint8_t traced = back1->GetRootFieldOfFigure(from);
    const TChessboard* root = m_Context.m_Pass.m_pRootBoard;
    if (root && IsOnBoardField(traced) && IsBlackPawnFigure(root->m_cFields[traced]))
        return MateInTwoOrDoubtful(b); // a promoted bishop
    uint8_t g = NONE;
    if (root && IsOnBoardField(traced)) {
        const int rbk = root->BlackKingField();
        const int df = std::abs(FileOf(traced) - FileOf(rbk)), dr = std::abs(RankOf(traced) - RankOf(rbk));
        if (df + dr == 1)
            g = root->FindDiagonalNeighbourNextToBlackKing(traced);
    }
    // The bishop left the diagonals it guarded at the root.
    const bool bOffRoot = to != traced && !OnOneDiagonal(to, traced);
    const bool bOffNeighbour = !IsOnBoardField(g) || (to != g && !OnOneDiagonal(to, g));
    if (bOffRoot && bOffNeighbour && !b.CanWhiteCaptureOnFieldSafely(FileOf(to), RankOf(to)))
        return MateInTwoOrDoubtful(b);
    return RULE_GO_ON;
}

VELMORA_CUT_OFF_RULE_INSTANCES(KnightCapture)
VELMORA_CUT_OFF_RULE_INSTANCES(KeyWhiteFigure)
VELMORA_CUT_OFF_RULE_INSTANCES(ZugzwangTrianglesOrReduction)
VELMORA_CUT_OFF_RULE_INSTANCES(MainDiagonal)
VELMORA_CUT_OFF_RULE_INSTANCES(SeaSnake)
VELMORA_CUT_OFF_RULE_INSTANCES(SweepingWhiteRook)
