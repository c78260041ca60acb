/* The game's display in a web page: SDL 1.2's screen shown on the page's canvas (2D context, the
 * 320x240 picture as it is; the page enlarges it), the keys, the focus and the quit event read from
 * the page. Part of our SDL build for the browser; the screen surface is plain memory. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_video.h"
#include "SDL_mouse.h"
#include "../SDL_sysvideo.h"
#include "../SDL_pixels_c.h"
#include "../../events/SDL_events_c.h"

#define _THIS SDL_VideoDevice *this

#define WEBVID_DRIVER_NAME "web"

struct SDL_PrivateVideoData {
	void *buffer;
	int w, h;
};

/* The page's canvas takes the 16-bit screen: every pixel widened as SDL 1.2 widens 565 to 888 on a
 * desktop's display (shifted, the low bits zero), so the canvas holds exactly the colours of a
 * screenshot of the game. */
EM_JS(void, web_canvas_show, (const Uint16 *pixels, int w, int h, int pitch), {
	var canvas = Module['canvas'];
	if (!canvas) return;
	if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
	var context = Module.qorvContext || (Module.qorvContext = canvas.getContext('2d', { alpha: false }));
	var image = Module.qorvImage;
	if (!image || image.width !== w || image.height !== h)
		image = Module.qorvImage = context.createImageData(w, h);
	var out = image.data;
	var rows = pitch >> 1;
	var at = 0;
	for (var y = 0; y < h; y++) {
		var p = (pixels >> 1) + y * rows;
		for (var x = 0; x < w; x++) {
			var v = HEAPU16[p + x];
			var r = v >> 11, g = (v >> 5) & 63, b = v & 31;
			out[at] = r << 3;
			out[at + 1] = g << 2;
			out[at + 2] = b << 3;
			out[at + 3] = 255;
			at += 4;
		}
	}
	context.putImageData(image, 0, 0);
	Module.qorvFrames = (Module.qorvFrames || 0) + 1;
});

/* Input of the page, queued by its listeners (web/pre.js) as [kind, code, down]:
 * kind 0 a key (code: SDL key number), 1 the focus (down: gained), 2 quit. */
EM_JS(int, web_next_input, (int *out), {
	var queue = Module.qorvInput;
	if (!queue || queue.length === 0) return 0;
	var e = queue.shift();
	HEAP32[out >> 2] = e[0];
	HEAP32[(out >> 2) + 1] = e[1];
	HEAP32[(out >> 2) + 2] = e[2];
	return 1;
});

static int WEB_Available(void)
{
	return 1;
}

static void WEB_DeleteDevice(SDL_VideoDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static int WEB_VideoInit(_THIS, SDL_PixelFormat *vformat)
{
	vformat->BitsPerPixel = 16;
	vformat->BytesPerPixel = 2;
	/* The page's picture is the console's screen; it is enlarged on the page, not by the game. */
	this->info.current_w = 320;
	this->info.current_h = 240;
	return 0;
}

static SDL_Rect **WEB_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags)
{
	return (SDL_Rect **)-1;
}

static SDL_Surface *WEB_SetVideoMode(_THIS, SDL_Surface *current, int width, int height, int bpp, Uint32 flags)
{
	SDL_free(this->hidden->buffer);
	bpp = 16;
	this->hidden->buffer = SDL_calloc(1, width * height * 2);
	if (!this->hidden->buffer) {
		SDL_SetError("Couldn't allocate buffer for requested mode");
		return NULL;
	}
	if (!SDL_ReallocFormat(current, bpp, 0xf800, 0x07e0, 0x001f, 0)) {
		SDL_free(this->hidden->buffer);
		this->hidden->buffer = NULL;
		SDL_SetError("Couldn't allocate new pixel format for requested mode");
		return NULL;
	}
	current->flags = flags & SDL_FULLSCREEN;
	this->hidden->w = current->w = width;
	this->hidden->h = current->h = height;
	current->pitch = current->w * 2;
	current->pixels = this->hidden->buffer;
	return current;
}

static int WEB_AllocHWSurface(_THIS, SDL_Surface *surface)
{
	return -1;
}

static void WEB_FreeHWSurface(_THIS, SDL_Surface *surface)
{
}

static int WEB_LockHWSurface(_THIS, SDL_Surface *surface)
{
	return 0;
}

static void WEB_UnlockHWSurface(_THIS, SDL_Surface *surface)
{
}

static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect *rects)
{
	SDL_Surface *screen = this->screen;
	if (screen && screen->pixels)
		web_canvas_show(screen->pixels, screen->w, screen->h, screen->pitch);
}

static int WEB_SetColors(_THIS, int firstcolor, int ncolors, SDL_Color *colors)
{
	return 1;
}

static void WEB_VideoQuit(_THIS)
{
	if (this->screen && this->screen->pixels == this->hidden->buffer)
		this->screen->pixels = NULL;
	SDL_free(this->hidden->buffer);
	this->hidden->buffer = NULL;
}

static void WEB_InitOSKeymap(_THIS)
{
}

static void WEB_PumpEvents(_THIS)
{
	int e[3];
	while (web_next_input(e)) {
		if (e[0] == 0) {
			SDL_keysym key;
			SDL_memset(&key, 0, sizeof key);
			key.sym = (SDLKey)e[1];
			key.scancode = (Uint8)e[1];
			SDL_PrivateKeyboard(e[2] ? SDL_PRESSED : SDL_RELEASED, &key);
		} else if (e[0] == 1) {
			SDL_PrivateAppActive(e[2], SDL_APPINPUTFOCUS);
		} else if (e[0] == 2) {
			SDL_PrivateQuit();
		}
	}
}

static SDL_VideoDevice *WEB_CreateDevice(int devindex)
{
	SDL_VideoDevice *device = (SDL_VideoDevice *)SDL_calloc(1, sizeof(SDL_VideoDevice));
	if (device)
		device->hidden = (struct SDL_PrivateVideoData *)SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->VideoInit = WEB_VideoInit;
	device->ListModes = WEB_ListModes;
	device->SetVideoMode = WEB_SetVideoMode;
	device->SetColors = WEB_SetColors;
	device->UpdateRects = WEB_UpdateRects;
	device->VideoQuit = WEB_VideoQuit;
	device->AllocHWSurface = WEB_AllocHWSurface;
	device->LockHWSurface = WEB_LockHWSurface;
	device->UnlockHWSurface = WEB_UnlockHWSurface;
	device->FreeHWSurface = WEB_FreeHWSurface;
	device->InitOSKeymap = WEB_InitOSKeymap;
	device->PumpEvents = WEB_PumpEvents;
	device->free = WEB_DeleteDevice;
	return device;
}

VideoBootStrap WEB_bootstrap = {
	WEBVID_DRIVER_NAME, "the game's canvas in a web page",
	WEB_Available, WEB_CreateDevice
};
