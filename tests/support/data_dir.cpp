// Data directory of the test programs: the build's generated episode-1 data, repointable by a test.
#include "core/data_dir.h"

const char *data_dir = QORV_TEST_DATA_DIR;
