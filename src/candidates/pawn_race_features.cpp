// Pawn races of the candidate evaluation: a black pawn that runs, the race class against White's
// few minor figures, the capture that leads into such a race, the first-rank rook against pinned
// pawns and the lone queen against harmless pawns; the most valuable blocked figure.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The Black count of each kind directly follows the White one, so adding side selects the colour.
// Kings and pawns are left out.
int Officers(const uint8_t* n, int side) // side 0 White, 1 Black
{
    return n[COUNT_WHITE_QUEENS + side] + n[COUNT_WHITE_ROOKS + side] + n[COUNT_WHITE_BISHOPS + side] +
           n[COUNT_WHITE_KNIGHTS + side];
}

int EdgeDistance(const TChessboard& b) { return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

// The black pawn on field p shares a rank or a diagonal with its king (not its file).
bool IsAcrossKingLine(const TChessboard& b, int p)
{
    const int df = std::abs(FileOf(p) - b.m_cBlackKingFile), dr = std::abs(RankOf(p) - b.m_cBlackKingRank);
    // The file is excluded because a pawn pinned along it can still step forward, while a pin
    // along a rank or diagonal stops the step.
    return df != 0 && (dr == 0 || df == dr);
}

} // namespace

uint8_t TChessboard::FindRunnerBlackPawn()
{
    // Scanning upwards returns the lowest-numbered runner. It also allows the early exit: from
    // field 32 on the rank is 4 or more, and so it is for all later pawns.
    for (int p = 8; p < 56; ++p) {
        if (!IsBlackPawnFigure(m_cFields[p]))
            continue;
        const int f = FileOf(p), r = RankOf(p);
        if (r > 3)
            return NO_FIELD;
        // On an edge file no field lies beyond the pawn for an attacker across the files, so the
        // pin test is left out there.
        if (f > 0 && f < 7 && IsAcrossKingLine(*this, p) && IsFieldPinnedToBlackKing(f, r))
            continue;
        if (IsBlackPawnPathFree(f, r - 1))
            return static_cast<uint8_t>(p);
        // Taking a White pawn puts the runner on the next file.
        for (int side : {-1, 1}) {
            const int g = f + side;
            if (g < 0 || g > 7 || !IsWhitePawnFigure(m_cFields[FieldOf(g, r - 1)]))
                continue;
            if (IsBlackPawnPathFree(g, r - 1) && !IsFieldAttackedByWhite(g, r - 1))
                return static_cast<uint8_t>(p);
        }
    }
    return NO_FIELD;
}

int8_t TChessboard::ClassifyBlackPawnRace()
{
    // The result is 1 when a black pawn runs and its king has room, -1 when this holds but White
    // has a passer in time, and 0 otherwise. Black must have pawns and no officer; White may have
    // one officer of any kind, two minor ones or none.
    const uint8_t* n = m_cFigureCounts;
    const int whiteOfficers = Officers(n, 0);
    if (!n[COUNT_BLACK_PAWNS] || Officers(n, 1) || whiteOfficers > 2)
        return 0;
    if (whiteOfficers == 2 && (n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS]))
        return 0;

    // A White passer that promotes within the moves left.
    bool bPasser = false;
    for (int p = 8; p < 56 && !bPasser; ++p) {
        if (!IsWhitePawnFigure(m_cFields[p]))
            continue;
        const int f = FileOf(p), r = RankOf(p);
        bool bStopped = false;
        // Only black pawns ahead on the same or a neighbouring file stop the passer; other figures
        // are not looked at.
        for (int g = std::max(f - 1, 0); g <= std::min(f + 1, 7) && !bStopped; ++g)
            for (int s = r + 1; s <= 6 && !bStopped; ++s)
                bStopped = IsBlackPawnFigure(m_cFields[FieldOf(g, s)]);
        // A pawn on rank r needs 7 - r moves. From rank 4 that is 3, and 4 plies left give 4 / 2 +
        // 1 = 3, just enough.
        bPasser = !bStopped && m_shPliesLeft / 2 + 1 >= 7 - r;
    }

    // The black king's room e against the threshold t it needs.
    int e = -1, t = 0;
    const int bk = BlackKingField();
    // Where White has a queen or pawns massed near the king, one flight field is not enough: with
    // t = 1, e must reach 2, the most the counter returns.
    if (n[COUNT_WHITE_QUEENS] || (n[COUNT_WHITE_PAWNS] >= 3 && CountWhitePawnsInBlackKingBox() >= 3)) {
        t = 1;
        e = CountBlackKingFlightFieldsUpTo2();
    } else if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 2 && KingDistance(WhiteKingField(), bk) == 2) {
        bool bPawnBelow = false;
        for (int g = std::max(FileOf(bk) - 1, 0); g <= std::min(FileOf(bk) + 1, 7); ++g)
            for (int r = std::max(RankOf(bk) - 2, 0); r <= RankOf(bk) - 1; ++r)
                bPawnBelow = bPawnBelow || IsWhitePawnFigure(m_cFields[FieldOf(g, r)]);
        if (bPawnBelow && CountWhiteFiguresAttackingBlackKingZone() >= 2) {
            t = 1;
            e = CountBlackKingFlightFieldsUpTo2();
        }
    }
    // A negative e shows that neither stricter case applied. One neighbouring field that is free
    // of black figures and not attacked by White then suffices, as 1 > 0.
    if (e < 0) {
        t = 0;
        e = 0;
        for (uint8_t s : KING_NEIGHBOURS[bk])
            if (!(m_cFields[s] & FIGURE_BLACK) && !IsFieldAttackedByWhite(FileOf(s), RankOf(s))) {
                e = 1;
                break;
            }
    }

    // With a White passer the bare endings accepted below do not help; real room for the king is
    // required.
    if (bPasser)
        return (e > t && FindRunnerBlackPawn() != NO_FIELD) ? -1 : 0;
    const bool bRoom = e > t || (!n[COUNT_WHITE_PAWNS] && whiteOfficers == 1 && EdgeDistance(*this) != 0);
    return (bRoom && FindRunnerBlackPawn() != NO_FIELD) ? 1 : 0;
}

bool TChessboard::CanCaptureIntoPawnRace()
{
    const uint8_t* n = m_cFigureCounts;
    // After the capture Black must have no officer left, as the race class demands, so exactly one
    // may stand now. White's force is limited to what that class accepts.
    if (Officers(n, 1) != 1)
        return false;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS], minor = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    if (!((heavy == 1 && minor == 0) || (heavy == 0 && minor == 2)))
        return false;
    // The first code from BLACK_BISHOP up; a blocked black pawn (0xA2) counts here too.
    int officer = -1;
    for (int s = 0; s < 64 && officer < 0; ++s)
        if (m_cFields[s] >= BLACK_BISHOP)
            officer = s;
    if (officer < 0 || !HasTrialSlot(*this))
        return false;
    uint8_t capturers[40];
    // The low six bits of an entry hold the capturer's field.
    const uint8_t count = ListWhiteSafeCapturersOfField(FileOf(officer), RankOf(officer), capturers);
    for (int i = 0; i < count; ++i) {
        const uint8_t from = capturers[i] & 0x3F;
        const bool bPawn = IsWhitePawnFigure(m_cFields[from]);
        if (bPawn && from >= 56)
            continue;
        // A pawn that takes on the last rank, fields 56 to 63, has to name a promotion.
        TMove move{from, static_cast<uint8_t>(officer), static_cast<uint8_t>(bPawn && officer >= 56 ? FIGURE_QUEEN : 0), 0};
        TChessboard* after = CopyToNextSlot();
        // Only a positive class counts; a race in which White's passer also arrives gives -1 and
        // is passed over.
        if (after->MakeWhiteMove(move) && after->ClassifyBlackPawnRace() > 0)
            return true;
    }
    return false;
}

bool TChessboard::IsFirstRankRookVersusBlackPawns()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] != 1 || n[COUNT_WHITE_ROOKS] != 1 || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_BISHOPS] ||
        n[COUNT_WHITE_KNIGHTS] || Officers(n, 1))
        return false;
    int rook = -1;
    for (int s = 0; s < 8 && rook < 0; ++s)
        if (m_cFields[s] == WHITE_ROOK)
            rook = s;
    const int bk = BlackKingField();
    // A king next to the rook could attack it, so such positions are rejected.
    if (rook < 0 || KingDistance(rook, bk) <= 1)
        return false;

    // A pawn beside the rook's file on the 2nd rank must be held by a pin against its king.
    const auto isPinned = [&](int p) {
        const int df = FileOf(p) - FileOf(bk), dr = RankOf(p) - RankOf(bk);
        const bool bRank = dr == 0, bFile = df == 0, bDiagonal = std::abs(df) == std::abs(dr);
        if (!bRank && !bFile && !bDiagonal)
            return false;
        if (bDiagonal && !bFile) {
            // The diagonal from the king through the pawn runs on to the rook: no pin across it.
            const int rf = FileOf(rook) - FileOf(bk), rr = RankOf(rook) - RankOf(bk);
            if (std::abs(rf) == std::abs(rr) && (rf > 0) == (df > 0) && (rr > 0) == (dr > 0) && std::abs(rf) > std::abs(df))
                return false;
        }
        // On an edge file only a pin along that file is possible, so the king has to stand on it
        // too.
        if ((FileOf(p) == 0 || FileOf(p) == 7) && (EdgeDistance(*this) != 0 || FileOf(bk) != FileOf(p)))
            return false;
        return IsFieldPinnedToBlackKing(FileOf(p), RankOf(p));
    };
    for (int side : {-1, 1}) {
        const int g = FileOf(rook) + side;
        // A black pawn there attacks the rook's field: with the rook on 3, the pawns on 10 and 12
        // both strike it.
        if (g >= 0 && g <= 7 && IsBlackPawnFigure(m_cFields[FieldOf(g, 1)]) && !isPinned(FieldOf(g, 1)))
            return false;
    }
    int pawns = 0, lowPawns = 0;
    bool files[8] = {};
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]))
            continue;
        ++pawns;
        if (s <= 16)
            ++lowPawns;
        files[FileOf(s)] = true;
    }
    if (pawns < 2 || lowPawns < 2)
        return false;
    // Pawns on neighbouring files could back each other, so two such files end it; f stops at 6
    // because f + 1 is read.
    for (int f = 0; f < 7; ++f)
        if (files[f] && files[f + 1])
            return false;
    return true;
}

bool TChessboard::AreBlackPawnsHarmlessForQueen()
{
    if (CanBlackNonPawnFigureMove())
        return false;
    int lowest[8];
    std::fill(std::begin(lowest), std::end(lowest), -1);
    // The scan goes upwards, so the first pawn found on a file is its lowest, and later ones do
    // not replace it.
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawnFigure(m_cFields[s]) && lowest[FileOf(s)] < 0)
            lowest[FileOf(s)] = s;
    int pawns[8], count = 0;
    // The second pass puts these pawns in field order, lowest rank first. The order matters,
    // because each pawn is compared only with neighbours already counted.
    for (int s = 8; s < 56; ++s)
        if (lowest[FileOf(s)] == s)
            pawns[count++] = s;
    int queenFile = -8; // no queen: every file is far from her
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == WHITE_QUEEN) {
            queenFile = FileOf(s);
            break;
        }
    bool counted[8] = {};
    for (int i = 0; i < count; ++i) {
        const int p = pawns[i], f = FileOf(p), r = RankOf(p);
        if ((f > 0 && counted[f - 1]) || (f < 7 && counted[f + 1]))
            return false;
        const uint8_t front = m_cFields[p - 8];
        // A pawn held up by a black figure or by the White king cannot step, so it is passed over
        // and not counted.
        if ((front & FIGURE_BLACK) || front == WHITE_KING)
            continue;
        const int d = std::abs(f - queenFile);
        // The further the queen's file, the higher the pawn must still stand: at distance 2 rank 5
        // or above, at distance 3 rank 4 or above. Without a queen d is at least 8, so only the
        // White king's file can reject the pawn.
        if (d < 2 || std::abs(f - m_cWhiteKingFile) == 1 || r < 7 - d)
            return false;
        counted[f] = true;
    }
    return true;
}

uint8_t TChessboard::FindMostValuableBlockedBlackFigure() const
{
    // The context is read just below, so a null pointer must end here, as does a cleared heuristic
    // bit.
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext)
        return NO_FIELD;
    // However large the stored count, no more than eight entries are read.
    const int n = std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8);
    uint8_t best = NO_FIELD;
    int bestValue = -1;
    for (int i = 0; i < n; ++i) {
        const uint8_t s = m_cBlockedFigures[i];
        if (s >= 64)
            continue;
        const int value = FigureValue(m_cFields[s]);
        // Starting from -1 lets a figure of value 0 be chosen, and the strict comparison keeps the
        // earlier entry on equal values.
        if (value > bestValue) {
            bestValue = value;
            best = s;
        }
    }
    return best;
}
