// The choice between the two orderings of a pass's root moves, and the evaluated one: quiet,
// balanced positions with a long stipulation keep the answer counts; few men, special heuristics,
// strong Black material or king constellations where the counts mislead take the candidate
// evaluation.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/lichess_move_filters.h"
#include "candidates/root_answer_counts.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint16_t STATE_KING_MARCH = STATE_KEY_FIELD;

enum class ERootOrdering { AnswerCounts, Evaluation, Continue };

// Measures of the root the figure tests read, each taken when first asked for.
class TRootMeasures {
public:
    // The measures are kept after the first reading, so the root's figures must stay unchanged
    // while this object is in use.
    explicit TRootMeasures(TChessboard& root) : m_Root(root) {}
    int Flights()
    {
        if (m_nFlights < 0)
            m_nFlights = m_Root.CountBlackKingFlightFieldsFrom(m_Root.m_cBlackKingFile, m_Root.m_cBlackKingRank);
        return m_nFlights;
    }
    int BlackAround()
    {
        // -1 stands for not yet counted, because 0 is a real result; the count must therefore
        // start from 0 before the loop.
        if (m_nAround < 0) {
            m_nAround = 0;
            const int king = m_Root.BlackKingField();
            for (int s = 0; s < 64; ++s)
                if (s != king && KingDistance(s, king) == 1 && (m_Root.m_cFields[s] & FIGURE_BLACK))
                    ++m_nAround;
        }
        return m_nAround;
    }
    int PawnsInBox()
    {
        if (m_nBoxPawns < 0)
            m_nBoxPawns = m_Root.CountWhitePawnsInBlackKingBox();
        return m_nBoxPawns;
    }
    bool OnEdge() const { return (m_Root.m_shState & STATE_EDGE_DISTANCE) == 0; }
    int KingsDistance() const { return KingDistance(m_Root.WhiteKingField(), m_Root.BlackKingField()); }

private:
    TChessboard& m_Root;
    int m_nFlights = -1;
    int m_nAround = -1;
    int m_nBoxPawns = -1;
};

// The kings are left out, so callers add 2: king and rook against king and pawn counts 2 here and
// 4 men there.
int CountMen(const TChessboard& root)
{
    const uint8_t* n = root.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] +
           n[COUNT_WHITE_PAWNS] + n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] +
           n[COUNT_BLACK_KNIGHTS] + n[COUNT_BLACK_PAWNS];
}

// White has king and pawns only: the counts serve while a promotion stays at hand.
ERootOrdering ChooseForPawnsOnly(TChessboard& root)
{
    constexpr ERootOrdering C = ERootOrdering::Evaluation, O = ERootOrdering::Continue;
    if (root.IsWhiteToMove()) {
        // This test handles a check itself, through a pawn taking the checker on the eighth rank.
        // The sixth-rank test has no such case, so a check is decided before it.
        if (root.CanPromoteFromSeventhRank())
            return O;
        if (root.m_cWhiteKingCheck != -1)
            return root.HasPromotableWhitePawn() ? O : C;
        return root.CanPromoteFromSixthRank() ? O : C;
    }
    if (root.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || !root.m_pAnalysisContext || !root.m_pAnalysisContext->m_pBoards ||
        root.m_shPliesLeft == 0 || root.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return C;
    TMove replies[MAX_MOVES];
    int count = 0;
    if (root.m_cBlackKingCheck != -1) {
        count = root.GenerateBlackCheckReplies(replies);
    } else {
        for (uint8_t field = 0; field < 64; ++field)
            if (root.m_cFields[field] & FIGURE_BLACK)
                count += root.GenerateBlackFigureMoves(field, replies + count);
    }
    const int legal = TestBlackReplies(root, replies, static_cast<uint8_t>(count),
                                       [](TChessboard& after, const TMove&) { return after.CanWhitePromoteSafely(); });
    return legal > 0 ? O : C;
}

// One White queen or rook with at most one minor figure, or minor figures only.
ERootOrdering ChooseByFigures(TChessboard& root, TRootMeasures& m)
{
    constexpr ERootOrdering C = ERootOrdering::Evaluation, T = ERootOrdering::Continue;
    const uint8_t* n = root.m_cFigureCounts;
    const int wq = n[COUNT_WHITE_QUEENS], wr = n[COUNT_WHITE_ROOKS], wb = n[COUNT_WHITE_BISHOPS], wn = n[COUNT_WHITE_KNIGHTS];
    const int bq = n[COUNT_BLACK_QUEENS], br = n[COUNT_BLACK_ROOKS], bb = n[COUNT_BLACK_BISHOPS], bn = n[COUNT_BLACK_KNIGHTS];
    // A root with pawns only also comes here when ChooseForPawnsOnly returned Continue. With a
    // promotion at hand it still gets the evaluation if the black king has three flights.
    if (wq + wr == 0)
        return wb + wn <= 1 && m.Flights() >= 3 ? C : T;
    if (wq + wr != 1 || wb + wn > 1)
        return T;
    const int D = m.KingsDistance();
    if (wr == 1) {
        if (m.PawnsInBox() > 1)
            return T;
        if (!m.OnEdge()) {
            const int F = m.Flights();
            if (F >= 5)
                return C;
            // With F = 3 the limit is max(2, 3) = 3: three black men beside the king and kings
            // four apart give the evaluation, while a fourth man or a distance of 3 leaves the
            // choice open.
            if (F < 2 || m.BlackAround() > std::max(2, F) || D <= 3)
                return T;
            return C;
        }
        if (D <= 4 || m.PawnsInBox() > 0 || m.BlackAround() > 1)
            return T;
        return C;
    }
    if (!m.OnEdge()) {
        if (D > 3 && bb + bn <= 1 && br + bq == 0 && m.PawnsInBox() == 0 && m.BlackAround() == 0)
            return C;
    } else if (wb == 0 && wn <= 1 && bb + bn == 1 && br + bq == 0 && D > 4 && m.PawnsInBox() == 0 && m.BlackAround() == 0) {
        return C;
    }
    if (wb == 1 && br + bq == 0 && (!m.OnEdge() || D >= 4)) {
        const uint8_t bishop = root.GetWhiteBishopField();
        const uint8_t king = static_cast<uint8_t>(root.BlackKingField());
        // The bishop counts as out of play if one of the three tests holds. The range test stands
        // first, so that no missing bishop is passed on.
        if (bishop < 64 && (root.IsWhiteBishopTrapped(bishop) || !IsFieldWithinBox3OrNext(root.m_cFields, bishop, king) ||
                            !root.CanWhiteBishopApproachBlackKing(bishop))) {
            int queen = -1;
            for (int s = 0; s < 64 && queen < 0; ++s)
                if (root.m_cFields[s] == WHITE_QUEEN)
                    queen = s;
            // A queen two steps from a black king with no black man beside it lowers the needed
            // flights from 2 to 1. With one flight and a black man next to the king the choice
            // stays open.
            const int limit = queen >= 0 && KingDistance(queen, king) == 2 && m.BlackAround() == 0 ? 1 : 2;
            if (m.Flights() >= limit)
                return C;
        }
    }
    return T;
}

} // namespace

// The first test that decides ends the choice: true means evaluation, false the answer counts. The
// root needs its problem and analysis context set. bZugzwang is read late, so it cannot overrule
// the material and king tests before it.
bool IsEvaluatedRootOrderingChosen(TChessboard& root, int count, const TMove* list, bool bZugzwang)
{
    // 13 plies are a mate in seven: seven White moves and six Black replies. Shorter roots keep
    // the answer counts whatever their material.
    if (root.m_shPliesLeft < 13)
        return false;
    const TChessProblem& problem = *root.m_pProblem;
    const TAnalysisContext& context = *root.m_pAnalysisContext;
    const uint32_t sh = root.m_nSpecialHeuristics;
    const uint8_t* n = root.m_cFigureCounts;
    TRootMeasures m(root);

    if (CountMen(root) + 2 <= 5 || (sh & (SH_SWEEPINGWHITEROOK | SH_CAPTUREKNIGHT)))
        return true;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0 &&
        ChooseForPawnsOnly(root) == ERootOrdering::Evaluation)
        return true;
    if (sh & SH_KEYWHITEFIGURE)
        return true;
    const int white = problem.m_shWhiteMaterial, black = problem.m_shBlackMaterial;
    // The integer division rounds the limit down: for White 11 it is 33 / 2 = 16, so Black 16
    // qualifies. For White 9 it is 13, and the floor of 15 decides.
    if (black >= 15 && black >= (3 * white) / 2 && !(sh & SH_ZUGZWANG))
        return true;
    if (root.IsBlackKingInLockedPosition())
        return true;
    if (ChooseByFigures(root, m) == ERootOrdering::Evaluation)
        return true;
    if ((root.m_shState & STATE_KING_MARCH) || problem.m_bSolvingFromPosition || context.m_Analysis.m_bMobileBlackPawns ||
        root.IsBishopsVersusRookPawnEnding())
        return true;
    // Small White material alone must not count as a reason for the evaluation, so its flag is
    // masked out before the test for zero.
    const uint16_t nf = root.m_shNodeFlags & ~NODE_FLAG_SMALL_WHITE_MATERIAL;
    if (nf == 0 || bZugzwang)
        return false;
    // CountQuietMateThreats stands last because it plays out the listed moves. It also returns 0
    // when it has no boards to work on, and that 0 is read as no threat.
    if (nf & (NODE_FLAG_WEAK_ROOT_MOVES | NODE_FLAG_MANY_FIGURES)) {
        // A surrounded king with a flight and no quiet threat against it: the counts mislead.
        const bool bMisleading = (sh & SH_ASSERTBLACKKINGSURROUNDED) &&
                                 root.HasBlackKingFlightFieldFrom(root.m_cBlackKingFile, root.m_cBlackKingRank) &&
                                 root.CountQuietMateThreats(static_cast<uint8_t>(count), list) == 0;
        if (!bMisleading)
            return false;
    }
    // In these two cases only a black king in a corner gets the evaluation: both file and rank
    // must be 0 or 7.
    if (((sh & SH_KEEPKINGONTHEEDGE) && context.m_Heuristics.m_bDontLetBlackKingMove) || context.m_Heuristics.m_bEdgeTrialFailed) {
        const int f = root.m_cBlackKingFile, r = root.m_cBlackKingRank;
        return (f == 0 || f == 7) && (r == 0 || r == 7);
    }
    return true;
}

namespace {

// The heuristics of the evaluation are reduced for its call and put back on every way out.
class TReducedRootHeuristics {
public:
    // The old bits are saved before the body masks them. They survive untouched only with at most
    // seven men and no queen or rook on either side; otherwise no bit but SH_SINGLEQUEENMATE can
    // remain.
    explicit TReducedRootHeuristics(TChessboard& root)
        : m_Root(root), m_nSaved(root.m_nSpecialHeuristics), m_Context(*root.m_pAnalysisContext)
    {
        const uint8_t* n = root.m_cFigureCounts;
        if (CountMen(root) + 2 > 7 || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_BLACK_QUEENS] ||
            n[COUNT_BLACK_ROOKS])
            root.m_nSpecialHeuristics &= SH_SINGLEQUEENMATE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        m_bKingHeld = m_Context.m_Heuristics.m_bDontLetBlackKingMove != 0;
        if (m_bKingHeld)
            m_Context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    }
    // The bits go back before the parameters are computed again. Copying is deleted, because a
    // copy would restore the root a second time.
    ~TReducedRootHeuristics()
    {
        if (m_bKingHeld)
            m_Context.m_Heuristics.m_bDontLetBlackKingMove = 1;
        m_Root.m_nSpecialHeuristics = m_nSaved;
        m_Root.m_nHeuristicParams = m_Root.ComputeHeuristicParams();
    }
    TReducedRootHeuristics(const TReducedRootHeuristics&) = delete;
    TReducedRootHeuristics& operator=(const TReducedRootHeuristics&) = delete;

private:
    TChessboard& m_Root;
    uint32_t m_nSaved;
    TAnalysisContext& m_Context;
    bool m_bKingHeld = false;
};

// The online tablebase knows a real distance to mate for the position.
bool IsDecidedByTablebase(TChessboard& root)
{
    const TChessProblem& problem = *root.m_pProblem;
    if (!(problem.m_shLichessLevelsOption > 0 || g_ProgramOptions.LichessLevels > 0) || CountMen(root) + 2 > 7 ||
        root.m_shPliesLeft < 13)
        return false;
    if (root.UpdateGlobalRegisterFlag(false))
        return false;
    StartLiChessQueryThread(root, nullptr);
    TLiChessAnswer answer;
    TLiChessScoredMoves scores;
    // An answer that is not in the cache, cannot be grouped or carries no distance counts as
    // undecided.
    return FindLiChessCacheAnswer(root, answer) && GroupLiChessMovesByScore(&answer, scores, root) &&
           HasLiChessScoreWithDistance(scores);
}

} // namespace

int OrderRootMovesByEvaluation(TChessboard& root, int count, TMove* list, int& settled, const TAnswerGroups& groups)
{
    settled = 0;
    int first = 0;
    if (!IsDecidedByTablebase(root)) {
        // Moves that leave Black no unanswered reply stand first and are not evaluated.
        const auto mates = groups.find(0);
        for (int i = 0; i < count && mates != groups.end(); ++i) {
            if (!(list[i].m_cPromotion & ROOT_MARK_FEW_ANSWERS))
                continue;
            const auto& moves = mates->second;
            if (std::none_of(moves.begin(), moves.end(), [&](const TMove& m) { return AreMovesEqual(m, list[i]); }))
                continue;
            // The move displaced to i was already tested, so the swap skips none. From A B C D
            // with B and D as mates come B A C D and then B D C A, with first = 2.
            std::swap(list[i], list[first]);
            ++first;
        }
    }
    int n;
    {
        // The inner block ends the reduced heuristics before CheckExpectedSortWhiteMoves runs.
        TReducedRootHeuristics reduced(root);
        uint8_t marked = 0;
        n = first + EvaluateCandidateMoves(&root, count - first, list + first, &settled, &marked, 0, nullptr);
        // The evaluation saw only the part of the list behind the mates, so its settled value does
        // not hold for the whole list and is dropped.
        if (first > 0)
            settled = 0;
    }
    root.m_pProblem->CheckExpectedSortWhiteMoves(list, n, nullptr);
    return n;
}
