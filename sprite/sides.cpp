// The ship's sprite, which both sides of the fight refer to.
#include "sprite/sides.h"

SPRITE *player = nullptr;
