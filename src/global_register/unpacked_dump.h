// The tools' copy of the decoded data of a loaded LZ4 file, beside it as "<file>.unpacked",
// in the customised version while Ctrl and Shift are held. The loaders run on threads that
// cannot read the keyboard: the window sets this from the key state where it starts work that
// may load data.
#pragma once
#include <atomic>

extern std::atomic<bool> g_bDumpUnpackedPrecalcData;
