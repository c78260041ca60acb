// Data directory of QORV Episode 1.
#include "core/data_dir.h"

const char *data_dir = "./_episode1";
