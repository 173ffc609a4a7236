// The entry of the candidate evaluation: its phases in order, the choice between the two scoring
// paths and the exits.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/node_features.h"
#include "candidates/reply_path_features.h"
#include "candidates/reply_scoring.h"
#include "candidates/second_scoring.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Raised for the call, lowered on every way out.
class TEvaluationNesting {
public:
    // Without a context nothing is counted, here or in the destructor, so a board that has none
    // can still be evaluated.
    explicit TEvaluationNesting(TAnalysisContext* context) : m_pContext(context)
    {
        if (m_pContext)
            ++m_pContext->m_Evaluation.m_cEvaluationNesting;
    }
    ~TEvaluationNesting()
    {
        if (m_pContext)
            --m_pContext->m_Evaluation.m_cEvaluationNesting;
    }
    // A copy would lower the counter a second time for one raise, so the object cannot be copied
    // or assigned.
    TEvaluationNesting(const TEvaluationNesting&) = delete;
    TEvaluationNesting& operator=(const TEvaluationNesting&) = delete;

private:
    TAnalysisContext* m_pContext;
};

enum class EScoringPath { ReplyAnalysis, Second };

// The node measures the path rules read, each taken when a rule first asks for it.
class TPathMeasures {
public:
    // Holds the board by reference and caches counts of the position. The figures must therefore
    // stay where they are while the object lives; node flags may change.
    explicit TPathMeasures(TChessboard& board) : m_Board(board) {}

    // The black king's flights counted with the king lifted.
    int Flights()
    {
        if (m_nFlights < 0)
            m_nFlights = m_Board.CountBlackKingFlightFieldsFrom(m_Board.m_cBlackKingFile, m_Board.m_cBlackKingRank);
        return m_nFlights;
    }
    // Black figures on the fields next to the black king.
    int BlackNeighbours()
    {
        // -1 means not yet counted. The sum starts from 0, since adding to the -1 would come out
        // one short.
        if (m_nNeighbours < 0) {
            m_nNeighbours = 0;
            const int king = m_Board.BlackKingField();
            for (int s = 0; s < 64; ++s)
                if (s != king && KingDistance(s, king) == 1 && (m_Board.m_cFields[s] & FIGURE_BLACK))
                    ++m_nNeighbours;
        }
        return m_nNeighbours;
    }
    int WhitePawnsInKingBox()
    {
        if (m_nBoxPawns < 0)
            m_nBoxPawns = m_Board.CountWhitePawnsInBlackKingBox();
        return m_nBoxPawns;
    }
    int EdgeDistance() const { return (m_Board.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }
    int KingsDistance() const { return KingDistance(m_Board.WhiteKingField(), m_Board.BlackKingField()); }

private:
    TChessboard& m_Board;
    // No count can be negative, so -1 marks a measure not yet taken and a true 0 is still
    // remembered.
    int m_nFlights = -1;
    int m_nNeighbours = -1;
    int m_nBoxPawns = -1;
};

uint8_t WhiteQueenField(const TChessboard& board)
{
    // With valid figure lists the stored field is handed on as it is. Otherwise the board is
    // searched and the queen on the lowest field number wins. 255 means no queen, so callers test
    // for a value below 64.
    if (board.m_bWhiteFigureListsValid)
        return board.m_cWhiteQueen;
    for (uint8_t s = 0; s < 64; ++s)
        if (board.m_cFields[s] == WHITE_QUEEN)
            return s;
    return 255;
}

// The rules in order; the first that decides gives the path.
EScoringPath ApplyPathRules(TChessboard& board, TCandidateNodeFeatures& features, uint8_t bLightEvaluation, TPathMeasures& m)
{
    constexpr EScoringPath Second = EScoringPath::Second, Reply = EScoringPath::ReplyAnalysis;
    const uint8_t* n = board.m_cFigureCounts;
    const int wq = n[COUNT_WHITE_QUEENS], wr = n[COUNT_WHITE_ROOKS], wb = n[COUNT_WHITE_BISHOPS], wn = n[COUNT_WHITE_KNIGHTS];
    const int bq = n[COUNT_BLACK_QUEENS], br = n[COUNT_BLACK_ROOKS], bb = n[COUNT_BLACK_BISHOPS], bn = n[COUNT_BLACK_KNIGHTS];
    const uint16_t flags = board.m_shNodeFlags;
    // Taken from the flags as they stand at this call. When the caller clears the figure-list flag
    // and asks again, the first rule below no longer applies.
    const bool bNoPromotionWatch = (flags & NODE_FLAG_MATERIAL_JUDGED) && (flags & NODE_FLAG_FIGURE_LIST_RULE);
    const int E = m.EdgeDistance();

    if (bNoPromotionWatch && features.m_cSafeWhiteQueens == 0)
        return Second;
    if (features.m_cWhiteOfficers == 0)
        return Second;
    if (board.m_nSpecialHeuristics & SH_KEYWHITEFIGURE)
        return Second;
    if (flags & NODE_FLAG_BLACK_NEAR_KING)
        return Second;
    if (board.m_shState & STATE_SINGLE_QUEEN_REPLACED)
        return Second;
    // The cheap counts stand before Flights(), so the flight count is made only when everything
    // else already fits.
    if ((flags & NODE_FLAG_SMALL_WHITE_MATERIAL) && wq == 0 && E != 0 && wr + wb + wn <= 1 && m.Flights() >= 2)
        return Second;
    if ((flags & NODE_FLAG_MATERIAL_JUDGED) && wr + wq == 0) {
        if (bq + br + bb + bn == 0 && !board.HasEdgeHeuristic(true))
            return Second;
        if (E != 0 && m.Flights() >= 3)
            return Second;
    }
    if (features.m_cLoneQueenMode > 0)
        return Second;
    if (features.m_cPawnRaceClass != 0 || features.m_bCaptureIntoRace)
        return Second;
    if (bLightEvaluation && wq + wr < 2)
        return Second;
    // Stored in the features as well as tested, because the bishop and queen rules of the second
    // scoring read it. A rule that decides earlier leaves the field untouched.
    features.m_cLockedPosition = board.IsBlackKingInLockedPosition() ? 1 : 0;
    if (features.m_cLockedPosition)
        return Second;
    if (wq + wr >= 2)
        return Reply;
    // Neither queen nor rook: two minor officers call for the reply analysis. With a single one
    // the flights decide, so 3 give the second path and 2 the reply analysis.
    if (wq + wr == 0) {
        if (wb + wn >= 2)
            return Reply;
        return m.Flights() >= 3 ? Second : Reply;
    }
    if (wb + wn >= 2)
        return Reply;

    // From here on White has exactly one heavy figure and at most one bishop or knight; all other
    // material has returned above.
    const int D = m.KingsDistance();
    if (wr == 1) {
        if (m.WhitePawnsInKingBox() >= 2)
            return Reply;
        // King off the edge: 5 flights give the second path at once and fewer than 2 the reply
        // analysis. Between them a crowded king or near kings decide. With 3 flights and 2 black
        // neighbours, kings 4 apart give Second, kings 3 apart Reply.
        if (E != 0) {
            const int F = m.Flights();
            if (F >= 5)
                return Second;
            if (F < 2 || m.BlackNeighbours() > std::max(2, F) || D <= 3)
                return Reply;
            return Second;
        }
        if (D <= 4 || m.WhitePawnsInKingBox() != 0 || m.BlackNeighbours() >= 2)
            return Reply;
        return Second;
    }

    // The heavy figure is a queen.
    if (E != 0) {
        // A queen with the kings far apart, hardly any black officers and nobody beside the black
        // king goes to the second path. On the edge the terms are stricter: kings more than 4
        // apart, no white bishop and exactly one black minor officer.
        if (D > 3 && bb + bn <= 1 && br + bq == 0 && m.WhitePawnsInKingBox() == 0 && m.BlackNeighbours() == 0)
            return Second;
    } else if (wb == 0 && wn <= 1 && bb + bn == 1 && br + bq == 0 && D > 4 && m.WhitePawnsInKingBox() == 0 &&
               m.BlackNeighbours() == 0) {
        return Second;
    }
    // What passes this line is queen and bishop without a knight, against a Black without rook or
    // queen.
    if (wb != 1 || (E == 0 && D < 4) || br + bq != 0)
        return Reply;
    const uint8_t blackKing = static_cast<uint8_t>(board.BlackKingField());
    const uint8_t bishop = board.GetWhiteBishopField();
    // The range test comes first because the field is used as a board index in the calls after it.
    if (bishop < 64 && !board.IsWhiteBishopTrapped(bishop) && IsFieldWithinBox3OrNext(board.m_cFields, bishop, blackKing) &&
        board.CanWhiteBishopApproachBlackKing(bishop))
        return Reply;
    const uint8_t queen = WhiteQueenField(board);
    // A queen two fields from a king without black neighbours lowers the limit to 1. A single
    // flight then gives Second, where the usual limit of 2 would give Reply.
    const int limit = queen < 64 && KingDistance(queen, blackKing) == 2 && m.BlackNeighbours() == 0 ? 1 : 2;
    return m.Flights() < limit ? Reply : Second;
}

// Black has just promoted to a rook or queen on a field White does not guard, while White has
// neither: the figure-list mark of the node no longer holds.
bool IsUnguardedBlackPromotion(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    const uint8_t to = board.m_LastMove.m_cTo;
    // The rook bit is set in a queen as well, so one test covers both promotions. The range test
    // must precede the attack query, which needs a real file and rank.
    return board.m_pPrevious && (board.m_LastMove.m_cPromotion & FIGURE_ROOK) &&
           (board.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && (board.m_shNodeFlags & NODE_FLAG_FIGURE_LIST_RULE) &&
           n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] == 0 && to < 64 && !board.IsFieldAttackedByWhite(FileOf(to), RankOf(to));
}

EScoringPath ChooseScoringPath(TChessboard& board, TCandidateNodeFeatures& features, uint8_t bLightEvaluation)
{
    const uint8_t* n = board.m_cFigureCounts;
    // In a forced-mate search each node below the root takes the reply analysis. At the root it
    // needs three white officers, otherwise the ordinary rules decide.
    if ((board.m_nSpecialHeuristics & SH_FINDFORCEDMATE) &&
        (board.m_shPliesLeft != board.m_shPliesAtRoot ||
         n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] >= 3))
        return EScoringPath::ReplyAnalysis;
    // Made outside the loop, so that a second round reuses the counts; only a node flag changes
    // between the rounds.
    TPathMeasures measures(board);
    for (;;) {
        if (ApplyPathRules(board, features, bLightEvaluation, measures) == EScoringPath::ReplyAnalysis)
            return EScoringPath::ReplyAnalysis;
        if (!IsUnguardedBlackPromotion(board))
            return EScoringPath::Second;
        // The loop runs at most twice: the promotion test needs this flag, so once it is cleared
        // the next Second is final. The flag stays cleared on the board for whatever reads it
        // later.
        board.m_shNodeFlags &= ~NODE_FLAG_FIGURE_LIST_RULE;
    }
}

// The reply-analysis path: its node features, the loop over the candidates and the ordering.
int ScoreAndOrderByReplies(TChessboard& board, int nMoves, TMove* pMoves, uint8_t* pMarked, TCandidateNodeFeatures& features,
                           const TTablebaseValues& tablebase)
{
    // Clamped before narrowing, because 256 would otherwise wrap to 0 and a negative count to a
    // large one.
    const uint8_t count = static_cast<uint8_t>(std::clamp(nMoves, 0, 255));
    TReplyPathFeatures path{};
    ComputeReplyPathFeatures(&board, count, pMoves, path);

    // The node only points to the path features, the node features and the tablebase values, so
    // all three must outlive both calls at the end.
    TReplyScoringNode node{};
    node.m_pBoard = &board;
    node.m_pMoves = pMoves;
    node.m_cCount = count;
    node.m_pFeatures = &features;
    node.m_pPathFeatures = &path;
    node.m_pTablebase = &tablebase;
    node.m_bAtRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
    // Cheap classes first, unless the line is long or a pawn is about to promote.
    node.m_bReplyProbe = board.m_shPliesLeft < 42 && path.m_cPromotionCandidate == NO_FIELD;
    node.m_cWhitePinCount = path.m_WhitePins.m_cCount;
    node.m_bWhitePin = node.m_cWhitePinCount > 0;
    node.m_bJudgeCheckingReplies = board.m_cWhiteKingCheck >= 0 && !path.m_bCaptureInCheck;
    node.m_bRecordWhiteAnswers = (board.m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    node.m_pMarked = pMarked;
    node.m_Corner.m_bCornerMode = path.m_bRookPairCorner;
    node.m_Corner.m_cCornerRank = path.m_cCornerRank;
    node.m_Corner.m_cCornerFile = path.m_cCornerFile;
    node.m_Corner.m_cCornerValue = path.m_cCornerValue;

    ScoreCandidatesByReplies(node);
    return OrderRepliedCandidates(node);
}

} // namespace

int SkipWorstWhiteMoves(const TChessboard& board, int nMoves)
{
    if (!(board.m_nSpecialHeuristics & SH_SKIPWORSTWHITEMOVES) || nMoves < 25)
        return nMoves;
    // Whole-number division rounds down: 40 moves leave 32, 33 leave 26, and 25 to 32 all leave
    // 25.
    return std::max(25, 4 * nMoves / 5);
}

int EvaluateCandidateMoves(TChessboard* board, int nMoves, TMove* pMoves, uint8_t* pMarked, uint8_t bLightEvaluation,
                           bool* pBlockedFiguresApplied)
{
    // Lives to the end of the function, so the early return after the tables lowers the counter
    // too.
    TEvaluationNesting nesting(board->m_pAnalysisContext);
    *pMarked = 0;

    // Comes before the features and the path choice because it may add a heuristic bit to the
    // board, and the path rules read those bits.
    GuardPromotedQueen(*board);
    TTablebaseValues tablebase;
    // On true the whole list counts and *pMarked stays 0. On false the value bytes are filled only
    // if m_bValid is set, so the scoring paths must look at that first.
    if (ProbeEndgameTables(*board, nMoves, pMoves, tablebase))
        return nMoves;
    // May set a node flag, so it has to run before the path rules read the flags.
    WatchPromotionAfterCapture(*board);
    TCandidateNodeFeatures features;
    ComputeCandidateNodeFeatures(board, features, pBlockedFiguresApplied);

    if (ChooseScoringPath(*board, features, bLightEvaluation) == EScoringPath::ReplyAnalysis)
        return ScoreAndOrderByReplies(*board, nMoves, pMoves, pMarked, features, tablebase);
    // This path is not given pMarked, so the count of marked moves stays 0 here.
    return RunSecondScoringPath(*board, nMoves, pMoves, features, tablebase);
}
