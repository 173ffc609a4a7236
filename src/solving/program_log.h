// The program log (platform/program_log.h) and the solve results it records.
#pragma once

#include "platform/program_log.h"
