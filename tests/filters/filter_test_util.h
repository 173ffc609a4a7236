// Lines of play for the reply-filter tests: a root board with its problem and context, moves
// made on the position stack as the searches make them, and Black's replies of a node.
#pragma once

#include "board/analysis_context.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"
#include "filters/defence_scoring.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// "e7e8" or, for a promotion, "e7e8q" (q, r, b, n).
inline TMove MoveOf(const std::string& text)
{
    TMove move{Field(text.c_str()), Field(text.c_str() + 2), 0, 0};
    if (text.size() > 4) {
        const std::string letters = "qrbn";
        const uint8_t types[] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
        const size_t i = letters.find(text[4]);
        if (i != std::string::npos)
            move.m_cPromotion = types[i];
    }
    return move;
}

inline std::vector<TMove> MovesOf(const std::string& texts)
{
    std::vector<TMove> moves;
    std::istringstream in(texts);
    std::string text;
    while (in >> text)
        moves.push_back(MoveOf(text));
    return moves;
}

// A root position inside a problem; Play makes moves from the last board of the line.
struct TFilterLine {
    TChessProblem m_Problem;
    std::unique_ptr<TChessboard> m_pRoot;
    TChessboard* m_pLast = nullptr;

    TFilterLine(const std::string& pieces, uint16_t plies, bool bSafeMode = false)
    {
        m_pRoot = MakeRootBoard(pieces, plies);
        if (!m_pRoot)
            std::abort();
        m_pRoot->m_pProblem = &m_Problem;
        m_Problem.m_shSolvePlies = static_cast<int16_t>(plies);
        m_Problem.m_bSafeMode = bSafeMode ? 1 : 0;
        m_pLast = m_pRoot.get();
    }

    // A root of the given fields; m_pRoot is null when they make no valid position.
    TFilterLine(const uint8_t* fields, uint16_t plies)
    {
        m_pRoot = MakeRootBoard(fields, plies);
        if (!m_pRoot)
            return;
        m_pRoot->m_pProblem = &m_Problem;
        m_Problem.m_shSolvePlies = static_cast<int16_t>(plies);
        m_pLast = m_pRoot.get();
    }

    TAnalysisContext& Context() { return *m_pRoot->m_pAnalysisContext; }

    // Each move is made by the side to move on the last board; false when one is refused.
    bool Play(const std::string& moves)
    {
        for (TMove move : MovesOf(moves)) {
            TChessboard* next = m_pLast->CopyToNextSlot();
            const bool bMade = m_pLast->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0;
            if (!bMade)
                return false;
            m_pLast = next;
        }
        return true;
    }
};

// Black's pseudo-legal moves of a board without castling (the brute generator).
inline std::vector<TMove> BlackPseudoReplies(const TChessboard& board)
{
    std::vector<TMove> replies;
    for (const TBruteMove& m : BrutePseudoMoves(board.m_cFields, true, board.m_LastMove, false))
        replies.push_back(ToMove(m));
    return replies;
}

// The reply made on the slot after the node: that board, or null when the reply is illegal.
inline TChessboard* MakeReplyOnNextSlot(const TChessboard& node, const TMove& reply)
{
    TChessboard* after = node.CopyToNextSlot();
    TMove made = reply;
    return after->MakeBlackMove<false>(made) > 0 ? after : nullptr;
}

// One scoring group of the reply filter on one reply: the node is the last board of the line
// (Black to move), its frame set up as the filter sets it up; the reply is made on the next
// slot. m_bMade is false when the reply is illegal (the group did not run).
struct TGroupRun {
    TFilterDefencesFrame m_Frame;
    TDefenceScoring m_Scoring;
    bool m_bMade = false;
};

inline std::unique_ptr<TGroupRun> RunScoringGroup(TFilterLine& line, const std::string& replyText,
                                                  void (*group)(TDefenceScoring&), bool bBasic = false,
                                                  bool bVerifyHeuristics = true)
{
    auto run = std::make_unique<TGroupRun>();
    TChessboard& node = *line.m_pLast;
    SetUpFilterDefences(node, run->m_Frame, bBasic);
    StartFilterDefencesPass(node, run->m_Frame);
    TMove reply = MoveOf(replyText);
    TChessboard* after = node.CopyToNextSlot();
    TMove made = reply;
    if (after->MakeBlackMove<false>(made) <= 0)
        return run;
    run->m_bMade = true;
    TDefenceScoring& s = run->m_Scoring;
    BeginDefenceScoring(s, node, *after, run->m_Frame, reply, bVerifyHeuristics, bBasic);
    group(s);
    return run;
}

// A case of one scoring group: the node (Black to move), its flags and heuristics, one reply and
// the main and fine scores the group gives it.
struct TGroupCase {
    const char* m_sPieces;
    uint16_t m_shPlies; // of the node; even, so Black moves first
    const char* m_sReply;
    uint16_t m_shNodeFlags;
    uint32_t m_nHeuristics;
    int m_nMain;
    int m_nFine;
};

inline std::string Describe(const TGroupCase& c)
{
    return std::string(c.m_sPieces) + " " + c.m_sReply + " plies " + std::to_string(c.m_shPlies) + " flags " +
           std::to_string(c.m_shNodeFlags) + " heuristics " + std::to_string(c.m_nHeuristics);
}

inline std::unique_ptr<TGroupRun> RunCase(TFilterLine& line, const TGroupCase& c, void (*group)(TDefenceScoring&))
{
    line.m_pLast->m_shNodeFlags = c.m_shNodeFlags;
    line.m_pLast->m_nSpecialHeuristics = c.m_nHeuristics;
    return RunScoringGroup(line, c.m_sReply, group);
}
