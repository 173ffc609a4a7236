#include "solving/program_options.h"

TProgramOptions g_ProgramOptions;
