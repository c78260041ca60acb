// Controllers: per-frame callbacks with private data that span several sprites, newest first.
#pragma once

#include <cstdint>

struct CONTROLLER {
    int32_t count;
    void *data;  // freed with the controller
    void (*work)(CONTROLLER *c);
    CONTROLLER *next;
};

extern CONTROLLER *controllers;

// At the head of the list, with count 0 and no data or work; the creator fills them in.
CONTROLLER *controller_add();
void controller_remove(CONTROLLER *c);
void controller_remove_all();
// A work function may remove its own controller and add new ones (they run from the next pass).
void controller_work();
