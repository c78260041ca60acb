/* The game's sound in a web page: Web Audio asks for the next buffer of the size the game opened
 * (256 samples) and SDL's mixing callback fills it then, on the page's one thread, so the mixed
 * sound is the very stream a native build mixes. A hash of the first seconds after the first sound
 * lets the page's test compare it with the native one. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_audio.h"
#include "../SDL_audio_c.h"
#include "../SDL_audiomem.h"
#include "../SDL_sysaudio.h"

#undef _THIS
#define _THIS SDL_AudioDevice *this

#define WEBAUD_DRIVER_NAME "web"

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;
	Uint32 mixlen;
};

static SDL_AudioDevice *web_audio = NULL;

/* The post-mix hash: FNV-1a over the bytes from the first one that is not silence, up to
 * Module.qorvSoundBytes of them (Module.qorvSound shows it as it grows). */
static Uint32 sound_hash = 2166136261u;
static Uint32 sound_bytes = 0;
static int sound_started = 0;

EM_JS(Uint32, web_sound_limit, (void), {
	return Module.qorvSoundBytes || 264600;
});

EM_JS(void, web_sound_report, (Uint32 hash, Uint32 bytes), {
	Module.qorvSound = { hash: hash >>> 0, bytes: bytes };
});

static void note_mixed(const Uint8 *buf, Uint32 len)
{
	const Uint32 limit = web_sound_limit();
	Uint32 i;
	for (i = 0; i < len && sound_bytes < limit; i++) {
		if (!sound_started && buf[i] == 0)
			continue;
		sound_started = 1;
		sound_hash = (sound_hash ^ buf[i]) * 16777619u;
		sound_bytes++;
	}
	web_sound_report(sound_hash, sound_bytes);
}

/* Called by the page's audio node for each buffer: the mixed samples, or NULL while paused. */
EMSCRIPTEN_KEEPALIVE Uint8 *web_audio_mix(void)
{
	SDL_AudioDevice *audio = web_audio;
	if (!audio || !audio->enabled)
		return NULL;
	if (audio->paused) {
		SDL_memset(audio->hidden->mixbuf, audio->spec.silence, audio->hidden->mixlen);
	} else {
		SDL_memset(audio->hidden->mixbuf, audio->spec.silence, audio->hidden->mixlen);
		audio->spec.callback(audio->spec.userdata, audio->hidden->mixbuf, audio->hidden->mixlen);
		note_mixed(audio->hidden->mixbuf, audio->hidden->mixlen);
	}
	return audio->hidden->mixbuf;
}

/* Opens the page's audio at the game's rate; 0 where the browser has no Web Audio. */
EM_JS(int, web_audio_open, (int freq, int channels, int samples), {
	var Context = typeof AudioContext !== 'undefined' ? AudioContext :
		(typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
	if (!Context) { Module.qorvNoSound = 'this browser has no Web Audio'; return 0; }
	var context;
	try {
		context = new Context({ sampleRate: freq });
	} catch (e) {
		Module.qorvNoSound = 'the browser refused to open sound: ' + e;
		return 0;
	}
	var node = context.createScriptProcessor(samples, 0, channels);
	node.onaudioprocess = function (event) {
		var out = event.outputBuffer;
		var buf = Module._web_audio_mix();
		var n = out.length;
		for (var c = 0; c < channels; c++) {
			var data = out.getChannelData(c);
			if (!buf) { data.fill(0); continue; }
			var p = (buf >> 1) + c;
			for (var i = 0; i < n; i++, p += channels) data[i] = HEAP16[p] / 32768;
		}
	};
	node.connect(context.destination);
	if (context.state !== 'running' && context.resume) context.resume();
	Module.qorvAudio = { context: context, node: node };
	return 1;
});

EM_JS(void, web_audio_close, (void), {
	var audio = Module.qorvAudio;
	if (!audio) return;
	audio.node.onaudioprocess = null;
	audio.node.disconnect();
	audio.context.close();
	Module.qorvAudio = null;
});

static int WEBAUD_Available(void)
{
	return 1;
}

static void WEBAUD_CloseAudio(_THIS)
{
	web_audio_close();
	web_audio = NULL;
	SDL_FreeAudioMem(this->hidden->mixbuf);
	this->hidden->mixbuf = NULL;
}

static int WEBAUD_OpenAudio(_THIS, SDL_AudioSpec *spec)
{
	/* Signed 16-bit samples, as the game asks; other formats are converted by SDL. */
	spec->format = AUDIO_S16SYS;
	SDL_CalculateAudioSpec(spec);
	this->hidden->mixlen = spec->size;
	this->hidden->mixbuf = (Uint8 *)SDL_AllocAudioMem(this->hidden->mixlen);
	if (!this->hidden->mixbuf)
		return -1;
	if (!web_audio_open(spec->freq, spec->channels, spec->samples)) {
		SDL_FreeAudioMem(this->hidden->mixbuf);
		this->hidden->mixbuf = NULL;
		SDL_SetError("no sound in this browser");
		return -1;
	}
	web_audio = this;
	/* No audio thread: the page calls the mixer. */
	return 1;
}

static void WEBAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static void WEBAUD_NoLock(_THIS)
{
}

static SDL_AudioDevice *WEBAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *device = (SDL_AudioDevice *)SDL_calloc(1, sizeof(SDL_AudioDevice));
	if (device)
		device->hidden = (struct SDL_PrivateAudioData *)SDL_calloc(1, sizeof *device->hidden);
	if (!device || !device->hidden) {
		SDL_OutOfMemory();
		SDL_free(device);
		return NULL;
	}
	device->OpenAudio = WEBAUD_OpenAudio;
	device->CloseAudio = WEBAUD_CloseAudio;
	/* The mixer runs between the game's frames, never beside them. */
	device->LockAudio = WEBAUD_NoLock;
	device->UnlockAudio = WEBAUD_NoLock;
	device->free = WEBAUD_DeleteDevice;
	return device;
}

AudioBootStrap WEBAUD_bootstrap = {
	WEBAUD_DRIVER_NAME, "Web Audio of the page",
	WEBAUD_Available, WEBAUD_CreateDevice
};
