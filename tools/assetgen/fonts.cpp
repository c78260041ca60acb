// Data generator: fonts (first placeholder, being written).
#include "assetgen.h"

void gen_fonts(const GenContext &) {}
