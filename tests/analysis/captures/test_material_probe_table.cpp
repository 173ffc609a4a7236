// The material probes answer as a plain walk of every move would: a table of positions and
// (plies, threshold, balance) with the answers of the race, the move-collecting race (count and a
// digest of the moves), the gain, the gain with pawn weights and the Black-replies race of that
// depth. The last ply and the Black node before it give up early where nothing can reach the
// threshold; these rows pin that down, refused moves and stalemates included.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

namespace {

// A row holds a position, the three arguments handed to the probes and their expected answers. The
// position text names no side to move; the parity of the plies decides it, odd for a White node
// and even for a Black one. Rows are filled by position, so swapping two of the bool fields would
// still compile and quietly exchange their expectations.
struct TProbeCase {
    const char* m_pPosition;
    // Counts half-moves, and a mate needs a Black node after it to be seen. In "Ke6 Rd1 ke8" White
    // mates by Kf6 Kf8 Rd8, three plies, yet the rows with 3 plies expect false: the mating move
    // is the last ply and wins no material. With 5 plies the answer is true, even for a threshold
    // of 10 that no material there could meet.
    uint8_t m_cPlies;
    // Meeting the threshold exactly is enough: Rd1xd8 wins a rook, and from balance 0 one ply
    // passes at 5 but fails at 9.
    int16_t m_shThreshold;
    // Material already won or lost before the first ply; it is added to what the line wins. With
    // -1 the rook capture yields 5 - 1 = 4, so the threshold of 5 that passes at balance 0 now
    // fails.
    int16_t m_shBalance;
    // Not derivable from the move count beside it. "Kh1 Pb7 nc8 kh8" has true with no moves at 2
    // plies and threshold 1, and false with two moves at 3 plies and threshold 10.
    bool m_bRace;
    // At a White node the number of moves listed; in the rows with even plies just 0 or 1, a yes
    // or no. More plies can admit quiet moves: "Kh1 Pb7 kh8" at threshold 1 lists the four
    // promotions at 1 ply, and 7 moves at 3 plies, as three king moves still leave time to
    // promote.
    uint8_t m_cRaceMoves;
    unsigned m_nRaceMoveDigest; // of the moves listed at a White node; 0 at a Black node
    // True in exactly those rows where m_cRaceMoves is not 0, so it can differ from m_bRace as
    // that count does.
    bool m_bGain;
    // Neither gain implies the other. Kc1xc2 wins a lone pawn and meets threshold 1 in the plain
    // gain but not here, while "Kh1 Pb7 nc8 kh8" at 2 plies and threshold 1 is true only here.
    bool m_bGainWithPawnWeights;
    // Depends on position and plies alone, since its probe takes neither threshold nor balance;
    // rows that differ just in those must repeat the same value. In "Kf6 Qg7 kh8" it is true even
    // at 1 ply, where the other answers are false: Black is mated and has no reply.
    bool m_bRepliesLoseRace;
};

// Some positions are there for a rule rather than for material. In "Ka1 Rb2 bg7 qb8 kh8" the rook
// could take the queen but is pinned to a1 by the bishop, so every row is false. "Kf6 Qg7 kh8" and
// "Kf7 Qg6 kh8" both leave Black without a move: the first is mate and true at even plies, the
// second stalemate and false there. A change that gives up early must keep these apart.
const TProbeCase PROBE_CASES[] = {
    {"Ka1 Rd1 rd8 kh8", 1, 1, 0, true, 1, 251u, true, true, false},
    {"Ka1 Rd1 rd8 kh8", 1, 5, 0, true, 1, 251u, true, true, false},
    {"Ka1 Rd1 rd8 kh8", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 3, 1, 0, true, 1, 251u, true, true, false},
    {"Ka1 Rd1 rd8 kh8", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rd1 rd8 kh8", 5, 1, 0, true, 1, 251u, true, true, false},
    {"Ka1 Rd1 rd8 kh8", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 5, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rb2 bg7 qb8 kh8", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kh1 Pb7 kh8", 1, 1, 0, true, 4, 2965518736u, true, true, true},
    {"Kh1 Pb7 kh8", 1, 5, 0, true, 1, 3205u, true, true, true},
    {"Kh1 Pb7 kh8", 1, 5, -1, true, 1, 3205u, true, true, true},
    {"Kh1 Pb7 kh8", 1, 9, 0, false, 0, 0u, false, false, true},
    {"Kh1 Pb7 kh8", 2, 1, 0, true, 1, 0u, true, true, true},
    {"Kh1 Pb7 kh8", 2, 5, 0, true, 1, 0u, true, true, true},
    {"Kh1 Pb7 kh8", 3, 1, 0, true, 7, 2312868919u, true, true, true},
    {"Kh1 Pb7 kh8", 3, 10, 0, false, 0, 0u, false, false, true},
    {"Kh1 Pb7 kh8", 4, 1, 0, true, 1, 0u, true, true, true},
    {"Kh1 Pb7 kh8", 5, 1, 0, true, 7, 2312868919u, true, true, true},
    {"Kh1 Pb7 kh8", 5, 10, 0, false, 0, 0u, false, false, true},
    {"Kh1 Pb7 nc8 kh8", 1, 1, 0, true, 2, 423188u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 1, 5, 0, true, 2, 423188u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 1, 5, -1, true, 2, 423188u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 1, 9, 0, true, 1, 3206u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 2, 1, 0, true, 0, 0u, false, true, false},
    {"Kh1 Pb7 nc8 kh8", 2, 5, 0, true, 0, 0u, false, true, false},
    {"Kh1 Pb7 nc8 kh8", 3, 1, 0, true, 4, 2965519908u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 3, 10, 0, false, 2, 423061u, true, false, true},
    {"Kh1 Pb7 nc8 kh8", 4, 1, 0, true, 0, 0u, false, true, false},
    {"Kh1 Pb7 nc8 kh8", 5, 1, 0, true, 4, 2965519908u, true, true, true},
    {"Kh1 Pb7 nc8 kh8", 5, 10, 0, false, 2, 423061u, true, false, true},
    {"Kf7 Rf8 kd7", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 5, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Rf8 kd7", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 5, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Rf7 kc4", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Ke6 Rd1 ke8", 5, 1, 0, true, 1, 2861u, true, true, true},
    {"Ke6 Rd1 ke8", 5, 10, 0, true, 1, 2861u, true, true, true},
    {"Kc3 Qd1 rh5 kf6", 1, 1, 0, true, 1, 231u, true, true, false},
    {"Kc3 Qd1 rh5 kf6", 1, 5, 0, true, 1, 231u, true, true, false},
    {"Kc3 Qd1 rh5 kf6", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 3, 1, 0, true, 1, 231u, true, true, false},
    {"Kc3 Qd1 rh5 kf6", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kc3 Qd1 rh5 kf6", 5, 1, 0, true, 1, 231u, true, true, false},
    {"Kc3 Qd1 rh5 kf6", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 3, 1, 0, true, 1, 698u, true, true, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 5, 1, 0, true, 1, 698u, true, true, false},
    {"Kf1 Qc2 rb7 kg8 pg7", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 5, 1, 0, false, 0, 0u, false, false, false},
    {"Ka1 Rh1 kh8", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 1, 1, 0, true, 1, 138u, true, false, false},
    {"Kc1 Rd1 kh8 pc2", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 3, 1, 0, true, 12, 4237031135u, true, false, false},
    {"Kc1 Rd1 kh8 pc2", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kc1 Rd1 kh8 pc2", 5, 1, 0, true, 12, 4237031135u, true, false, false},
    {"Kc1 Rd1 kh8 pc2", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 3, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 5, 1, 0, false, 0, 0u, false, false, false},
    {"Kc6 Qb8 kd4", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 1, 1, 0, true, 2, 465832u, true, true, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 1, 5, 0, false, 1, 3533u, true, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 3, 1, 0, true, 2, 465832u, true, true, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 3, 10, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 5, 1, 0, true, 2, 465832u, true, true, false},
    {"Ke1 Nd5 Pg7 bf8 kh7 pa2", 5, 10, 0, false, 0, 0u, false, false, false},
    {"Kf6 Qg7 kh8", 1, 1, 0, false, 0, 0u, false, false, true},
    {"Kf6 Qg7 kh8", 1, 5, 0, false, 0, 0u, false, false, true},
    {"Kf6 Qg7 kh8", 1, 5, -1, false, 0, 0u, false, false, true},
    {"Kf6 Qg7 kh8", 1, 9, 0, false, 0, 0u, false, false, true},
    {"Kf6 Qg7 kh8", 2, 1, 0, true, 1, 0u, true, true, true},
    {"Kf6 Qg7 kh8", 2, 5, 0, true, 1, 0u, true, true, true},
    {"Kf6 Qg7 kh8", 3, 1, 0, true, 2, 387149u, true, true, true},
    {"Kf6 Qg7 kh8", 3, 10, 0, true, 2, 387149u, true, true, true},
    {"Kf6 Qg7 kh8", 4, 1, 0, true, 1, 0u, true, true, true},
    {"Kf6 Qg7 kh8", 5, 1, 0, true, 14, 3468827823u, true, true, true},
    {"Kf6 Qg7 kh8", 5, 10, 0, true, 14, 3468827823u, true, true, true},
    {"Kf7 Qg6 kh8", 1, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 1, 5, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 1, 5, -1, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 1, 9, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 2, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 2, 5, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 3, 1, 0, true, 4, 2496790292u, true, true, false},
    {"Kf7 Qg6 kh8", 3, 10, 0, true, 4, 2496790292u, true, true, false},
    {"Kf7 Qg6 kh8", 4, 1, 0, false, 0, 0u, false, false, false},
    {"Kf7 Qg6 kh8", 5, 1, 0, true, 13, 3037664636u, true, true, false},
    {"Kf7 Qg6 kh8", 5, 10, 0, true, 13, 3037664636u, true, true, false},
};

// Folds a move list into one number that depends on the moves and their order. Rd1xd8 alone gives
// 3 * 64 + 59 = 251. The promotions on b8 and c8, 3205 and 3206, give 3205 * 131 + 3206 = 423061;
// the other way round it would be 423191. Reordering move generation therefore changes the
// expected digests even when the same moves are found.
unsigned MoveDigest(const TMove* list, int count)
{
    // Unsigned on purpose of the arithmetic: four promotions already exceed 32 bits, and the
    // wrap-around is defined and part of the expected values.
    unsigned digest = 0;
    // Target field and promotion are simply added, so the digest is a check value and cannot be
    // turned back into moves.
    for (int i = 0; i < count; ++i)
        digest = digest * 131 + list[i].m_cFrom * 64 + list[i].m_cTo + list[i].m_cPromotion;
    // An empty list gives 0, which is what the White rows without moves hold.
    return digest;
}

} // namespace

TEST(MaterialProbes, AnswersOfTheTable)
{
    for (const TProbeCase& c : PROBE_CASES) {
        // Names the row in each failure below, as all rows share the same expectations. The cast
        // is needed because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << c.m_pPosition << " plies " << int(c.m_cPlies) << " threshold " << c.m_shThreshold
                                        << " balance " << c.m_shBalance);
        // A fresh board for each row, always made with 15; the depth under test reaches the probes
        // only as their plies argument.
        auto board = MakeRootBoard(c.m_pPosition, 15);
        // Ends the whole test, not just this row, because the lines below dereference the board.
        ASSERT_NE(board, nullptr);
        // Taken before the first probe, so the comparison at the end covers all five calls.
        const std::string before = FieldsText(*board);
        // Left uninitialised: only the first n entries may be read after the collecting call.
        TMove list[MAX_MOVES];
        EXPECT_EQ(board->ProbeMaterialRace(c.m_cPlies, c.m_shThreshold, c.m_shBalance), c.m_bRace);
        const uint8_t n = board->CollectMaterialRaceMoves(c.m_cPlies, c.m_shThreshold, c.m_shBalance, list);
        EXPECT_EQ(n, c.m_cRaceMoves);
        // At a Black node the count can be 1 without standing for a listed move, so the entries
        // are not digested there.
        if (c.m_cPlies & 1) {
            EXPECT_EQ(MoveDigest(list, n), c.m_nRaceMoveDigest);
        }
        // Runs on the same board as the calls before it, so a probe that failed to take back a
        // move would also falsify the answers that follow.
        EXPECT_EQ(board->ProbeMaterialGain(c.m_cPlies, c.m_shThreshold, c.m_shBalance), c.m_bGain);
        EXPECT_EQ(board->ProbeMaterialGainWithPawnWeights(c.m_cPlies, c.m_shThreshold, c.m_shBalance), c.m_bGainWithPawnWeights);
        EXPECT_EQ(board->DoAllBlackRepliesLoseMaterialRace(c.m_cPlies), c.m_bRepliesLoseRace);
        // The probes play their moves on the board itself or on copies; either way the fields must
        // read as before, refused moves included.
        EXPECT_EQ(FieldsText(*board), before);
    }
}
