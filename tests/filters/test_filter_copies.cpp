// The copies of the reply filter: the reduced form near and far from the leaves and with lists of
// one, the moves-log lines of the logging copies (one at each exit that logs, none otherwise),
// the node's words after every return, and the repetition table's entries.
#include "board/special_heuristic_bits.h"
#include "filter_test_util.h"
#include "filters/filter_call.h"
#include "filters/filter_defences.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

using TFilter = int (*)(TChessboard*, int, TMove*);

// Ra2-a1 mates White; without the pawn on h2 the king escapes to h2.
constexpr const char* BACK_RANK_MATE = "Kh1 Pg2 Ph2 Bb7 kh8 ra2";
constexpr const char* BACK_RANK_ESCAPE = "Kh1 Pg2 Bb7 kh8 ra2";
// Black's lone knight hangs; far from the leaves the replies that save it come first.
constexpr const char* HANGING_KNIGHT = "Ke1 Rd1 Pa2 Pg6 kh8 nd5";
constexpr const char* KNIGHT_MOVES = "h8g8 d5b4 d5b6 d5c3 d5c7 d5e3 d5e7 d5f4 d5f6 h8g7";

int FilterAll(TChessboard* node, TFilter filter)
{
    std::vector<TMove> list = BlackPseudoReplies(*node);
    return filter(node, static_cast<int>(list.size()), list.data());
}

} // namespace

// The reduced form runs every call as if near the leaves: at 40 plies its set-up computes none of
// the costly values, the hanging knight is not scored and a check White cannot meet does not
// settle the node (the full filter does both).
TEST(FilterDefencesBasic, FortyPliesSkipEveryModeGatedTest)
{
    TFilterLine pawnLine("Kh1 Rd4 kh8 pa2 nd5", 40);
    TFilterDefencesFrame frame;
    SetUpFilterDefences(*pawnLine.m_pRoot, frame, true);
    StartFilterDefencesPass(*pawnLine.m_pRoot, frame);
    EXPECT_TRUE(frame.m_bShallow);
    EXPECT_TRUE(frame.m_bReduced);
    EXPECT_EQ(frame.m_cEnPriseCount, 0);
    EXPECT_EQ(frame.m_cPromotionCandidate, NO_FIELD);
    EXPECT_EQ(frame.m_cLoneBlackPieceState, 0);
    EXPECT_EQ(frame.m_BlackPawns.m_cCount + frame.m_BlackPawnsSecond.m_cCount, 0);
    EXPECT_EQ(frame.m_cBlackKingFlights, 0);
    EXPECT_EQ(frame.m_cLoneWhiteWinningMoveCount, 0);
    // The full filter at 40 plies finds the candidate a2-a1.
    SetUpFilterDefences(*pawnLine.m_pRoot, frame, false);
    EXPECT_EQ(frame.m_cPromotionCandidate, Field("a2"));

    // At 40 plies each reduced copy scores the replies as its full copy does at 7 plies, where
    // both modes hold by the plies left.
    const std::pair<TFilter, TFilter> copies[] = {
        {FilterDefencesBasic<true, false>, FilterDefences<true, false, false>},
        {FilterDefencesBasic<true, true>, FilterDefences<true, true, false>},
        {FilterDefencesBasic<false, false>, FilterDefences<false, false, false>},
    };
    for (const auto& [basic, full] : copies) {
        TFilterLine line(HANGING_KNIGHT, 40);
        std::vector<TMove> list = MovesOf(KNIGHT_MOVES);
        ASSERT_EQ(basic(line.m_pRoot.get(), static_cast<int>(list.size()), list.data()), 10);
        TFilterLine nearLine(HANGING_KNIGHT, 7);
        std::vector<TMove> nearList = MovesOf(KNIGHT_MOVES);
        ASSERT_EQ(full(nearLine.m_pRoot.get(), static_cast<int>(nearList.size()), nearList.data()), 10);
        std::map<std::pair<uint8_t, uint8_t>, uint8_t> nearValues;
        for (const TMove& m : nearList)
            nearValues[{m.m_cFrom, m.m_cTo}] = m.m_cValue;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(list[i].m_cValue, (nearValues[{list[i].m_cFrom, list[i].m_cTo}])) << i;

        TFilterLine mate(BACK_RANK_MATE, 40);
        mate.m_pRoot->m_cPass = 2;
        EXPECT_GT(FilterAll(mate.m_pRoot.get(), basic), 0);
    }
    TFilterLine line(HANGING_KNIGHT, 20);
    std::vector<TMove> list = MovesOf(KNIGHT_MOVES);
    const int kept = FilterDefences<true, false, false>(line.m_pRoot.get(), static_cast<int>(list.size()), list.data());
    ASSERT_EQ(kept, 10);
    // The full filter scores the saving knight moves: 4 x -2 for the hanging piece, -2 for the escape.
    for (int i = 0; i < kept; ++i)
        if (list[i].m_cFrom == Field("d5")) {
            EXPECT_EQ(static_cast<int8_t>(list[i].m_cValue), -10) << i;
        }
    TFilterLine mate(BACK_RANK_MATE, 40);
    mate.m_pRoot->m_cPass = 2;
    EXPECT_EQ(FilterAll(mate.m_pRoot.get(), FilterDefences<true, false, false>), -2);
}

// Lists of none and of one: 0 for nothing or a dropped reply, 1 for a kept one and for one that
// refutes White's move by itself, in every member of the reduced form.
TEST(FilterDefencesBasic, ListsOfNoneAndOne)
{
    struct TCase {
        const char* m_sReply;
        int m_nResult;
        uint8_t m_cValue; // of entry 0 afterwards; 0xEE: not looked at
    };
    const TCase cases[] = {
        {"", 0, 0xEE},
        {"b1b2", 0, MOVE_DROPPED}, // next to the white rook's guard
        {"b1c1", 1, 0},
        {"b1a2", 1, 0xEE}, // the king takes the rook: White cannot mate
    };
    for (TFilter basic : {FilterDefencesBasic<true, false>, FilterDefencesBasic<true, true>, FilterDefencesBasic<false, false>}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.m_sReply);
            TFilterLine line("Kh1 Ra2 kb1", 20);
            std::vector<TMove> list = MovesOf(c.m_sReply);
            EXPECT_EQ(basic(line.m_pRoot.get(), static_cast<int>(list.size()), list.empty() ? nullptr : list.data()), c.m_nResult);
            if (list.empty())
                continue;
            EXPECT_TRUE(AreMovesEqual(list[0], MoveOf(c.m_sReply)));
            if (c.m_cValue != 0xEE) {
                EXPECT_EQ(list[0].m_cValue, c.m_cValue);
            }
        }
    }
}

namespace {

// A moves log of its own for one filter call: the move lines it wrote (the lines that start
// with a tab; the file's separator line does not).
struct TLoggedCall {
    TFilterLine& m_Line;
    const uint32_t m_nNumber = LogProblemNumber(62);
    const std::string m_sName = MovesLogName(m_nNumber);

    explicit TLoggedCall(TFilterLine& line) : m_Line(line)
    {
        line.m_Problem.m_nNumber = m_nNumber;
        line.Context().m_Pass.m_pOwnerBoard = line.m_pRoot.get();
        line.Context().m_Control.m_bMovesLogEnabled = 1;
        std::remove(m_sName.c_str());
    }
    ~TLoggedCall() { std::remove(m_sName.c_str()); }

    int Run(TFilter filter, std::vector<TMove> list, int* pLines)
    {
        const int result = filter(m_Line.m_pLast, static_cast<int>(list.size()), list.data());
        TAnalysisContext& context = m_Line.Context();
        if (context.m_Pass.m_pMovesLog)
            std::fclose(context.m_Pass.m_pMovesLog);
        context.m_Pass.m_pMovesLog = nullptr;
        std::ifstream in(m_sName);
        *pLines = 0;
        for (std::string text; std::getline(in, text);)
            *pLines += !text.empty() && text[0] == '\t';
        std::remove(m_sName.c_str());
        return result;
    }
};

} // namespace

// Exactly one moves-log line where a logging copy settles the node after a reply that the log
// names (a check White cannot meet, a cut of the doubt test), none at the other exits (a
// refutation, a repetition, the ordinary end). After every return the node's heuristic words and
// the in-filter mark are those of the entry.
TEST(FilterDefences, LoggingCopiesWriteOneLineAtEachLoggedExit)
{
    const TFilter full = FilterDefences<true, true, false>;
    const TFilter forced = FilterDefences<false, true, false>;
    const TFilter basic = FilterDefencesBasic<true, true>;
    constexpr uint32_t EDGE = SH_KEEPKINGONTHEEDGE;
    constexpr uint32_t FORCED_EDGE = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    constexpr uint32_t FORCED_SURROUNDED = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
    struct TCase {
        const char* m_sName;
        TFilter m_pFilter;
        const char* m_sPieces;
        uint16_t m_shPlies;
        const char* m_sLine; // played before the call
        uint8_t m_cPass;
        uint32_t m_nHeuristics;
        int m_nResult; // 1: a positive count
        int m_nLines;
    };
    const TCase cases[] = {
        {"unmet check", full, BACK_RANK_MATE, 20, "", 2, FORCED_EDGE, -2, 1},
        {"unmet check", forced, BACK_RANK_MATE, 20, "", 2, FORCED_EDGE, -2, 1},
        {"unmet check, reduced form", basic, BACK_RANK_MATE, 20, "", 2, FORCED_EDGE, 1, 0},
        {"doubt test", basic, BACK_RANK_MATE, 20, "", 1, EDGE, -1, 1},
        {"surrounded-king test", forced, "Ka1 Rh2 kd5 pa7", 20, "", 1, FORCED_SURROUNDED, -1, 1},
        {"met check", full, BACK_RANK_ESCAPE, 20, "", 2, FORCED_EDGE, 1, 0},
        {"met check", forced, BACK_RANK_ESCAPE, 20, "", 2, FORCED_EDGE, 1, 0},
        {"met check", basic, BACK_RANK_ESCAPE, 20, "", 2, FORCED_EDGE, 1, 0},
        {"refutation", full, "Kh1 Ra2 kb1", 20, "", 2, FORCED_EDGE, 1, 0},
        {"refutation", forced, "Kh1 Ra2 kb1", 20, "", 2, FORCED_EDGE, 1, 0},
        {"refutation", basic, "Kh1 Ra2 kb1", 20, "", 2, FORCED_EDGE, 1, 0},
        {"repetition", full, "Kg1 Nb1 Ra1 kh8 pa7", 21, "b1c3 h8g8 c3b1", 2, FORCED_EDGE, -3, 0},
        {"repetition", forced, "Kg1 Nb1 Ra1 kh8 pa7", 21, "b1c3 h8g8 c3b1", 2, FORCED_EDGE, -3, 0},
        {"repetition", basic, "Kg1 Nb1 Ra1 kh8 pa7", 21, "b1c3 h8g8 c3b1", 2, FORCED_EDGE, -3, 0},
    };
    for (const TCase& c : cases) {
        const char* copy = c.m_pFilter == full ? "full" : c.m_pFilter == forced ? "0/-1" : "basic";
        SCOPED_TRACE(std::string(c.m_sName) + ", " + copy);
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        ASSERT_TRUE(line.Play(c.m_sLine));
        TChessboard& node = *line.m_pLast;
        node.m_cPass = c.m_cPass;
        node.m_nSpecialHeuristics = c.m_nHeuristics;
        node.m_nHeuristicParams = 0x1234;
        line.Context().m_Heuristics.m_cFFMWithOtherHeuristics = -1;
        line.Context().m_Evaluation.m_bInFilterDefences = 1;
        TLoggedCall call(line);
        int lines = -1;
        const int result = call.Run(c.m_pFilter, BlackPseudoReplies(node), &lines);
        if (c.m_nResult == 1)
            EXPECT_GT(result, 0);
        else
            EXPECT_EQ(result, c.m_nResult);
        EXPECT_EQ(lines, c.m_nLines);
        EXPECT_EQ(node.m_nSpecialHeuristics, c.m_nHeuristics);
        EXPECT_EQ(node.m_nHeuristicParams, 0x1234u);
        EXPECT_EQ(line.Context().m_Evaluation.m_bInFilterDefences, 1);
    }
}

namespace {

// What the moves log of the level copy held each time the copy reported an answer: its move
// lines, counted in the file as it stands then (the stream's buffer flushed first).
const TAnalysisContext* g_pReportContext = nullptr;
std::string g_sReportLog;
std::vector<int> g_vLinesAtReport;

void CountLinesAtReport(TMove, const char*, uint32_t, const std::wstring*)
{
    if (std::FILE* log = g_pReportContext->m_Pass.m_pMovesLog)
        std::fflush(log);
    std::ifstream in(g_sReportLog);
    int lines = 0;
    for (std::string text; std::getline(in, text);)
        lines += !text.empty() && text[0] == '\t';
    g_vLinesAtReport.push_back(lines);
}

} // namespace

// The level copy with the moves log records a reply and then writes its line: each report finds
// the lines of the earlier reports in the log, not its own; after the call every report has its
// line. Ra2-a1 mates White, so two tests of the checking reply report it (no parry, no safe move).
TEST(FilterDefences, LevelCopyRecordsAReplyBeforeItsLogLine)
{
    TFilterLine line(BACK_RANK_MATE, 20);
    TChessboard& node = *line.m_pLast;
    node.m_cPass = 2; // judged without special heuristics: the replies are recorded
    node.m_nSpecialHeuristics = 0;
    line.m_Problem.m_pfnAnswerFound = CountLinesAtReport;
    TLoggedCall call(line);
    g_pReportContext = &line.Context();
    g_sReportLog = call.m_sName;
    g_vLinesAtReport.clear();

    int lines = -1;
    const int result = call.Run(FilterDefences<true, true, true>, BlackPseudoReplies(node), &lines);
    EXPECT_GT(result, 0); // the mating reply is kept, not settled on
    ASSERT_GE(g_vLinesAtReport.size(), 2u);
    for (size_t i = 0; i < g_vLinesAtReport.size(); ++i)
        EXPECT_EQ(g_vLinesAtReport[i], static_cast<int>(i)) << "report " << i;
    EXPECT_EQ(lines, static_cast<int>(g_vLinesAtReport.size()));
    EXPECT_TRUE(std::any_of(line.m_Problem.m_vAnswer.begin(), line.m_Problem.m_vAnswer.end(),
                            [](const TMove& m) { return AreMovesEqual(m, MoveOf("a2a1")); }));
}

// The surrounded-king test of the VerifyHeuristics -1 copies finds the line doubtful: the logging
// copy names that heuristic as the reason its doubtful line will show, the plain copy leaves the
// reason as it was.
TEST(FilterDefences, TheLoggingSurroundedKingTestNamesItsHeuristic)
{
    constexpr int32_t UNTOUCHED = 12345;
    for (const bool bLog : {true, false}) {
        SCOPED_TRACE(bLog ? "logging copy" : "plain copy");
        TFilterLine line("Ka1 Rh2 kd5 pa7", 20);
        TChessboard& node = *line.m_pLast;
        node.m_cPass = 1;
        node.m_nSpecialHeuristics = SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED;
        line.Context().m_Heuristics.m_cFFMWithOtherHeuristics = -1;
        line.Context().m_Control.m_nDoubtfulReason = UNTOUCHED;
        int result = 0;
        if (bLog) {
            TLoggedCall call(line);
            int lines = -1;
            result = call.Run(FilterDefences<false, true, false>, BlackPseudoReplies(node), &lines);
        } else {
            result = FilterAll(&node, FilterDefences<false, false, false>);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(line.Context().m_Control.m_nDoubtfulReason, bLog ? static_cast<int32_t>(SH_ASSERTBLACKKINGSURROUNDED) : UNTOUCHED);
    }
}

// The surrounded-king test of the forced-mate copies in pass 1 under "Partially" (any negative
// value): it runs under the node's full set, and only on a node that carried SH_FINDFORCEDMATE and
// was narrowed; without that heuristic the line is not doubted here. The set and key the node had
// are there again after the call.
TEST(FilterDefences, TheSurroundedKingTestRunsOnlyOnNarrowedNodes)
{
    const struct {
        uint32_t m_nHeuristics;
        int8_t m_cOther;
        bool m_bDoubtful;
    } cases[] = {
        {SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED, -1, true},
        {SH_ASSERTBLACKKINGSURROUNDED, -1, false}, // not narrowed: no test
        {SH_FINDFORCEDMATE | SH_ASSERTBLACKKINGSURROUNDED, -2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_nHeuristics << std::dec << " other " << int(c.m_cOther));
        TFilterLine line("Ka1 Rh2 kd5 pa7", 20);
        TChessboard& node = *line.m_pLast;
        node.m_cPass = 1;
        node.m_nSpecialHeuristics = c.m_nHeuristics;
        node.m_nHeuristicParams = 0x1234;
        line.Context().m_Heuristics.m_cFFMWithOtherHeuristics = c.m_cOther;
        const int result = FilterAll(&node, FilterDefences<false, false, false>);
        if (c.m_bDoubtful)
            EXPECT_EQ(result, -1);
        else
            EXPECT_GT(result, 0);
        EXPECT_EQ(node.m_nSpecialHeuristics, c.m_nHeuristics);
        EXPECT_EQ(node.m_nHeuristicParams, 0x1234u);
    }
}

// The forced-mate copies narrow a node with SH_FINDFORCEDMATE to that heuristic alone, with the
// key the key routine gives for it (the root quick-probe's mark included: its results live in a
// register of their own), and give the node its set and key back at the exit, even when a step
// inside took the heuristic away. The VerifyHeuristics-1 copies leave the node alone.
TEST(FilterDefences, TheForcedMateBracketNarrowsToTheRoutinesKeyAndRestoresAtEveryExit)
{
    constexpr uint32_t FULL = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    for (const uint8_t mark : {0, 1}) {
        for (const bool bCleared : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mark " << int(mark) << (bCleared ? ", bit cleared inside" : ""));
            TFilterLine line("Ka1 Rh2 kd5 pa7", 20);
            TChessboard& node = *line.m_pLast;
            TAnalysisContext& context = line.Context();
            context.m_Control.m_bEvaluationKeyMark = mark;
            context.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
            node.m_nSpecialHeuristics = SH_FINDFORCEDMATE;
            const uint32_t expected = node.ComputeHeuristicParams();
            context.m_Control.m_bEvaluationKeyMark = 0;
            if (mark) {
                EXPECT_NE(expected, node.ComputeHeuristicParams());
            }
            context.m_Control.m_bEvaluationKeyMark = mark;
            node.m_nSpecialHeuristics = FULL;
            node.m_nHeuristicParams = 0x1234;
            {
                const TFilterCall<false> call(node, context);
                EXPECT_TRUE(call.IsNarrowed());
                EXPECT_EQ(node.m_nSpecialHeuristics, SH_FINDFORCEDMATE);
                EXPECT_EQ(node.m_nHeuristicParams, expected);
                if (bCleared) {
                    node.m_nSpecialHeuristics = 0;
                    node.m_nHeuristicParams = 7;
                }
            }
            EXPECT_EQ(node.m_nSpecialHeuristics, FULL);
            EXPECT_EQ(node.m_nHeuristicParams, 0x1234u);
            {
                const TFilterCall<true> call(node, context);
                EXPECT_FALSE(call.IsNarrowed());
                EXPECT_EQ(node.m_nSpecialHeuristics, FULL);
                EXPECT_EQ(node.m_nHeuristicParams, 0x1234u);
            }
        }
    }
}

// The repetition table: entries are raised, never lowered, a carry takes the child's entry one
// level up only when it is higher, and plies outside the table touch nothing (a node with no
// plies left has no child entry).
TEST(FilterDefences, RepetitionPliesAreRaisedInsideTheTable)
{
    std::vector<uint16_t> table(POSITION_STACK_SLOTS + 2, 0);
    uint16_t* entries = table.data() + 1; // guard entries on both sides
    RaiseRepetitionPly(entries, 17, 21);
    EXPECT_EQ(entries[17], 21);
    RaiseRepetitionPly(entries, 17, 19);
    EXPECT_EQ(entries[17], 21);
    CarryRepetitionPly(entries, 18);
    EXPECT_EQ(entries[18], 21);
    // A carry hands on the ply below as it is, also over a higher entry.
    entries[18] = 30;
    CarryRepetitionPly(entries, 18);
    EXPECT_EQ(entries[18], 21);
    // The White node above (19) gathers its own children's plies there: a carry leaves it.
    entries[19] = 25;
    CarryRepetitionPly(entries, 18);
    EXPECT_EQ(entries[19], 25);
    entries[19] = 0;
    RaiseRepetitionPly(entries, -1, 50);
    RaiseRepetitionPly(entries, POSITION_STACK_SLOTS, 50);
    CarryRepetitionPly(entries, 0);
    CarryRepetitionPly(entries, POSITION_STACK_SLOTS);
    EXPECT_EQ(table.front(), 0);
    EXPECT_EQ(table.back(), 0);
    EXPECT_EQ(entries[0], 0);
    RaiseRepetitionPly(entries, POSITION_STACK_SLOTS - 1, 7);
    EXPECT_EQ(entries[POSITION_STACK_SLOTS - 1], 7);
}

// The look-ahead probes after a reply. The safe-move count keeps a figure next to the black king
// when White covers it (g7 here), which the count of safe fields does not; the mate-threat test
// knows checks that mate, with at least 2 plies left.
TEST(LookAheadProbes, SafeWhiteMovesAndMateThreats)
{
    TFilterLine knight("Kf6 Ne6 kh8", 21);
    EXPECT_EQ(knight.m_pRoot->CountSafeWhiteMoves(), 8);
    EXPECT_EQ(knight.m_pRoot->CountSafeWhiteMoves(255), 7);

    struct TCase {
        const char* m_sPieces;
        uint16_t m_shPlies;
        bool m_bThreat;
    };
    const TCase cases[] = {
        {"Kg6 Ra1 kh8", 3, true},  // Ra8 mates
        {"Kg6 Ra1 kh8", 1, false}, // no room for it
        {"Ka1 Nb1 kh8", 5, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + std::to_string(c.m_shPlies));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        EXPECT_EQ(line.m_pRoot->HasWhiteMoveThreateningMateInOneAfterReply(), c.m_bThreat);
    }
}

// A checking promotion against a cramped White king far from the leaves: the promotion group's
// probe may settle the full copies without a moves-log line (the deepening pass after the loop
// settles with its one line); the level copies record the replies the deepening pass refutes and
// go on; every copy puts the in-filter mark and the node's words back.
TEST(FilterDefences, GroupSettleExitOfEveryCopy)
{
    struct TCopy {
        const char* m_sName;
        TFilter m_pFilter;
        bool m_bLevel;
    };
    const TCopy copies[] = {
        {"VerifyHeuristics 1", FilterDefences<true, false, false>, false},
        {"VerifyHeuristics 1, log", FilterDefences<true, true, false>, false},
        {"VerifyHeuristics 0/-1", FilterDefences<false, false, false>, false},
        {"VerifyHeuristics 0/-1, log", FilterDefences<false, true, false>, false},
        {"level search, log", FilterDefences<true, true, true>, true},
        {"level search", FilterDefences<true, false, true>, true},
        {"basic", FilterDefencesBasic<true, false>, false},
        {"basic, log", FilterDefencesBasic<true, true>, false},
        {"basic 0/-1", FilterDefencesBasic<false, false>, false},
    };
    for (const TCopy& copy : copies) {
        SCOPED_TRACE(copy.m_sName);
        // b2-b1=Q checks along the first rank; the rook can step in between.
        TFilterLine line("Kh1 Rd2 Pg2 Ph2 kh8 pb2", 14);
        TChessboard& node = *line.m_pRoot;
        line.Context().m_Evaluation.m_bInFilterDefences = 1;
        TLoggedCall call(line);
        int lines = -1;
        const int result = call.Run(copy.m_pFilter, BlackPseudoReplies(node), &lines);
        if (copy.m_bLevel) {
            // The deepening pass refutes b1=Q and b1=R; without heuristics they are answers.
            EXPECT_GT(result, 0);
            int promotions = 0;
            for (const TMove& a : line.m_Problem.m_vAnswer)
                promotions += a.m_cFrom == Field("b2") && a.m_cTo == Field("b1");
            EXPECT_EQ(promotions, 2);
            // The logging level copy writes each of them to the moves log.
            const TFilter levelLog = FilterDefences<true, true, true>;
            EXPECT_EQ(lines, copy.m_pFilter == levelLog ? 2 : 0);
        } else {
            // At most the one line of a settling pass after the loop.
            EXPECT_LE(lines, result < 0 ? 1 : 0);
        }
        EXPECT_EQ(node.m_nSpecialHeuristics, 0u);
        EXPECT_EQ(line.Context().m_Evaluation.m_bInFilterDefences, 1);
    }
}

// A quick probe that answers 3 because a skip request waits for this thread below the probe's
// board ends every copy at once with -3: no repetition ply travels up, and only the basic
// logging copy has written the reply to the moves log by then. The same request for another
// thread lets the probes run and the filter keep its replies.
TEST(FilterDefences, AQuickProbeStoppedByASkipRequestSettlesWithoutATrace)
{
    struct TCopy {
        const char* m_sName;
        TFilter m_pFilter;
    };
    const TCopy copies[] = {
        {"VerifyHeuristics 1", FilterDefences<true, false, false>},
        {"VerifyHeuristics 1, log", FilterDefences<true, true, false>},
        {"level search", FilterDefences<true, false, true>},
        {"level search, log", FilterDefences<true, true, true>},
        {"basic", FilterDefencesBasic<true, false>},
        {"basic, log", FilterDefencesBasic<true, true>},
    };
    const TFilter basicLog = FilterDefencesBasic<true, true>;
    for (const TCopy& copy : copies) {
        for (const int32_t thread : {-1, 0, 5}) {
            SCOPED_TRACE(std::string(copy.m_sName) + ", request for thread " + std::to_string(thread));
            TFilterLine line("Kg1 Nc3 Ra1 kh8 pa7", 20);
            TChessboard& node = *line.m_pRoot;
            node.m_cPass = 1;
            node.m_nSpecialHeuristics = SH_SEASNAKE; // quick probes, no deepening pass
            uint16_t* repetition = line.Context().m_Pass.m_shRepetitionPlies;
            repetition[20] = 7;
            repetition[19] = 30;
            WriteSkipRequest(&line.m_Problem, thread, 100, 0);
            TLoggedCall call(line);
            int lines = -1;
            const int result = call.Run(copy.m_pFilter, MovesOf("h8g8 h8h7 a7a6"), &lines);
            if (thread == 5) {
                EXPECT_GT(result, 0);
                continue;
            }
            EXPECT_EQ(result, -3);
            EXPECT_EQ(lines, copy.m_pFilter == basicLog ? 1 : 0);
            EXPECT_EQ(repetition[20], 7);
        }
    }
}
