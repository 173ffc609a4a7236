// How much room the black king has under SH_ASSERTBLACKKINGSURROUNDED: the count of his free
// fields, corrected for a line White can seal, for black neighbours White simply takes, and for
// free fields that still leave him boxed in. The king and any lifted neighbour are put back on
// every way out.
#include "heuristics/probes/probes_internal.h"

#include "analysis/king/king_box.h"

using namespace probes;

namespace {

struct TMaterial {
    int m_nQ, m_nR, m_nB, m_nN;
    int Heavy() const { return m_nQ + m_nR; }
    int Pieces() const { return m_nQ + m_nR + m_nB + m_nN; }
};

TMaterial WhiteMaterial(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return {n[COUNT_WHITE_QUEENS], n[COUNT_WHITE_ROOKS], n[COUNT_WHITE_BISHOPS], n[COUNT_WHITE_KNIGHTS]};
}

// The fields strictly between two fields of one rank or file are empty.
bool IsStraightPathEmpty(const TChessboard& board, int a, int b)
{
    return IsLineEmptyBetween(board.m_cFields, a, b);
}

// The white rook on `rook` can close the free line: line `line` is a file (bFile) or a rank,
// `across` the black king's rank (for a file) or file (for a rank).
bool CanRookSealLine(TChessboard& board, int rook, int line, int across, bool bFile)
{
    const int own = bFile ? FileOf(rook) : RankOf(rook);
    const int along = bFile ? RankOf(rook) : FileOf(rook);
    auto at = [&](int lineIndex, int alongIndex) {
        return bFile ? FieldOf(lineIndex, alongIndex) : FieldOf(alongIndex, lineIndex);
    };
    const int kingSide = at(line, across);
    if (own != line) {
        const int landing = at(line, along);
        if (!IsStraightPathEmpty(board, rook, landing) || !IsStraightPathEmpty(board, landing, kingSide))
            return false;
        if (IsWhiteCode(board.m_cFields[landing]) || IsWhiteFigureHeldByPin(board, rook, landing))
            return false;
        uint8_t attacker;
        return !board.FindBlackAttackerOfField(FileOf(landing), RankOf(landing), &attacker);
    }
    // On the line itself: exactly one figure before the king's side field, white, or black and
    // taken safely.
    if (rook == kingSide)
        return false;
    const int step = DIRECTION_OFFSET[DirectionBetween(rook, kingSide)];
    int figure = -1;
    for (int s = rook + step; s != kingSide; s += step)
        if (board.m_cFields[s]) {
            if (figure >= 0)
                return false;
            figure = s;
        }
    if (figure < 0)
        return false;
    if (IsWhiteCode(board.m_cFields[figure]))
        return true;
    if (IsWhiteFigureHeldByPin(board, rook, figure))
        return false;
    uint8_t attacker;
    return !board.FindBlackAttackerOfField(FileOf(figure), RankOf(figure), &attacker);
}

// B1: four free fields, three of them on one line beside the king: 3 when White seals the
// box, else -1.
int TrySealLine(TChessboard& board, const uint8_t* list, uint8_t n, const TMaterial& m)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    if (m.m_nQ > 0 && IsCornerPocketInFieldList(list, n))
        return 3;
    int perFile[8] = {}, perRank[8] = {};
    for (int i = 0; i < n; ++i) {
        ++perFile[FileOf(list[i])];
        ++perRank[RankOf(list[i])];
    }
    int lineFile = -1, lineRank = -1;
    for (int i = 0; i < 8 && lineFile < 0; ++i)
        if (perFile[i] == 3)
            lineFile = i;
    if (lineFile < 0)
        for (int i = 0; i < 8 && lineRank < 0; ++i)
            if (perRank[i] == 3)
                lineRank = i;
    if (lineFile < 0 && lineRank < 0)
        return -1;
    const bool bFile = lineFile >= 0;
    const int line = bFile ? lineFile : lineRank;
    const int d = bFile ? lineFile - kf : lineRank - kr;
    if (d != 1 && d != -1)
        return -1;
    const int middle = bFile ? FieldOf(kf + d, kr) : FieldOf(kf, kr + d);
    bool bAllEdge = true;
    for (int i = 0; i < n; ++i)
        bAllEdge = bAllEdge && IsEdgeField(list[i]);
    if (IsEdgeField(middle) && bAllEdge)
        return 3;
    const int beyond = (bFile ? kf : kr) + 2 * d;
    if (beyond >= 0 && beyond <= 7 &&
        (bFile ? board.IsFileCoveredByWhiteRook(static_cast<uint8_t>(beyond)) : board.IsRankCoveredByWhiteRook(static_cast<uint8_t>(beyond))))
        return 3;

    const int across = bFile ? kr : kf;
    auto queenSeals = [&](int q) {
        return bFile ? board.CanWhiteQueenReachFieldAlongFile(static_cast<uint8_t>(line), static_cast<uint8_t>(kr), static_cast<uint8_t>(q))
                     : board.CanWhiteQueenReachFieldAlongRank(static_cast<uint8_t>(kf), static_cast<uint8_t>(line), static_cast<uint8_t>(q));
    };
    int sealer = -1;
    if (board.m_bWhiteFigureListsValid) {
        if (m.m_nQ > 0 && board.m_cWhiteQueen < 64 && queenSeals(board.m_cWhiteQueen))
            sealer = board.m_cWhiteQueen;
        if (sealer < 0)
            ForEachListedFigure(board.m_cWhiteRooks, board.m_cFigureCounts[COUNT_WHITE_ROOKS], [&](uint8_t rook) {
                if (sealer < 0 && board.m_cFields[rook] == WHITE_ROOK && CanRookSealLine(board, rook, line, across, bFile))
                    sealer = rook;
            });
    } else {
        for (int s = 0; s < 64 && sealer < 0; ++s)
            if (board.m_cFields[s] == WHITE_ROOK && CanRookSealLine(board, s, line, across, bFile))
                sealer = s;
        for (int s = 0; s < 64 && sealer < 0; ++s)
            if (board.m_cFields[s] == WHITE_QUEEN && queenSeals(s))
                sealer = s;
    }
    if (sealer >= 0 && !board.IsWhiteHeavyFigureEnPrise(static_cast<uint8_t>(sealer)))
        return 3;
    if (m.m_nQ > 0 && m.Heavy() >= 2 && !board.CanFigureEnterBlackKingZone())
        return 3;
    return -1;
}

// B2: the free fields again with the black neighbours lifted that only the king defends and
// that White attacks twice. With none lifted the board is the one the n fields of the list were
// counted on: they stand.
uint8_t RecountWithoutCapturableNeighbours(TChessboard& board, uint8_t* list, uint8_t n)
{
    const int8_t kingFile = board.m_cBlackKingFile;
    const int king = board.BlackKingField();
    uint8_t liftedField[8], liftedCode[8], lifted = 0;
    // With the king's file off the board the king is no defender.
    board.m_cBlackKingFile = 15;
    for (const uint8_t s : KING_NEIGHBOURS[king]) {
        if (!IsBlackCode(board.m_cFields[s]) || board.IsFieldAttackedByBlack(FileOf(s), RankOf(s)))
            continue;
        uint8_t attackers[32];
        if (board.ListWhiteAttackersWithPinFlags(FileOf(s), RankOf(s), attackers) > 1 && lifted < 8) {
            liftedField[lifted] = s;
            liftedCode[lifted++] = board.m_cFields[s];
            board.m_cFields[s] = 0;
        }
    }
    board.m_cBlackKingFile = kingFile;
    if (!lifted)
        return n;
    const uint8_t recount = ListBoxFlights(board, list);
    for (int i = lifted - 1; i >= 0; --i)
        board.m_cFields[liftedField[i]] = liftedCode[i];
    return recount;
}

// D: the line and edge tests of mode -1; true goes on to the final check.
bool PassesLineAndEdgeTests(TChessboard& board, const TMaterial& m)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int king = board.BlackKingField();
    const int edge = BlackKingEdgeDistance(board);
    if (m.Heavy() >= 2 && board.DoesWhiteHeavyFigureControlBlackKingLine())
        return true;
    if (m.m_nQ > 0 && (edge <= 1 || KingDistance(board.WhiteKingField(), king) == 2) && m.Pieces() > 1)
        return true;
    auto rookCuts = [&](int rook) {
        const int rf = FileOf(rook), rr = RankOf(rook);
        const int onKingRank = FieldOf(rf, kr), onKingFile = FieldOf(kf, rr);
        if (onKingRank != king && !IsWhiteCode(board.m_cFields[onKingRank]) && IsLineEmptyBetween(board.m_cFields, onKingRank, king) &&
            IsLineEmptyBetween(board.m_cFields, rook, onKingRank) && !board.IsFieldAttackedByBlack(rf, kr))
            return true;
        return onKingFile != king && !IsWhiteCode(board.m_cFields[onKingFile]) && IsLineEmptyBetween(board.m_cFields, rook, onKingFile) &&
               IsLineEmptyBetween(board.m_cFields, onKingFile, king) && !board.IsFieldAttackedByBlack(kf, rr);
    };
    bool bRookCuts = false;
    if (board.m_bWhiteFigureListsValid) {
        ForEachListedFigure(board.m_cWhiteRooks, board.m_cFigureCounts[COUNT_WHITE_ROOKS], [&](uint8_t rook) {
            bRookCuts = bRookCuts || (board.m_cFields[rook] == WHITE_ROOK && rookCuts(rook));
        });
    } else {
        for (int s = 0; s < 64 && !bRookCuts; ++s)
            bRookCuts = board.m_cFields[s] == WHITE_ROOK && rookCuts(s);
    }
    if (bRookCuts)
        return true;
    if (edge == 1 && m.Heavy() >= 1 && m.Pieces() >= 2) {
        auto heavyOn = [&](int s) { return (board.m_cFields[s] & (FIGURE_WHITE | FIGURE_ROOK)) == (FIGURE_WHITE | FIGURE_ROOK); };
        auto heavyOnLine = [&](int line, bool bFile) {
            if (board.m_bWhiteFigureListsValid) {
                bool bFound = false;
                auto onLine = [&](uint8_t s) { bFound = bFound || ((bFile ? FileOf(s) : RankOf(s)) == line && heavyOn(s)); };
                if (m.m_nQ > 0)
                    ForEachListedFigure(&board.m_cWhiteQueen, 1, onLine);
                ForEachListedFigure(board.m_cWhiteRooks, board.m_cFigureCounts[COUNT_WHITE_ROOKS], onLine);
                return bFound;
            }
            for (int i = 0; i < 8; ++i)
                if (heavyOn(bFile ? FieldOf(line, i) : FieldOf(i, line)))
                    return true;
            return false;
        };
        if ((kf == 1 && heavyOnLine(3, true)) || (kf == 6 && heavyOnLine(4, true)) || (kr == 1 && heavyOnLine(3, false)) ||
            (kr == 6 && heavyOnLine(4, false)))
            return true;
    }
    // A king move, a capture of the checker, or no check before: the count stands.
    const TChessboard* before = board.m_pPrevious;
    if (!before || before->m_cBlackKingCheck == -1)
        return false;
    const TMove& last = board.m_LastMove;
    if (last.m_cTo == static_cast<uint8_t>(before->m_cBlackKingCheck) || last.m_cTo == king)
        return false;
    return true;
}

template <bool bEdgeHalf>
uint8_t EvaluateFreeFields(TChessboard& board, uint8_t limit, int8_t mode)
{
    if constexpr (bEdgeHalf)
        mode = -1;
    const TMaterial m = WhiteMaterial(board);
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    uint8_t list[8];
    uint8_t n, count;
    {
        TFieldRestore lifted(board, king, 0);
        n = ListBoxFlights(board, list);
        count = FlightCount<bEdgeHalf>(list, n);
        if (count <= limit)
            return count;
        if (count == 4 && limit == 3 && m.Heavy() > 0) {
            const int sealed = TrySealLine(board, list, n, m);
            if (sealed >= 0)
                return static_cast<uint8_t>(sealed);
        }
        n = RecountWithoutCapturableNeighbours(board, list, n);
        count = FlightCount<bEdgeHalf>(list, n);
    }
    if (count <= limit || mode == 0)
        return count;
    if (mode == -1 && !PassesLineAndEdgeTests(board, m))
        return count;

    // F: every free field must still leave the king boxed in.
    const TFlightCountsAroundKing counts(board);
    for (int i = 0; i < n; ++i) {
        const int f = FileOf(list[i]), r = RankOf(list[i]);
        const uint8_t around = counts.From<bEdgeHalf>(f, r);
        const bool bPasses = around <= limit ||
                             (around == limit + 1 && m.m_nQ > 0 && board.CanWhiteQueenLandSupportedNextTo(f, r)) ||
                             (around == limit + 1 && IsEdgeField(list[i]) && m.Heavy() >= 1 && m.Pieces() >= 3 &&
                              BlackOfficers(board) == 0);
        if (!bPasses) {
            if (m.Heavy() >= 3 && m.m_nB + m.m_nN >= 3 && board.CountFreeFieldsTwoFromBlackKingUpTo3() < 3)
                return 0;
            return count;
        }
    }
    return 0;
}

} // namespace

uint8_t TChessboard::EvaluateBlackKingFreeFields(uint8_t limit, int8_t mode)
{
    return EvaluateFreeFields<false>(*this, limit, mode);
}

uint8_t TChessboard::EvaluateBlackKingFreeFieldsEdgeHalf(uint8_t limit)
{
    return EvaluateFreeFields<true>(*this, limit, -1);
}
