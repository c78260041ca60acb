// Data generator: sounds (first placeholder, being written).
#include "assetgen.h"

void gen_sounds(const GenContext &) {}
