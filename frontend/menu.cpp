// The menus (not yet built).
#include "frontend/menu.h"

void menus_clear_selected() {}
void menu_screen_init() {}
void menu_screen_work() {}
