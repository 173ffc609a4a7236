// STAND-IN: the save-register dialog asks for the largest file in MB and whether to compress,
// and ends with IDOK only for a size of 1 or more; until it is here the save takes its defaults
// (32 MB, uncompressed) without asking.
#include <cstdint>

int32_t g_nSaveRegisterMaxMB = 32;
bool g_bSaveRegisterCompress = false;

int ShowSaveRegisterDialog()
{
    return 1;
}
