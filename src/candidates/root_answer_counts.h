// The answer-count ordering of a pass's root moves: each root move's count of Black replies that
// White cannot answer at once, grouped by count, and the list rebuilt from the groups, fewest
// good defences first.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"
#include "problems/sort_indication.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// Root moves by answer count: keys ascend, each vector keeps the root list's order.
using TAnswerGroups = std::map<int32_t, std::vector<TMove>>;
// The check level of a root move: 0 none, 1 check, 2 indirect or double check.
using TCheckLevels = std::map<TMove, uint8_t, MoveIdentityLess>;

// Marks in the promotion byte of a root move.
constexpr uint8_t ROOT_MARK_FEW_ANSWERS = 0x80;  // Black keeps at most one unanswered reply
constexpr uint8_t ROOT_MARK_LINE_CROSSING = 0x40; // onto a field where two black line figures cross

// The item names the move from the board before it: its to field, and where given its from
// field, capture, moving figure, least check level (0 none, 1 check, 2 double check) and promotion.
bool IndicationMatchesMove(const TSortIndication& item, const TChessboard& before, const TMove& move, uint8_t check);

// The key of the first group (ascending) holding the move (same from, to and promotion type);
// throws "Error in GetAnswerCountFromMap!" when none does.
int GetAnswerCountFromMap(TMove move, const TAnswerGroups& groups);

// The answer counts of the root moves (White to move at the root): each move analysed reply by
// reply, its count adjusted by the root rules and appended to its group; moves without a check
// also to the quiet groups under a count reduced for promoting replies. Writes the marks into
// list, the check levels, the problem's zugzwang records; with an empty root-move map the pass
// is analysed for a zugzwang record too.
void CollectRootAnswerCounts(TChessboard& root, int count, TMove* list, TAnswerGroups& groups, TAnswerGroups& quietGroups,
                             TCheckLevels& checkLevels);

// Rewrites list from the groups, the group of key -1 left out: each move gets the key's low
// byte as its value (and the few-answers mark for keys up to 1); a move with the line-crossing
// mark, a probe move under zugzwang or a preferred root move goes to the front as stored in its
// group. After each group the moves matching the sort indications (when given) go to the front,
// or to the back for a "~" item. The board is the root; returns the new count.
int OrderRootMovesByAnswerCount(const TChessboard& root, const TAnswerGroups& groups, const TCheckLevels& checkLevels,
                                const TSortIndicationMap* sortIndications, bool bZugzwang,
                                const std::set<TMove, MoveIdentityLess>& probeMoves, const std::vector<TMove>& preferred,
                                TMove* list);

// Too many equal counts say little: with 13 or more plies, more than 15 moves and at most three
// queens, rooks, bishops and knights on the board, a run of equal values longer than 7/10 of the
// list whose first move gives no check hands the ordering to the candidate evaluation.
bool AreAnswerCountsTooUniform(TChessboard& root, const TMove* list, int count);
