// The solve from the shown position with White to move: the root moves settled from the
// registers and material rules when they can be, otherwise the solving passes over a rising set
// of depths, so that short mates come first and each key move is listed with its mate length.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The depths (plies) a position solve with x plies left tries; regLength is the shortest mate
// the temporary register knows (0 or less: none).
std::set<uint16_t> GetPositionSolveDepths(const TChessboard& board, uint16_t x, int16_t regLength);
// The depths of 8 plies or more: the size less one for each band 1, 2-3, 4-5 and 6-7 used.
int CountLongDepths(const std::set<uint16_t>& depths);

// The text groups of the key moves by depth.
using TSolutionGroups = std::map<uint16_t, std::vector<std::wstring>>;
// The groups in rising depth joined by ", ", with " (#n) " and " | " between two groups
// (without labels only " | ").
std::wstring FormatSolutionGroups(const TSolutionGroups& groups, bool bNoLabels);
// The move text without its check, mate or stalemate mark.
std::wstring StripMoveMarks(const std::wstring& text);
// Removes the first text of the depth's group that equals text when both lose their marks.
void RemoveSolutionText(TSolutionGroups& groups, const std::wstring& text, uint16_t depth);
// Solutions refilled from foundDepth in rising depth.
void CollectSolutionMovesByDepth(const std::map<TMove, uint16_t, MoveIdentityLess>& foundDepth,
                                 TUniqueMoveVector<TMove>& solutions);

// Every White move settled without a search: classes[plies] lists the moves mating within
// that many plies, classes[0] the refuted ones. False when some move cannot be settled.
bool ClassifyRootMoves(TChessboard& board, std::map<uint16_t, std::vector<TMove>>& classes);
// Node flag 0x800 of a root board of the position solve: whether the precalculated data of its
// material take part in the search. The root follows the rule of every search node: with 11
// plies or more the data are fetched (those read from disk only from 13 plies on), below that
// only data already loaded and in memory count.
void UpdateRootGlobalRegisterFlag(TChessboard& board);
// The text of the settled moves and of the moves that mate only beyond the plies left;
// solutions gets the moves within them. O is the problem's largest odd stipulation.
void FormatSettledClasses(const std::map<uint16_t, std::vector<TMove>>& classes, uint16_t x, uint16_t o,
                          TUniqueMoveVector<TMove>& solutions, std::wstring& solutionText, std::wstring& longerText);
// " (" + seconds + " sec.)" of a position solve.
std::wstring FormatPositionSolveTime(uint64_t milliseconds);

// The thread procedure: solves g_pPositionToSolve.
void SolveFromPositionThreadProc();
