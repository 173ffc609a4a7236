// The repetition test of the mate searches: a position compared with the boards it was reached
// from, the problem's solving plies bounding how far back an occurrence counts.
#pragma once

class TChessboard;

// The repetition test after a White move: the earlier board whose position the child repeats
// (same side to move, reversible moves in between), or null.
const TChessboard* FindRepeatedPosition(const TChessboard& child);
// Whether a found repetition counts at a node with p plies left (quick mode always).
bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier);
