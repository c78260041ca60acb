// Level files: the timed lines of a stage script.
#pragma once

#include <cstdint>

struct LEVEL_ENTRY {
    uint32_t time;
    char command;
    char name[128];
    int32_t param;
    int32_t done;
    LEVEL_ENTRY *next;
};

// Newest first: the reverse of the file's order.
extern LEVEL_ENTRY *level_entries;

int level_load(int level);
