// Board services of the user interface and the solving front end that the search never asks.
#pragma once

#include <cstdint>

// The boards from the shown board back to its root, both included; 0 when none is shown.
uint16_t CountDisplayedPositions();
