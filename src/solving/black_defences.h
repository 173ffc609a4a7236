// Searches on a position with Black to move that answer narrower questions than the engine's
// defence search: the best-looking losing move, the move that resists longest by elimination,
// the only move that escapes White's short mates, and the queen shown for an equal
// under-promotion. All of them work on copies in the board's position stack.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <string>
#include <vector>

// One entry of the list of equally good defences.
struct TDefenceCandidate {
    TMove m_Move{};
    std::string m_sText;
    // White has exactly one mating first move after it, and that is the caller's threat.
    bool m_bOnlyThreatMates = false;

    TDefenceCandidate() = default;
    TDefenceCandidate(const TMoveWithText& move, bool bOnlyThreatMates)
        : m_Move(move.m_Move), m_sText(move.m_sText), m_bOnlyThreatMates(bOnlyThreatMates)
    {
    }
    void Swap(TDefenceCandidate& other);
};
using TDefenceCandidates = std::vector<TDefenceCandidate>;

// The first candidate equal to the given one (from, to, promotion type and flag), or last.
TDefenceCandidates::iterator FindDefenceCandidate(TDefenceCandidates::iterator first, TDefenceCandidates::iterator last,
                                                  const TDefenceCandidate& candidate);
size_t CountUnflaggedCandidates(TDefenceCandidates::const_iterator first, TDefenceCandidates::const_iterator last);

// The empty move (from, to and promotion 0).
constexpr TMove EMPTY_MOVE{0, 0, 0, 0};
inline bool IsEmptyMove(const TMove& move) { return move.m_cFrom == 0 && move.m_cTo == 0 && move.m_cPromotion == 0; }

// The text of a Black or White move on the board before it: figure from its from field, a
// capture when the to field is occupied or a pawn changes files.
std::string DefenceMoveText(const TChessboard& board, const TMove& move);
// Black's moves (check replies in check, else every figure's moves), pseudo-legal.
uint8_t GenerateBlackMoves(const TChessboard& board, TMove* list);
// The mate-in-two test of the short-mate filters: mate in one with one ply left, else mate in
// two, on a copy capped at 3 plies when more are left.
// The moves c of the temporary register's range look-up that a quicker-mate probe of the board's
// context asks for (mates within plies .. plies + 2c); 0 when none is set.
uint16_t RangeLookUpMoves(const TChessboard& board);
bool HasWhiteMateInTwoCapped(TChessboard& board);

// Every Black move loses within n plies: the one after which White has the fewest mating first
// moves; equivalents receives the candidates with that count. Empty move when none qualifies.
// Throws std::runtime_error("Thread stopped") on a stop.
void FindBestLosingDefence(TChessboard& board, TMove& out, uint16_t n, const TMove* threat, TDefenceCandidates* equivalents);
// The Black move that resists longest, by discarding the moves after which White mates
// fastest; the empty move when Black has no legal move.
void FindDefenceByElimination(TChessboard& board, TMove& out);
// The queen promotion in place of an equal under-promotion on the same fields at the front.
void PreferQueenPromotion(TMoveWithText& out, TDefenceCandidates& candidates);
