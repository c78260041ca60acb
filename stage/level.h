// Level files: the timed lines of a stage script.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Reads the file of that level into the list; returns the number of entries. A file that is
// missing or gives no entry ends the program.
int level_load(int level);
// Reads the lines of an open level file onto the head of the list; path names it in warnings.
// Returns the number of entries read.
int level_parse(FILE *f, const char *path);
// Frees every entry; the list is empty after it.
void level_free();
