// Data directory of QORV Ruvo.
#include "core/data_dir.h"

const char *data_dir = "./_ruvo";
