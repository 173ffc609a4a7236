// The fields White attacks, the whole board at once: bit i answers IsFieldAttackedByWhite for
// field i. A count of flights or of a free ring asks many fields of one board; each attacker's
// lines are walked once for all of them.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// False, leaving `attacked` alone, where a figure the test reads stands off the board (a white
// king or a listed slider off it): the field tests alone know the answers then.
bool FieldsAttackedByWhite(const TChessboard& board, uint64_t& attacked);

// The fields of a set that IsFieldAttackedByWhite finds unattacked, asked as a whole: the fields
// share the attackers and the board's counts. occupied: the board's OccupiedFields, which a
// caller has in hand (the lone slider's lines read it).
uint64_t WhiteUnattackedFields(const TChessboard& board, uint64_t targets, uint64_t occupied);
