// Line and pocket tests of the black king's box (the rest are board members).
#pragma once

#include <cstdint>

class TChessboard;

// The list holds a corner field and two edge fields next to a corner, or one such field with
// another listed edge field next to it.
bool IsCornerPocketInFieldList(const uint8_t* fields, uint8_t count);

// The black king's flights for the box counts: neighbours of the (lifted) king that hold no black
// figure and that White does not attack, batteries included; the count of the list, edge fields
// weighing a half when bEdgeWeighted.
uint8_t ListBoxFlights(const TChessboard& board, uint8_t* list);
template <bool bEdgeWeighted>
uint8_t FlightCount(const uint8_t* list, uint8_t n);

// The flight counts of the dead-end tests, the fields next to the black king asked in turn on one
// board: CountBlackKingFlightFieldsFrom, or CountFreeFieldsAroundWithEdgeHalf with bEdgeWeighted.
// Their boxes overlap, so White's attacks, the king lifted, are read once as a set where the set
// can be had. The board must stay as it was made on until the last count.
class TFlightCountsAroundKing {
public:
    explicit TFlightCountsAroundKing(TChessboard& board);
    template <bool bEdgeWeighted>
    uint8_t From(int file, int rank) const;

private:
    const TChessboard& m_Board;
    uint64_t m_nOpen = 0; // free and unattacked, the king lifted
    bool m_bSet;
};
