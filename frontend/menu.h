// The main menu, the pause menu and the option pages.
#pragma once

// Start-up: every menu opens on its first item.
void menus_clear_selected();
void menu_screen_init();
void menu_screen_work();
