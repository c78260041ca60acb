// Data generator: music (first placeholder, being written).
#include "assetgen.h"

void gen_music(const GenContext &) {}
