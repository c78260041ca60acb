// Data generator: levels (first placeholder, being written).
#include "assetgen.h"

void gen_levels(const GenContext &) {}
