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

// The fifth stage ends by itself 60.5 seconds after it began; its file may give no entry.
inline constexpr int32_t LAST_LEVEL = 5;

// Reads the file of that level into the list; returns the number of entries. A file that is
// missing, cannot be read or gives no entry (but that of LAST_LEVEL) ends the program.
int level_load(int level);
// Reads the file of every level a game can reach, as level_load does, when the game starts: levels 1 to
// LAST_LEVEL and after them each one that follows a level with a boss. A damaged file thus ends the
// program before any score exists, and the stages start from what was read here, not from the files.
void level_episode_read();
// Puts the entries read for that level into the list, as level_load would have read them; returns their
// number (0 for a level that was not read).
int level_episode_start(int level);
// Reads the lines of an open level file onto the head of the list; path names it in warnings.
// Returns the number of entries read.
int level_parse(FILE *f, const char *path);
// Frees every entry; the list is empty after it.
void level_free();
