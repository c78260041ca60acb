// Data generator: every picture of one episode, family by family, in the episode's palette.
#include "assetgen.h"
#include "img_common.h"

void gen_images(const GenContext &ctx)
{
    const Theme &t = theme_for(ctx.episode);
    gen_player_images(ctx, t);
    gen_enemy_images(ctx, t);
    gen_boss_images(ctx, t);
    gen_effect_images(ctx, t);
    gen_item_images(ctx, t);
    gen_scene_images(ctx, t);
}
