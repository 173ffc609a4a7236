// Whether a white figure keeps a move that wins or holds it, and the choice of the custom
// FindForcedMate mode at the start of a pass.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// The value of the cheapest entry below 64 of an attacker list; the side's king stands in for
// an empty choice.
int CheapestValue(const TChessboard& board, const uint8_t* list, uint8_t count)
{
    int best = -1;
    for (uint8_t i = 0; i < count; ++i)
        if (list[i] < 64 && (best < 0 || FigureValue(board.m_cFields[list[i]]) < best))
            best = FigureValue(board.m_cFields[list[i]]);
    return best < 0 ? 10 : best;
}

// A black pawn that may capture onto the field guards it, a blocked one too.
bool IsGuardedByBlackPawn(const TChessboard& board, int t)
{
    // A guarding pawn stands one rank higher, and no black pawn stands on the last rank, so ranks
    // 6 and 7 need no look.
    if (RankOf(t) >= 6 || !board.m_cFigureCounts[COUNT_BLACK_PAWNS])
        return false;
    for (int df : {-1, 1}) {
        const int f = FileOf(t) + df, r = RankOf(t) + 1;
        if (IsOnBoard(f, r) && IsBlackPawnFigure(board.m_cFields[FieldOf(f, r)]) &&
            board.IsBlackMoveAllowedByPin(FieldOf(f, r), static_cast<uint8_t>(t)))
            return true;
    }
    return false;
}

} // namespace

// Returns at the first move that wins something or holds its field; the pin tests decide which
// moves are allowed. Holding is judged by a single comparison, not by playing out the exchange:
// the cheapest black attacker against the cheapest white defender. Lifted figures are back in
// place on return, and a king or an empty field gives false.
bool TChessboard::HasWhiteFigureSafeMove(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    const int x = FileOf(field), y = RankOf(field);
    const int blackKing = BlackKingField(), whiteKing = WhiteKingField();
    if (code == WHITE_PAWN) {
        if (y >= 7)
            return false;
        for (int df : {-1, 1}) {
            const int f = x + df;
            // Any capture the pin allows is enough for a pawn, whatever guards the field.
            if (IsOnBoard(f, y + 1) && (m_cFields[FieldOf(f, y + 1)] & FIGURE_BLACK) && IsWhiteMoveAllowedByPin(field, FieldOf(f, y + 1)))
                return true;
        }
        const uint8_t ahead = FieldOf(x, y + 1);
        if (!m_cFields[ahead] && IsWhiteMoveAllowedByPin(field, ahead)) {
            uint8_t a[32], d[32];
            uint8_t na, nd;
            {
                TPositionRestore restore(*this);
                // With the pawn lifted, figures behind it on the file reach the field ahead. The
                // defenders are listed only if there are attackers.
                LiftFigure(field);
                na = ListBlackAttackersOfFieldInclKingWithXRay(x, y + 1, a);
                nd = na ? ListWhiteAttackersOfFieldInclKingWithXRay(x, y + 1, d) : 0;
            }
            if (!na)
                return true;
            // One attacker against any defender is accepted. With more, a defender worth 3 holds
            // against a cheapest attacker worth 5, as 3 + 1 < 5, but not against another worth 3.
            if (nd && (na == 1 || CheapestValue(*this, d, nd) + 1 < CheapestValue(*this, a, na)))
                return true;
        }
        // Only a pawn on rank 4 can take en passant: from 36, after the black move 51 to 35, the
        // capture goes to 43. Two pawns leave the rank at once, so the king's exposure is asked
        // beside the pin.
        if (y == 4) {
            for (int df : {-1, 1}) {
                const int f = x + df;
                if (f < 0 || f > 7 || m_cFields[FieldOf(f, 4)] != BLACK_PAWN || m_LastMove.m_cFrom != FieldOf(f, 6) ||
                    m_LastMove.m_cTo != FieldOf(f, 4))
                    continue;
                const TMove capture{field, FieldOf(f, 5), 0, 0};
                if (IsWhiteMoveAllowedByPin(field, capture.m_cTo) && !DoesWhiteEnPassantExposeKing(capture))
                    return true;
            }
        }
        return false;
    }
    if (code == WHITE_KNIGHT) {
        static constexpr int OFFSETS[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
        for (int offset : OFFSETS) {
            const int t = field + offset;
            // The product is 2 only for a true knight's jump and refuses wraps round the board
            // edge: 7 + 10 gives 17, six files away, product 12.
            if (t < 0 || t > 63 || std::abs(FileOf(t) - x) * std::abs(RankOf(t) - y) != 2)
                continue;
            const uint8_t target = m_cFields[t];
            if ((target & FIGURE_WHITE) || !IsWhiteMoveAllowedByPin(field, static_cast<uint8_t>(t)))
                continue;
            if (target > 0x83)
                return true;
            if (IsGuardedByBlackPawn(*this, t))
                continue;
            uint8_t a[32], d[32];
            const uint8_t na = ListBlackAttackersOfFieldLegal(FileOf(t), RankOf(t), a);
            // A black king next to the field adds one attacker to the listed ones.
            if (na + (KingDistance(blackKing, t) == 1) == 0)
                return true;
            uint8_t nd;
            {
                TPositionRestore restore(*this);
                // The knight is lifted so that lines through its old field count for the
                // defenders.
                LiftFigure(field);
                nd = ListWhiteAttackersOfFieldLegal(FileOf(t), RankOf(t), d);
            }
            if (!nd && KingDistance(whiteKing, t) != 1)
                continue;
            // With no listed attacker only the black king bears on the field, and it may not take
            // a defended figure.
            if (!na && nd)
                return true;
            // A defender worth 1, a cheapest attacker worth 3 and a captured figure worth 3 give 1
            // + 3 < 3 + 3, so the move is accepted.
            if (CheapestValue(*this, d, nd) + 3 < CheapestValue(*this, a, na) + FigureValue(target))
                return true;
        }
        return false;
    }
    if (code != WHITE_BISHOP && code != WHITE_ROOK && code != WHITE_QUEEN)
        return false;
    static constexpr int8_t BISHOP_STEPS[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static constexpr int8_t ROOK_STEPS[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    static constexpr int8_t QUEEN_STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    const int8_t(*steps)[2] = code == WHITE_BISHOP ? BISHOP_STEPS : code == WHITE_ROOK ? ROOK_STEPS : QUEEN_STEPS;
    const int stepCount = code == WHITE_QUEEN ? 8 : 4;
    const uint8_t takes = code == WHITE_BISHOP ? 0x83 : code == WHITE_ROOK ? 0x87 : 0;
    const int moverValue = FigureValue(code);
    // Several returns below leave while the figure is lifted; the restore puts it back for them
    // too.
    TPositionRestore restore(*this);
    for (int i = 0; i < stepCount; ++i) {
        const int sf = steps[i][0], sr = steps[i][1];
        // One pin test serves the whole line, since its further fields lie in the same direction
        // from the figure.
        if (!IsOnBoard(x + sf, y + sr) || !IsWhiteMoveAllowedByPin(field, FieldOf(x + sf, y + sr)))
            continue;
        LiftFigure(field);
        for (int f = x + sf, r = y + sr; IsOnBoard(f, r); f += sf, r += sr) {
            const int t = FieldOf(f, r);
            const uint8_t target = m_cFields[t];
            if (target & FIGURE_WHITE)
                break;
            // For the queen takes is 0, and only a black queen counts as a win at once.
            if ((target & FIGURE_BLACK) && (takes ? target > takes : target == BLACK_QUEEN))
                return true;
            if (IsGuardedByBlackPawn(*this, t))
                break;
            uint8_t a[32], d[32];
            const uint8_t na = ListBlackAttackersOfFieldLegal(f, r, a);
            if (na + (KingDistance(blackKing, t) == 1) == 0)
                return true;
            const uint8_t nd = ListWhiteAttackersOfFieldLegal(f, r, d);
            if (!nd && KingDistance(whiteKing, t) != 1)
                break;
            if (!na && nd)
                return true;
            if (CheapestValue(*this, d, nd) + moverValue < CheapestValue(*this, a, na) + FigureValue(target))
                return true;
            if (target)
                break;
        }
        // The figure must stand on its field again for the pin test of the next direction.
        PlaceFigure(field, code);
    }
    return false;
}

void TChessboard::SelectFindForcedMateCustomMode()
{
    if (!m_pAnalysisContext)
        return;
    TAnalysisContext& context = *m_pAnalysisContext;
    auto switchOn = [&]() {
        context.m_Heuristics.m_bFFMCustom = 1;
        context.m_Analysis.m_cFFMCustomRelaxations = context.m_Control.m_cFindForcedMateRelaxations;
    };
    const uint8_t* n = m_cFigureCounts;
    const int whiteFigures = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const bool bPromotedRule = (m_nSpecialHeuristics & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) != 0;
    if ((m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && ((m_shState >> 3) & 3) == 0 && whiteFigures <= 2 &&
        KingDistance(WhiteKingField(), BlackKingField()) <= 3) {
        switchOn();
        // The raise to 3 must follow switchOn, which overwrites the relaxations.
        if (context.m_Analysis.m_cFFMCustomRelaxations < 3 && bPromotedRule && context.m_Analysis.m_shBlackMaterialSum >= 25 && CountBlackPawnsOnLowRanks(2) >= 3)
            context.m_Analysis.m_cFFMCustomRelaxations = 3;
        return;
    }
    if (!(m_nSpecialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE) || !bPromotedRule || CountBlackPawnsOnLowRanks(1) < 3)
        return;
    if (HasWhitePromotionChance())
        return;
    uint8_t flights;
    {
        // With the king lifted, lines that ran into it go on behind it, so a field in its shadow
        // is not taken for a flight field.
        TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
        flights = CountBlackKingFlightFields();
    }
    if (flights > 1)
        return;
    if (n[COUNT_WHITE_QUEENS] == 0) {
        switchOn();
        return;
    }
    if (n[COUNT_WHITE_QUEENS] > 1)
        return;
    int queen = -1;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (m_cFields[s] == WHITE_QUEEN)
            queen = s;
    // A lone white queen switches the mode on only when a black figure other than the king attacks
    // it and it has no move that wins or holds.
    if (queen >= 0 && IsFieldAttackedByBlackExceptKing(FileOf(queen), RankOf(queen)) && !HasWhiteFigureSafeMove(static_cast<uint8_t>(queen)))
        switchOn();
}
