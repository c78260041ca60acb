// Data generator: images (first placeholder, being written).
#include "assetgen.h"

void gen_images(const GenContext &) {}
