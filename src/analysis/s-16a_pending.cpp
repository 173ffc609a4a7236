// Board services of neighbouring analysis that the king-zone rules call; until they land these
// keep the rules sound.
#include "board/chessboard.h"
#include "board/tables.h"

// STAND-IN: the real routine belongs to the black mobility and material tests; this is its
// plain rule: the cheapest legal White capturer's code (king not counted), 0 when none.
uint8_t TChessboard::GetCheapestWhiteAttackerOfField(int file, int rank) const
{
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersOfFieldLegal(file, rank, attackers);
    uint8_t best = 0;
    for (int i = 0; i < n; ++i) {
        if (attackers[i] >= 64)
            continue;
        const uint8_t code = m_cFields[attackers[i]];
        if (!best || FigureValue(code) < FigureValue(best))
            best = code;
    }
    return best;
}

// STAND-IN: the real counts look one ring further out for fields White does not hold; 1 calls
// the ring open, so no neighbour is taken as shut for lack of them.
uint8_t TChessboard::CountOpenNextRingFieldsQueenRule(uint8_t, int, int) { return 1; }
uint8_t TChessboard::CountOpenNextRingFieldsRookRule(uint8_t, int, int) { return 1; }

// STAND-IN: the real test tells whether every white figure but the pawns is shut in by black
// pawns; no keeps the single-queen pattern from being claimed.
bool TChessboard::AreWhiteFiguresBlockedByBlackPawns() { return false; }

// STAND-IN: the strict immobility test of the black figures; no claims no immobility.
bool TChessboard::AreBlackFiguresImmovable() { return false; }

// STAND-IN: the real test looks for a move of the figure that White cannot punish; yes counts
// the figure as free.
bool TChessboard::HasBlackFigureSafeMove(uint8_t, bool) { return true; }

// STAND-IN: the limited forced-mate probe; no mate found keeps every defence a defence.
bool TChessboard::ProbeForcedMateUpTo7Plies(uint8_t) { return false; }

// STAND-IN: Black's best promotion gain now; the promotion value of the promotion tests.
uint8_t TChessboard::GetMaxBlackPromotionGain() { return GetBestBlackPawnPromotionValue(); }

// STAND-IN: the real test values the white figure Black wins at once; this one takes the most
// valuable white figure (not the king) that any black figure attacks, never less than the truth.
uint8_t TChessboard::GetMaxValueWinnableByBlack()
{
    uint8_t best = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        uint8_t black;
        if ((code & FIGURE_WHITE) && code != WHITE_KING && FigureValue(code) > best &&
            FindBlackAttackerOfFieldInclKing(FileOf(s), RankOf(s), &black))
            best = FigureValue(code);
    }
    return best;
}

// STAND-IN: the real test tells whether every line from the field is shut; no counts the
// figure as mobile.
bool TChessboard::AreAllLinesFromFieldClosed(uint8_t) { return false; }

// STAND-IN: the real test tells whether White's capture on the field leaves the promotion field
// guarded; no keeps the pawn's run doubtful instead of stopped.
bool TChessboard::IsCaptureClearOfPromotionGuard(uint8_t, uint8_t) { return false; }

// STAND-IN: the real test judges whether the black figures can stop the white pawn; no claims no
// unhindered run.
bool TChessboard::TestBlackFigureConstellation(int, int) { return false; }

// STAND-IN: the real test looks for a flight, capture or interposition; yes scores no check as
// unanswerable, which only changes the order of the replies.
bool TChessboard::CanWhiteParryCheck() { return true; }

// STAND-IN: the real test tells whether a white pawn can legally take on the field now; no adds
// no score.
bool TChessboard::CanWhitePawnCaptureOnFieldNow(uint8_t) { return false; }

// STAND-IN: the Black step of the quick-win probe; no proves no win beyond the direct ones.
bool TChessboard::DoAllBlackMovesLoseWithin(uint16_t) { return false; }

// STAND-IN: the real routine scores and sorts the moves for the probe; the list stays as it is.
uint8_t TChessboard::ScoreWhiteMovesForMateProbe(TMove*, uint8_t count) { return count; }

// STAND-IN: the real count of the black men round the black king; the most there can be keeps
// White's material from being called small on that ground.
uint8_t TChessboard::CountBlackMenAroundBlackKing() const { return 255; }

// STAND-IN: the real test tells whether Black's last-moved figure can be won; no leaves the
// deeper recovery of the material race untried.
bool TChessboard::IsLastMovedFigureHanging() { return false; }

// STAND-IN: the real test finds a White pawn move that promotes safely; no leaves the material
// probe to its candidates.
bool TChessboard::HasPromotingWhitePawnMove() { return false; }

// STAND-IN: the real count of the white king's flight fields; none makes no Black reply harmless.
uint8_t TChessboard::CountWhiteKingFlightFields() { return 0; }

// STAND-IN: the real tests of the black figure's reach toward White's 7th-rank pawns and a free
// promotion field; yes keeps every such reply to be answered.
bool TChessboard::CanBlackFigureCaptureSeventhRankPawn(uint8_t) { return true; }
bool TChessboard::CanBlackFigureReachFreePromotionField(uint8_t) { return true; }

// STAND-IN: the real pawn-race test; no refutes no reply by a race.
bool IsWhitePawnRunner(TChessboard&, int, int) { return false; }
