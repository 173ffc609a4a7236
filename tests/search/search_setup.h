// Positions for the search tests: a problem record with a root board set up from a FEN, and an
// independent brute-force mate search to confirm the engine's answers.
#pragma once

#include "board/chessboard.h"
#include "common/brute_moves.h"
#include "problems/chess_problem.h"
#include "search/node/find_mate.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct TSearchSetup {
    TChessProblem problem;
    TChessboard root{true};
    TAnalysisContext& context = *root.m_pAnalysisContext;

    TSearchSetup()
    {
        problem.m_bSafeMode = 0;
        problem.m_cMultithreadingLevels = 1;
        problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
        problem.Solving().m_TemporaryRegister.m_nCapacity = 1u << 20;
        root.m_pProblem = &problem;
    }

    TAggregatedTemporaryChessboardRegister& Register() { return problem.Solving().m_TemporaryRegister; }
    // An empty register of the small size, as a fresh set-up has it.
    void ClearRegister()
    {
        Register().Clear(0, true);
        Register().SetBucketCount(REGISTER_BUCKETS_SMALL);
    }

    // The root from a FEN: plies left at the root, the en-passant field as Black's last move;
    // castling rights follow from the fields (king and rook at home).
    void SetUpFen(const std::string& fen, uint16_t plies)
    {
        std::istringstream in(fen);
        std::string placement, side, castling, ep;
        in >> placement >> side >> castling >> ep;
        std::memset(root.m_cFields, 0, sizeof(root.m_cFields));
        int rank = 7, file = 0;
        for (char ch : placement) {
            if (ch == '/') {
                --rank;
                file = 0;
            } else if (ch >= '1' && ch <= '8') {
                file += ch - '0';
            } else {
                root.m_cFields[FieldOf(file++, rank)] = CodeOfLetter(ch);
            }
        }
        root.m_LastMove = TMove{0, 0, 0, 0};
        if (ep.size() == 2) {
            const int f = ep[0] - 'a';
            if (side == "w")
                root.m_LastMove = TMove{FieldOf(f, 6), FieldOf(f, 4), 0, 0};
            else
                root.m_LastMove = TMove{FieldOf(f, 1), FieldOf(f, 3), 0, 0};
        }
        root.m_pPrevious = nullptr;
        root.m_nSpecialHeuristics = 0;
        root.m_nHeuristicParams = 0;
        root.m_cCaptures = 0;
        root.m_shState = 0;
        root.m_cPass = 1;
        if (!root.TryRecountAndValidate(true))
            std::abort();
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        problem.m_shSolvePlies = static_cast<int16_t>(plies);
        problem.m_shPlies = plies;
        ResetAnalysisContextForPass(context, true);
        context.m_Pass.m_pRootBoard = &root;
        std::memset(context.m_Pass.m_shRepetitionPlies, 0, sizeof(context.m_Pass.m_shRepetitionPlies));
    }

    // The root as the board the solve started from: the figures lost are counted from it.
    void CountStartFiguresAtRoot()
    {
        uint8_t figures, pawns, whiteFigures, whitePawns;
        root.CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
        problem.m_cStartWhiteFigures = whiteFigures;
        problem.m_cStartBlackFigures = static_cast<uint8_t>(figures - whiteFigures);
    }

    // A random board as the root, White to move with the plies given (blocked pawns made plain);
    // false for a board with Black in check.
    bool SetUpRandom(const TChessboard& source, uint16_t plies)
    {
        if (source.m_cBlackKingCheck != -1)
            return false;
        std::memcpy(root.m_cFields, source.m_cFields, 64);
        for (uint8_t& code : root.m_cFields)
            code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
        root.m_LastMove = TMove{0, 0, 0, 0};
        root.m_pPrevious = nullptr;
        if (!root.TryRecountAndValidate(true) || root.m_cBlackKingCheck != -1)
            return false;
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        context.m_Pass.m_pRootBoard = &root;
        return true;
    }

    // A move from the root made on the stack, as the search makes it.
    TChessboard* White(TChessboard& from, const char* move)
    {
        TChessboard* child = from.CopyToNextSlot();
        TMove m = ParseMove(move);
        return child->MakeWhiteMove(m) ? child : nullptr;
    }
    TChessboard* Black(TChessboard& from, const char* move)
    {
        TChessboard* child = from.CopyToNextSlot();
        TMove m = ParseMove(move);
        return child->MakeBlackMove(m, false) > 0 ? child : nullptr;
    }
    // The board after the moves, made from the root one after the other, White first.
    TChessboard* Line(std::initializer_list<const char*> moves)
    {
        TChessboard* b = &root;
        bool bWhite = true;
        for (const char* m : moves) {
            b = bWhite ? White(*b, m) : Black(*b, m);
            if (!b)
                return nullptr;
            bWhite = !bWhite;
        }
        return b;
    }

    // The moves log of the root's thread: opened at its first line, closed to be read.
    void EnableLog()
    {
        context.m_Pass.m_pOwnerBoard = &root;
        context.m_Control.m_bMovesLogEnabled = 1;
    }
    void CloseLog()
    {
        if (context.m_Pass.m_pMovesLog)
            std::fclose(context.m_Pass.m_pMovesLog);
        context.m_Pass.m_pMovesLog = nullptr;
    }

    // "e2e4", "a7a8q".
    static TMove ParseMove(const std::string& text)
    {
        TMove m{Field(text.c_str()), Field(text.c_str() + 2), 0, 0};
        if (text.size() > 4) {
            const char p = text[4];
            m.m_cPromotion = p == 'q' ? FIGURE_QUEEN : p == 'r' ? FIGURE_ROOK : p == 'b' ? FIGURE_BISHOP : FIGURE_KNIGHT;
        }
        return m;
    }
};

// The brute-force mate search: square-by-square move generation on plain field arrays.
struct TBrutePosition {
    uint8_t m_cFields[64];
    TMove m_LastMove;
    int m_nRights; // 1 white h1, 2 white a1, 4 black h8, 8 black a8
};

inline TBrutePosition BruteFrom(const TChessboard& root)
{
    TBrutePosition b{};
    std::memcpy(b.m_cFields, root.m_cFields, 64);
    b.m_LastMove = root.m_LastMove;
    const uint8_t* f = root.m_cFields;
    b.m_nRights = (f[4] == WHITE_KING && f[7] == WHITE_ROOK ? 1 : 0) | (f[4] == WHITE_KING && f[0] == WHITE_ROOK ? 2 : 0) |
                  (f[60] == BLACK_KING && f[63] == BLACK_ROOK ? 4 : 0) | (f[60] == BLACK_KING && f[56] == BLACK_ROOK ? 8 : 0);
    return b;
}

inline std::vector<TBruteMove> BruteMoves(const TBrutePosition& b, bool bBlack)
{
    std::vector<TBruteMove> moves;
    for (const TBruteMove& m : BruteLegalMoves(b.m_cFields, bBlack, b.m_LastMove, true)) {
        const uint8_t code = b.m_cFields[m.m_nFrom];
        if ((code & FIGURE_TYPE_MASK) == FIGURE_KING && std::abs(m.m_nTo - m.m_nFrom) == 2) {
            const int bit = (m.m_nTo % 8 == 6 ? 1 : 2) << (bBlack ? 2 : 0);
            if (!(b.m_nRights & bit))
                continue;
        }
        moves.push_back(m);
    }
    return moves;
}

inline TBrutePosition BruteAfter(const TBrutePosition& b, const TBruteMove& m)
{
    TBrutePosition a = b;
    BruteApply(a.m_cFields, m);
    a.m_LastMove = ToMove(m);
    for (int s : {m.m_nFrom, m.m_nTo}) {
        if (s == 4) a.m_nRights &= ~3;
        if (s == 7) a.m_nRights &= ~1;
        if (s == 0) a.m_nRights &= ~2;
        if (s == 60) a.m_nRights &= ~12;
        if (s == 63) a.m_nRights &= ~4;
        if (s == 56) a.m_nRights &= ~8;
    }
    return a;
}

inline bool BruteBlackInCheck(const TBrutePosition& b)
{
    return BruteIsAttacked(b.m_cFields, BruteKingField(b.m_cFields, true), FIGURE_WHITE);
}

// White to move: does White mate within `plies` (odd) plies against every defence?
inline bool BruteWhiteMates(const TBrutePosition& b, int plies)
{
    for (const TBruteMove& m : BruteMoves(b, false)) {
        const TBrutePosition a = BruteAfter(b, m);
        const bool bCheck = BruteBlackInCheck(a);
        if (plies == 1 && !bCheck)
            continue; // only a check can mate at once
        const std::vector<TBruteMove> replies = BruteMoves(a, true);
        if (replies.empty()) {
            if (bCheck)
                return true;
            continue; // stalemate
        }
        if (plies < 3)
            continue;
        bool bAllMated = true;
        for (const TBruteMove& r : replies)
            if (!BruteWhiteMates(BruteAfter(a, r), plies - 2)) {
                bAllMated = false;
                break;
            }
        if (bAllMated)
            return true;
    }
    return false;
}

// A problem number for a moves log ("MovesLogger_problem<number>_thread0.log" in the user's data
// folder) that no other test program running at the same time uses: ctest runs the tests in
// parallel processes. Linux process ids stay below 2^22.
inline uint32_t LogProblemNumber(uint32_t tag)
{
    return tag * 10'000'000u + static_cast<uint32_t>(::getpid());
}

inline std::string MovesLogName(uint32_t number)
{
    return GetUserDataFolder() + "/MovesLogger_problem" + std::to_string(number) + "_thread0.log";
}

// The lines of a text file (a moves log), none when it is missing.
inline std::vector<std::string> ReadLines(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The mate table of the outside oracle (fixtures/mate_table.txt): mate in exactly n with its
// key, or no mate in n.
struct TTableLine {
    bool m_bMate;
    int m_nMoves;
    std::string m_sFen;
    std::string m_sKey;
};

inline std::vector<TTableLine> ReadMateTable()
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/search/fixtures/mate_table.txt");
    std::vector<TTableLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        if (line.find('|') == std::string::npos)
            continue;
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(part);
        TTableLine entry{parts[0] == "mate", std::stoi(parts[1]), parts[2], parts.size() > 3 ? parts[3] : ""};
        entry.m_sKey.erase(entry.m_sKey.find_last_not_of(' ') + 1);
        lines.push_back(entry);
    }
    return lines;
}

// Whether the board that owns this board's context is a record of its own holding the fields of
// threadOwner (a worker started from the owner board of its node thread, not from the node).
inline bool IsOwnedByARecordOf(const TChessboard& board, const TChessboard& threadOwner)
{
    const TAnalysisContext& c = *board.m_pAnalysisContext;
    const TChessboard* owner = c.m_Pass.m_pOwnerBoard;
    return owner && owner != &threadOwner && owner->m_pAnalysisContext == &c &&
           std::equal(owner->m_cFields, owner->m_cFields + 64, threadOwner.m_cFields);
}
