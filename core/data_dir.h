// The data directory the program reads its files from.
#pragma once

// Fixed by each program ("./_episode1", "./_ruvo"); tests point it at a fixture folder.
extern const char *data_dir;
