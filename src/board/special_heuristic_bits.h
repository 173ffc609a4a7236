// The special-heuristic bits: one bit of TChessboard::m_nSpecialHeuristics each. Their
// parameters live in the analysis context (board/analysis_context.h); the board core reads the
// bits in its move makers and legality filters, the texts of their
// parameters are in heuristics/.
#pragma once

#include <cstdint>

constexpr uint32_t SH_AREKINGSNEAR = 0x1;
constexpr uint32_t SH_SWEEPINGWHITEROOK = 0x2;
constexpr uint32_t SH_KEEPKINGONTHEEDGE = 0x4;
constexpr uint32_t SH_ONECOLORPLAYPOSSIBLE = 0x8;
constexpr uint32_t SH_ZUGZWANGTRIANGLES = 0x10;
constexpr uint32_t SH_DONTLEAVEMAINDIAGONAL = 0x20;
constexpr uint32_t SH_KEEPKINGWITHINEXTEDGE = 0x40;
constexpr uint32_t SH_DONTLETFIGUREUNBLOCK = 0x80;
// 0x100 has no name.
constexpr uint32_t SH_FINDFORCEDMATE = 0x200;
constexpr uint32_t SH_DONTRECEDEBLACKKING = 0x400;
constexpr uint32_t SH_DONTLETPROMOTEDQUEENMOVE = 0x800;
constexpr uint32_t SH_KEYLINE = 0x1000;
constexpr uint32_t SH_KEYDIAGONAL = 0x2000;
constexpr uint32_t SH_SAVEQUEENROOK = 0x4000; // shown as "SH_SAVEQUEEN/ROOK"
constexpr uint32_t SH_DONTLOSEANYFIGURES = 0x8000;
constexpr uint32_t SH_DONTLETBLACKQUEENCHECKTWICE = 0x10000;
constexpr uint32_t SH_USEBLOCKBLACKPAWNSLEVEL = 0x20000;
constexpr uint32_t SH_KEYFIELD = 0x40000;
constexpr uint32_t SH_ASSERTBLACKKINGSURROUNDED = 0x80000;
constexpr uint32_t SH_SINGLEQUEENMATE = 0x100000;
constexpr uint32_t SH_3MOVESTOMATE = 0x200000;
constexpr uint32_t SH_KEYWHITEFIGURE = 0x400000;
constexpr uint32_t SH_CAPTUREKNIGHT = 0x800000;
constexpr uint32_t SH_SKIPWORSTWHITEMOVES = 0x1000000;
constexpr uint32_t SH_DONTLETPROMOTEDFIGUREMOVE = 0x2000000;
constexpr uint32_t SH_KEEPKINGNEARCORNER = 0x4000000;
constexpr uint32_t SH_SEASNAKE = 0x8000000;
// 0x10000000 and 0x20000000 have no name.
constexpr uint32_t SH_REDUCTIONTOGLOBREGPOS = 0x40000000;
constexpr uint32_t SH_ZUGZWANG = 0x80000000;

// The bits under which the heuristic pre-checks test the White figure just moved.
constexpr uint32_t SH_MOVED_FIGURE_TESTS = SH_SWEEPINGWHITEROOK | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLEAVEMAINDIAGONAL;

// Modes of SH_ONECOLORPLAYPOSSIBLE in bits 0-1 of TChessboard::m_cCaptures.
constexpr uint8_t ONE_COLOR_WHITE_FIELDS_ONLY = 1;
constexpr uint8_t ONE_COLOR_BLACK_FIELDS_ONLY = 2;
constexpr uint8_t ONE_COLOR_SEPARATED_BLACK_BISHOP = 3;

// The name of one SH_ bit ("SH_AREKINGSNEAR" ... "SH_ZUGZWANG"); "..." for a bit without a name
// and for any value that is not a single bit.
const char* GetSpecialHeuristicName(uint32_t bit);
