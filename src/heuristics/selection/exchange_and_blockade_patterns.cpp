// Patterns of the heuristic selection that look past the pieces' fields: a lone white rook that
// sweeps the first rank, black pawns held by a white bishop, and the one exchange White may use
// to open a hemmed-in black king's position.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "heuristics/selection/selection.h"

#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The two fields share a file, rank or diagonal.
bool ShareLine(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return a != b && (df == 0 || dr == 0 || df == dr);
}

// The black pawns, blocked ones too (the figure counts may leave those out).
int CountBlackPawnsOnFields(const TChessboard& board)
{
    int pawns = 0;
    for (int s = 8; s < 56; ++s)
        pawns += IsBlackPawnFigure(board.m_cFields[s]);
    return pawns;
}

bool IsEdgeField(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }

// The black pawn on the field is held on its line to the black king, so it cannot advance.
bool IsPawnPinnedAgainstAdvance(const TChessboard& board, int field)
{
    const int king = board.BlackKingField();
    if (!ShareLine(field, king) || FileOf(field) == FileOf(king))
        return false;
    if (IsEdgeField(field)) {
        if (BlackKingEdgeDistance(board) != 0)
            return false;
        // Along the edge line only.
        const bool bSameEdgeFile = FileOf(field) == FileOf(king) && (FileOf(field) == 0 || FileOf(field) == 7);
        const bool bSameEdgeRank = RankOf(field) == RankOf(king) && (RankOf(field) == 0 || RankOf(field) == 7);
        if (!bSameEdgeFile && !bSameEdgeRank)
            return false;
    }
    return board.IsFieldPinnedToBlackKing(FileOf(field), RankOf(field));
}

// The black pawn beside cannot retake on `target`: it is pinned, and not along its capture.
bool IsNeighbourPawnUnableToRetake(const TChessboard& board, int field, int target)
{
    const int king = board.BlackKingField();
    if (!ShareLine(field, king) || !board.IsFieldPinnedToBlackKing(FileOf(field), RankOf(field)))
        return false;
    const int pinFile = Sign(FileOf(king) - FileOf(field)), pinRank = Sign(RankOf(king) - RankOf(field));
    const int captureFile = FileOf(target) - FileOf(field), captureRank = RankOf(target) - RankOf(field);
    const bool bAlongCapture = (pinFile == captureFile && pinRank == captureRank) || (pinFile == -captureFile && pinRank == -captureRank);
    return !bAlongCapture;
}

// Puts the special-heuristic set and its key back when the exchange probe ends.
class TSpecialHeuristicsRestore {
public:
    explicit TSpecialHeuristicsRestore(TChessboard& board)
        : m_Board(board), m_nSet(board.m_nSpecialHeuristics), m_nKey(board.m_nHeuristicParams)
    {
        board.m_nSpecialHeuristics = 0;
        board.m_nHeuristicParams = 0;
    }
    ~TSpecialHeuristicsRestore()
    {
        m_Board.m_nSpecialHeuristics = m_nSet;
        m_Board.m_nHeuristicParams = m_nKey;
    }
    TSpecialHeuristicsRestore(const TSpecialHeuristicsRestore&) = delete;
    TSpecialHeuristicsRestore& operator=(const TSpecialHeuristicsRestore&) = delete;
    uint32_t Saved() const { return m_nSet; }

private:
    TChessboard& m_Board;
    uint32_t m_nSet;
    decltype(TChessboard::m_nHeuristicParams) m_nKey;
};

// The black man on `from` takes on `target` and keeps it: a pawn always; another man when, lifted,
// leaves no white man attacking the field (the king also not attacked there by a scan).
bool IsSafeRecapture(TChessboard& board, uint8_t from, uint8_t target)
{
    const uint8_t code = board.m_cFields[from];
    if (IsBlackPawnFigure(code))
        return true;
    TFieldRestore lifted(board, from, 0);
    const int tf = FileOf(target), tr = RankOf(target);
    if (code == BLACK_KING && board.IsFieldAttackedByWhiteByScan(tf, tr))
        return false;
    uint8_t attacker;
    return !board.FindWhiteAttackerOfFieldInclKing(tf, tr, &attacker);
}

} // namespace

bool TChessboard::IsSweepingWhiteRookPosition()
{
    const uint8_t* n = m_cFigureCounts;
    if (m_shPliesAtRoot <= 13 || (n[COUNT_WHITE_PAWNS] && CountMobileWhitePawns() != 0))
        return false;
    const bool bLoneRook = n[COUNT_WHITE_ROOKS] == 1 && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0;
    if (!bLoneRook) {
        if (!n[COUNT_WHITE_ROOKS])
            return false;
        // The line figures not tied to a pin: at most one, the sweeping rook.
        int free = 0, freeField = -1;
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = m_cFields[s];
            if ((code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN) &&
                !DoesWhiteSliderPinImmobileBlackFigure(static_cast<uint8_t>(s))) {
                ++free;
                freeField = s;
            }
        }
        if (free > 1)
            return false;
        if (free == 1) {
            if (m_cFields[freeField] != WHITE_ROOK)
                return false;
            const int f = FileOf(freeField);
            for (int r = RankOf(freeField) - 1; r >= 1; --r)
                if (m_cFields[FieldOf(f, r)])
                    return false;
            if (IsFieldAttackedByBlack(f, 0))
                return false;
        }
    }
    if (!CountBlackPawnsOnFields(*this))
        return false;
    if (m_cBlackKingRank != 0) {
        int rook = -1;
        for (int s = 0; s < 64 && rook < 0; ++s)
            if (m_cFields[s] == WHITE_ROOK)
                rook = s;
        for (int s = 0; s < 8; ++s)
            if (s != rook && m_cFields[s])
                return false;
    }
    return CountBlackFiguresWithSafeMoves() <= 1;
}

bool TChessboard::IsBishopBlockadeOfBlackPawns()
{
    if (m_shPliesLeft <= 15 || !m_cFigureCounts[COUNT_WHITE_BISHOPS] || CountBlackPawnsOnFields(*this) < 3 ||
        CanBlackManOtherThanKingMove())
        return false;
    int held = 0;
    for (int p = 8; p < 64; ++p) {
        if (!IsBlackPawnFigure(m_cFields[p]) || m_cFields[p - 8])
            continue;
        const int pf = FileOf(p), pr = RankOf(p), t = p - 8;
        if (!IsPawnPinnedAgainstAdvance(*this, p)) {
            for (const int nf : {pf - 1, pf + 1}) {
                if (nf < 0 || nf > 7 || !IsBlackPawnFigure(m_cFields[FieldOf(nf, pr)]))
                    continue;
                if (!IsNeighbourPawnUnableToRetake(*this, FieldOf(nf, pr), t))
                    return false;
            }
            if (CanBlackCaptureOnFieldWithFigureLifted(FileOf(t), RankOf(t), static_cast<uint8_t>(p)))
                return false;
            uint8_t attackers[32];
            const uint8_t count = ListWhiteAttackersOfFieldLegal(FileOf(t), RankOf(t), attackers);
            bool bBishop = false;
            for (int i = 0; i < count; ++i)
                bBishop |= m_cFields[attackers[i] & 63] == WHITE_BISHOP;
            if (!bBishop)
                return false;
            ++held;
        }
        for (const int nf : {pf - 1, pf + 1})
            if (nf >= 0 && nf <= 7 && (m_cFields[FieldOf(nf, pr - 1)] & FIGURE_WHITE))
                return false;
    }
    return held >= 3;
}

TChessboard* TChessboard::PlayExchangeProbe()
{
    if (m_shPliesLeft == 1 || !IsWhiteToMove() || !HasTrialSlot(*this))
        return nullptr;
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0 ||
        n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0)
        return nullptr;
    const TSpecialHeuristicsRestore restore(*this);
    if (HasWhiteSafeMove())
        return nullptr;
    // 2. The one black figure of the top kind that is not held, next to its king.
    TFieldSet mobile;
    ListMobileBlackFiguresOfTopKind(&mobile);
    if (mobile.m_cCount != 1)
        return nullptr;
    const uint8_t x = mobile.m_cFields[0];
    const int xf = FileOf(x), xr = RankOf(x);
    if (!IsBlackFigureNearBlackKing(xf, xr))
        return nullptr;
    // 3. Exactly one White capturer.
    const int wk = WhiteKingField(), bk = BlackKingField();
    bool bKingTakes = false;
    if (KingDistance(wk, x) == 1) {
        TFieldRestore lifted(*this, static_cast<uint8_t>(wk), 0);
        bKingTakes = !IsFieldAttackedByBlack(xf, xr);
    }
    uint8_t w = NO_FIELD;
    int capturers = 0;
    if (m_cWhiteKingCheck == -1 || m_cWhiteKingCheck == x) {
        uint8_t attackers[32];
        capturers = ListWhiteAttackersOfFieldLegal(xf, xr, attackers);
        if (capturers)
            w = attackers[0] & 63;
    }
    if (bKingTakes) {
        ++capturers;
        w = static_cast<uint8_t>(wk);
    }
    if (capturers != 1)
        return nullptr;
    // 4. The exchange must not free a king that has no flight yet.
    const uint8_t flightsBefore = BlackKingFlightsKingLifted(*this);
    if (KingDistance(x, bk) == 1 && flightsBefore == 0)
        return nullptr;
    // 5. White gives less than it takes, unless the capturer is the key figure or a 7th-rank pawn.
    const bool bKeyFigure = (restore.Saved() & SH_KEYWHITEFIGURE) && w == m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField;
    const bool bSeventhRankPawn = IsWhitePawnFigure(m_cFields[w]) && RankOf(w) == 6;
    if (!bKeyFigure && !bSeventhRankPawn) {
        TFieldSet open;
        ListMobileWhiteFiguresOfTopKind(&open);
        if (!open.m_cCount || FigureValue(m_cFields[open.m_cFields[0]]) >= FigureValue(m_cFields[x]))
            return nullptr;
    }
    TMove capture{w, x, static_cast<uint8_t>(IsWhitePawnFigure(m_cFields[w]) && xr == 7 ? FIGURE_QUEEN : 0), 0};
    const bool bNearBefore = w != wk && IsWhiteFigureNearBlackKing(FileOf(w), RankOf(w));
    TChessboard* after = CopyToNextSlot();
    if (!after->MakeWhiteMove(capture))
        return nullptr;
    // 6. The black king gains no flight and the capturer stays in touch with it.
    if (BlackKingFlightsKingLifted(*after) > flightsBefore)
        return nullptr;
    if (w == wk) {
        if (KingDistance(wk, bk) == 2 && KingDistance(after->WhiteKingField(), after->BlackKingField()) > 2)
            return nullptr;
    } else if (bNearBefore && !after->IsWhiteFigureNearBlackKing(xf, xr)) {
        return nullptr;
    }
    // 7. Black's one safe recapture of an open white figure of the top kind.
    TFieldSet targets;
    after->ListMobileWhiteFiguresOfTopKind(&targets);
    TMove recapture{};
    bool bNamed = false;
    for (int i = 0; i < targets.m_cCount; ++i) {
        const uint8_t g = targets.m_cFields[i];
        uint8_t black[32];
        const uint8_t count = after->ListBlackAttackersOfFieldInclKing(FileOf(g), RankOf(g), black);
        int safe = 0;
        uint8_t from = NO_FIELD;
        for (int j = 0; j < count; ++j)
            if (IsSafeRecapture(*after, black[j] & 63, g)) {
                ++safe;
                from = black[j] & 63;
            }
        if (safe != 1)
            continue;
        if (bNamed)
            return nullptr;
        bNamed = true;
        const bool bPromotes = IsBlackPawnFigure(after->m_cFields[from]) && RankOf(g) == 0;
        recapture = TMove{from, g, static_cast<uint8_t>(bPromotes ? FIGURE_QUEEN : 0), 0};
    }
    if (!bNamed)
        return nullptr;
    TChessboard* exchanged = after->CopyToNextSlot();
    if (exchanged->MakeBlackMove<false>(recapture) == 0)
        return nullptr;
    return BlackKingFlightsKingLifted(*exchanged) <= flightsBefore ? exchanged : nullptr;
}

uint8_t TChessboard::GetFlightsAfterExchange()
{
    const TChessboard* exchanged = PlayExchangeProbe();
    return exchanged ? BlackKingFlightsKingLifted(*exchanged) : 255;
}
