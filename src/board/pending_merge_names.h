// PENDING-MERGE: special-heuristic bits of the problem branch, removed when it lands.
#pragma once

#include <cstdint>

constexpr uint32_t SH_KEEPKINGONTHEEDGE = 0x4;
constexpr uint32_t SH_KEEPKINGWITHINEXTEDGE = 0x40;
constexpr uint32_t SH_FINDFORCEDMATE = 0x200;
constexpr uint32_t SH_SAVEQUEENROOK = 0x4000;
constexpr uint32_t SH_DONTLOSEANYFIGURES = 0x8000;
constexpr uint32_t SH_USEBLOCKBLACKPAWNSLEVEL = 0x20000;
constexpr uint32_t SH_KEYFIELD = 0x40000;
constexpr uint32_t SH_SINGLEQUEENMATE = 0x100000;
constexpr uint32_t SH_KEYWHITEFIGURE = 0x400000;
