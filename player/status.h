// The status line: score, lives and weapons drawn over the top of the stage.
#pragma once

void status_line();
