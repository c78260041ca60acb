/* SDL's clock in a web page: milliseconds of the page's clock, and SDL_Delay handing the page back
 * to the browser for that long (the game's frame pacing waits there, so the page draws and plays). */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_timer.h"
#include "../SDL_timer_c.h"

static double start_ms = 0;

void SDL_StartTicks(void)
{
	start_ms = emscripten_get_now();
}

Uint32 SDL_GetTicks(void)
{
	return (Uint32)(emscripten_get_now() - start_ms);
}

void SDL_Delay(Uint32 ms)
{
	emscripten_sleep(ms);
}

/* No timer thread: SDL's timers are not used by the game. */
int SDL_SYS_TimerInit(void)
{
	return 0;
}

void SDL_SYS_TimerQuit(void)
{
}

int SDL_SYS_StartTimer(void)
{
	SDL_SetError("Timers are not available in the page");
	return -1;
}

void SDL_SYS_StopTimer(void)
{
}
