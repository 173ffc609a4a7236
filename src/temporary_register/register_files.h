// Saving a problem's temporary register to a .tmpReg file and loading it again, so that a later
// solve of the problem starts with what an earlier one proved. The window's save and load
// commands call these; the file format and its writer and loader are those of
// TAggregatedTemporaryChessboardRegister (temporary_register.h).
#pragma once

#include <cstdint>
#include <string>

class TChessboard;
class TChessProblem;

// The default file of a problem: "SavedTmpRegisterData/" in the user's folder of the program,
// named after the position id of the start board.
std::string GetTemporaryRegisterFileName(const TChessboard& start);

// The largest odd number of plies not above the problem's: the level a save starts at.
uint16_t TemporaryRegisterTopLevel(uint16_t plies);

struct TTemporaryRegisterSaveResult {
    bool m_bComplete = true;        // every level was written
    uint16_t m_shLevelReached = 0;  // else the level the size limit stopped
    uint64_t m_nBytesWritten = 0;   // of the image, before any packing
};

// Writes the register's levels, longest first, within maxMegabytes (packed: an image of up to
// five times that, at most 1 GiB, packed into an LZ4-format container; without the memory for
// that, or when the packing fails, unpacked). The file is written beside and renamed, so a
// failure keeps the older one. No folder is made: a missing one fails the opening. Failures
// throw a text; *pOpened (when given) tells whether the file could be opened for writing.
TTemporaryRegisterSaveResult SaveTemporaryRegisterFile(TChessProblem& problem, const std::string& path,
                                                       uint32_t maxMegabytes, bool bCompress,
                                                       bool* pOpened = nullptr);

// Adds the file's results to the problem's register, sized for the start board; with bLog the
// load log and the unpacked image are written too. False when the file held invalid records.
// Failures throw a text and leave the register as it was, apart from its sizing.
bool LoadTemporaryRegisterFile(TChessProblem& problem, const std::string& path, bool bLog);
