// The answer-count ordering of the root moves and its guard against counts that say little.
#include "candidates/root_answer_counts.h"

#include "analysis/figures/reply_analysis_record.h"
#include "board/analysis_context.h"
#include "board/figures.h"
#include "candidates/reply_analysis_internal.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication_lines.h"

#include <cstdlib>
#include <stdexcept>

// In an item 0xFF leaves the from field or the capture open, and 0 leaves the figure or the
// promotion open. The move's promotion is masked because root moves carry marks in the same byte.
bool IndicationMatchesMove(const TSortIndication& s, const TChessboard& root, const TMove& move, uint8_t check)
{
    if (s.m_cTo != move.m_cTo || (s.m_cFrom != 0xFF && s.m_cFrom != move.m_cFrom))
        return false;
    if (s.m_cCapture != 0xFF && s.m_cCapture != (root.m_cFields[move.m_cTo] ? 1 : 0))
        return false;
    if (s.m_cFigure && s.m_cFigure != root.m_cFields[move.m_cFrom])
        return false;
    return check >= s.m_cCheck && !(s.m_cPromotion && s.m_cPromotion != (move.m_cPromotion & FIGURE_TYPE_MASK));
}

namespace {

// The first item (under move number 1, then 0) that matches the root move, or null.
const TSortIndication* FindMatchingIndication(const TSortIndicationMap& map, const TChessboard& root, const TMove& move,
                                              const TCheckLevels& checkLevels)
{
    // A move whose analysis gave -1 has no entry in the map and counts as giving no check.
    const auto level = checkLevels.find(move);
    const uint8_t check = level == checkLevels.end() ? 0 : level->second;
    for (const int16_t number : {int16_t(1), int16_t(0)}) {
        const auto items = map.find(number);
        if (items == map.end())
            continue;
        for (const TSortIndication& s : items->second) {
            if (!IndicationMatchesMove(s, root, move, check))
                continue;
            return &s;
        }
    }
    return nullptr;
}

uint8_t CheckLevelOfBoard(const TChessboard& after)
{
    return after.m_cBlackKingCheck == -1 ? 0 : after.m_cBlackKingCheck == 64 ? 2 : 1;
}

// The first item under the move number, then (when none matched and the number is not 0) under
// 0, that matches the root move and the board after it.
const TSortIndication* FindIndicationForRootMove(const TSortIndicationMap& map, const TChessboard& root, const TMove& move,
                                                 const TChessboard& after, int16_t depth)
{
    const uint8_t check = CheckLevelOfBoard(after);
    for (const int16_t number : {depth, int16_t(0)}) {
        const auto items = map.find(number);
        if (items != map.end()) {
            for (const TSortIndication& s : items->second) {
                if (!IndicationMatchesMove(s, root, move, check))
                    continue;
                if (s.m_bFollowsLine && !DoesLineMatchSortIndications(map, depth, &after))
                    continue;
                return &s;
            }
        }
        if (depth == 0)
            break;
    }
    return nullptr;
}

// Sums over the up to 24 fields within two steps of the black king, so a figure covering three of
// them counts three times; a king in the corner has just 8 such fields.
int BlackHoldOnKingBox(const TChessboard& root)
{
    uint8_t attackers[64];
    int sum = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = root.m_cBlackKingFile + df, r = root.m_cBlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r))
                sum += root.ListBlackAttackersOfFieldLegal(f, r, attackers);
        }
    return sum;
}

bool IsOnBoardEdge(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }

// Overwrites the entry at position, so the move must come from outside the shifted part of the
// list; a reference into it would change before it is written to the front.
void MoveToFront(TMove* list, int position, const TMove& move)
{
    for (int j = position; j > 0; --j)
        list[j] = list[j - 1];
    list[0] = move;
}

} // namespace

// The adjustments run in a fixed order, since later rules test the n that earlier ones left. The
// list itself keeps its order here and receives only marks.
void CollectRootAnswerCounts(TChessboard& root, int count, TMove* list, TAnswerGroups& groups, TAnswerGroups& quietGroups,
                             TCheckLevels& checkLevels)
{
    TChessProblem& problem = *root.m_pProblem;
    const TAnalysisContext& c = *root.m_pAnalysisContext;
    const bool bPromotionReady = root.CanPromoteFromSeventhRank();
    const int boxDefence = BlackHoldOnKingBox(root);
    const int controlBefore = root.CountWhiteControlAroundBlackKing();
    const uint8_t* counts = root.m_cFigureCounts;
    const int heavy = counts[COUNT_WHITE_QUEENS] + counts[COUNT_WHITE_ROOKS];
    // The number of the move from the root on: with 9 plies at the root and 7 left it is 2.
    const int16_t depth = static_cast<int16_t>((root.m_shPliesAtRoot - root.m_shPliesLeft) / 2 + 1);
    const TSortIndicationMap& indications = problem.Solving().m_mapActiveSortIndications;
    // Indications are used only while the nesting counter is 0 and the move number has not passed
    // the map's last key.
    const bool bIndications = !indications.empty() && c.m_Heuristics.m_cQuickerMateNesting == 0 && indications.rbegin()->first >= depth;
    const bool bQuickFirst = root.m_shPliesLeft < 19 && !bPromotionReady;

    for (int i = 0; i < count; ++i) {
        const TMove move = list[i];
        const uint8_t from = move.m_cFrom, to = move.m_cTo;
        const uint8_t figure = root.m_cFields[from];
        const int v = ReplyFigureValue(figure);
        TReplyAnalysis R;
        InitCandidateReplyRecord(R, &move, 0, 0xFF, 0);
        int n = root.AnalyseReplies<false, true>(R, bQuickFirst, root.m_shPliesLeft >= 17, false);
        if (R.m_bZugzwang)
            problem.AddRootMoveEntry(root, move, R.m_BlockedPawnFields);
        if (n != -1) {
            TChessboard& after = *R.m_pBoardAfter;
            bool bMatched = false;
            if (bIndications) {
                if (const TSortIndication* s = FindIndicationForRootMove(indications, root, move, after, depth)) {
                    bMatched = true;
                    if (!s->m_bNegative) {
                        n = 0;
                        // The pawn replies must go to zero together with n: the weighting below
                        // would otherwise wrap, 2 pawn replies turning (0 - 2) & 0xFF into 254.
                        R.m_cPawnReplies = R.m_cKingReplies = R.m_cKingEdgeReplies = R.m_cRecaptures = 0;
                    }
                }
            }
            checkLevels[move] = static_cast<uint8_t>(R.m_bCheck + R.m_bIndirectCheck);
            // Judged on the raw count, before any weighting; a matched indication, which may have
            // forced n to 0, earns no mark here.
            if (n <= 1 && !R.m_bReplyInTempRegister && !bMatched)
                list[i].m_cPromotion |= ROOT_MARK_FEW_ANSWERS;
            bool bLineCrossing = false;
            // When the distant recaptures are at least as many as the replies and two black lines
            // meet on the field, the replies count as one and the material loss is waived. The
            // weighting is then skipped so that the 1 stands.
            if (n > 1 && n <= R.m_cDistantRecaptures && n != R.m_cPawnReplies && root.IsFieldOnTwoBlackLines(move)) {
                n = 1;
                list[i].m_cPromotion |= ROOT_MARK_LINE_CROSSING;
                R.m_bLosesMaterial = false;
                bLineCrossing = true;
            }
            // With a white queen or rook on the board, a reply other than a pawn's weighs four: 6
            // replies with 2 pawn replies and 1 king edge reply give 4 * 4 - 1 + 2 = 17.
            if (!bLineCrossing && heavy > 0)
                n = 4 * ((n - R.m_cPawnReplies) & 0xFF) - R.m_cKingEdgeReplies + R.m_cPawnReplies;
            // The n > 1 tests here and below keep these one-point bonuses from taking a count
            // under 1.
            if (n > 1 && root.m_cBlackKingRank == 7 && v == 5 && RankOf(to) == 6)
                --n;
            if (n > 1 && boxDefence <= 2 && after.CountWhiteControlAroundBlackKing() > controlBefore)
                --n;
            if (n > 1 && figure == WHITE_KNIGHT && IsOnBoardEdge(to) && R.m_bCheck && !R.m_bIndirectCheck)
                ++n;
            const TStartMaterial& start = problem.Solving().m_cStartMaterial;
            if (start.m_cWhiteFigures >= 7 || (start.m_cWhiteFigures == 6 && heavy >= 3))
                R.m_bLosesMaterial = false;
            if (start.m_cFigures >= 13 && n > 1 && (figure == WHITE_ROOK || figure == WHITE_QUEEN)) {
                int m1 = root.CountWhiteRookMobility(from), m2 = after.CountWhiteRookMobility(to);
                if (figure == WHITE_QUEEN) {
                    m1 += root.CountWhiteBishopMobility(from);
                    m2 += after.CountWhiteBishopMobility(to);
                }
                // Mobility gained lowers the count by a third of the gain, and mobility lost
                // raises it: going from 4 to 11 fields takes 2 off n, which is then held at 2 or
                // more.
                const int d = static_cast<int8_t>(m2 - m1);
                if (d > 2 || d < -2) {
                    n -= d / 3;
                    if (n < 2)
                        n = 2;
                }
            }
        }
        int cost = R.m_bLosesMaterial ? 5 * v : 0;
        if (IsBlackPawnFigure(root.m_cFields[to]) && root.m_cBlackKingRank >= 6 && !R.m_bLosesMaterial) {
            cost = 0;
            // A pawn captured close to the black king takes a quarter off the count, 9 becoming 7;
            // counts under 4 stay as they are.
            if (std::abs(FileOf(to) - root.m_cBlackKingFile) <= 1 && RankOf(to) >= 5)
                n -= n / 4;
        }
        // Dividing by 5 offsets the factor in the cost: a sacrifice with cost 25 and n 6 gets key
        // 6 instead of 31.
        const int key = R.m_bSacrifice ? (cost + n) / 5 : cost + n;
        // The list entry is stored rather than move, as only the entry carries the marks set
        // above.
        groups[key].push_back(list[i]);
        // Changes just the quiet count, the key being fixed already. Truncation makes one
        // promoting reply worth nothing, two worth 1 and three worth 2.
        if (R.m_cPromotingReplies)
            n += (-3 * R.m_cPromotingReplies) / 4;
        if (n != -1 && !R.m_bCheck)
            quietGroups[n].push_back(list[i]);
    }

    if (!problem.HasMoveMapEntries()) {
        const TMove pass{0, 0, 0, 0};
        TReplyAnalysis R;
        InitCandidateReplyRecord(R, &pass, 0, 0xFF, 0);
        root.AnalyseReplies<false, true>(R, bQuickFirst, false, false);
        if (R.m_bZugzwang)
            problem.AddRootMoveEntry(root, pass, R.m_BlockedPawnFields);
    }
}

int GetAnswerCountFromMap(TMove move, const TAnswerGroups& groups)
{
    for (const auto& [key, moves] : groups)
        for (const TMove& m : moves)
            if (AreMovesEqual(m, move))
                return key;
    throw std::runtime_error("Error in GetAnswerCountFromMap!");
}

// Plays the move on the next stack slot, overwriting what that slot held. False also covers a move
// that cannot be made and a position with no slot to try it on.
bool TChessboard::IsCheckingMove(TMove move) const
{
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_pBoards || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* after = CopyToNextSlot();
    return after->MakeWhiteMove(move) && after->m_cBlackKingCheck != -1;
}

// The list is written afresh from its start without reading the old content, so it needs room for
// the moves of all groups placed.
int OrderRootMovesByAnswerCount(const TChessboard& root, const TAnswerGroups& groups, const TCheckLevels& checkLevels,
                                const TSortIndicationMap* sortIndications, bool bZugzwang,
                                const std::set<TMove, MoveIdentityLess>& probeMoves, const std::vector<TMove>& preferred,
                                TMove* list)
{
    int out = 0;
    for (const auto& [key, moves] : groups) {
        if (key == -1)
            continue;
        for (const TMove& m : moves) {
            TMove placed = m;
            // Only the low byte is kept: key 300 is stored as 44.
            placed.m_cValue = static_cast<uint8_t>(key & 0xFF);
            if (key <= 1)
                placed.m_cPromotion |= ROOT_MARK_FEW_ANSWERS;
            list[out] = placed;
            bool bFront = (m.m_cPromotion & ROOT_MARK_LINE_CROSSING) || (bZugzwang && probeMoves.count(m));
            for (const TMove& p : preferred)
                bFront = bFront || AreMovesEqual(p, m);
            // Groups come in ascending order, so a front move of a higher key goes ahead of one
            // placed from a lower key.
            if (bFront)
                MoveToFront(list, out, m);
            ++out;
        }
        if (!sortIndications || out == 0)
            continue;
        for (int k = 0; k < out; ++k) {
            const TMove m = list[k];
            const TSortIndication* s = FindMatchingIndication(*sortIndications, root, m, checkLevels);
            if (!s)
                continue;
            if (s->m_bNegative) {
                for (int j = k; j < out - 1; ++j)
                    list[j] = list[j + 1];
                list[out - 1] = m;
            } else {
                // Each match passes those already in front: in A B C with B and C matching, the
                // list becomes B A C, then C B A.
                MoveToFront(list, k, m);
            }
        }
    }
    return out;
}

bool AreAnswerCountsTooUniform(TChessboard& root, const TMove* list, int count)
{
    const uint8_t* n = root.m_cFigureCounts;
    const int officers = n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] +
                         n[COUNT_WHITE_BISHOPS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_BLACK_KNIGHTS];
    if (root.m_shPliesLeft < 13 || count <= 15 || officers > 3)
        return false;
    int longest = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        run = list[i].m_cValue == list[i - 1].m_cValue ? run + 1 : 1;
        if (run > longest)
            longest = run;
    }
    // For 16 moves 7 * 16 / 10 is 11, so a run of 12 is needed. The check test comes last because
    // it plays a move on the stack.
    return longest > (7 * count) / 10 && !root.IsCheckingMove(list[0]);
}
