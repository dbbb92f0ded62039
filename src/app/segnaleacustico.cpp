/*
 * Turns the tone table into sound on a detached thread, one signal at a time. On Windows each tone
 * goes to the system beep; elsewhere the tones are computed as samples and written to the default
 * ALSA device, through functions looked up while the program runs. An atomic flag, raised by the
 * caller and lowered by the thread when playing ends, makes overlapping requests drop out.
 */
#include "app/segnaleacustico.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

std::vector<std::int16_t> campioniSegnaleCompletamento(int campioniAlSecondo)
{
    std::vector<std::int16_t> campioni;
    for (const Tono& tono : kToniCompletamento) {
        // Multiplying before dividing keeps the fraction of a second: at 44100 Hz, 180 ms give
        // 7938 samples and 100 ms give 4410, so the whole signal has 20286.
        const long n = static_cast<long>(campioniAlSecondo) * tono.durataMs / 1000;
        for (long i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / campioniAlSecondo;
            // 16383 is about half the 16-bit maximum, so the rounded value fits the cast.
            campioni.push_back(static_cast<std::int16_t>(
                std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * tono.frequenzaHz * t))));
        }
    }
    return campioni;
}

namespace {

std::atomic<bool> inRiproduzione{false};

#ifdef _WIN32

void riproduci()
{
    // Beep returns only when its tone has ended, so the tones follow one another without a timer.
    for (const Tono& tono : kToniCompletamento)
        Beep(static_cast<DWORD>(tono.frequenzaHz), static_cast<DWORD>(tono.durataMs));
}

#else

// The few entry points of the ALSA library, looked up at run time so that the program neither
// needs the library to build nor to start.
using snd_pcm_t = struct _snd_pcm;
using FnOpen = int (*)(snd_pcm_t**, const char*, int, int);
using FnSetParams = int (*)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned);
using FnWritei = long (*)(snd_pcm_t*, const void*, unsigned long);
using FnPcm = int (*)(snd_pcm_t*);
using FnErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using FnSetErrorHandler = int (*)(FnErrorHandler);

constexpr int kStreamPlayback = 0;      // SND_PCM_STREAM_PLAYBACK
constexpr int kFormatS16LE = 2;         // SND_PCM_FORMAT_S16_LE
constexpr int kAccessRwInterleaved = 3; // SND_PCM_ACCESS_RW_INTERLEAVED
constexpr unsigned kCampioniAlSecondo = 44100;

void silenzioso(const char*, int, const char*, int, const char*, ...) {}

void riproduci()
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    const auto open = reinterpret_cast<FnOpen>(dlsym(alsa, "snd_pcm_open"));
    const auto setParams = reinterpret_cast<FnSetParams>(dlsym(alsa, "snd_pcm_set_params"));
    const auto writei = reinterpret_cast<FnWritei>(dlsym(alsa, "snd_pcm_writei"));
    const auto drain = reinterpret_cast<FnPcm>(dlsym(alsa, "snd_pcm_drain"));
    const auto close = reinterpret_cast<FnPcm>(dlsym(alsa, "snd_pcm_close"));
    const auto setErrorHandler =
        reinterpret_cast<FnSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    // The error handler is left out of this test because the signal can play without it.
    if (open && setParams && writei && drain && close) {
        // Without a sound card the library would print its complaints on standard error.
        if (setErrorHandler)
            setErrorHandler(&silenzioso);
        snd_pcm_t* pcm = nullptr;
        if (open(&pcm, "default", kStreamPlayback, 0) == 0 && pcm) {
            // One channel, resampling allowed, and a latency of 100000 microseconds.
            if (setParams(pcm, kFormatS16LE, kAccessRwInterleaved, 1, kCampioniAlSecondo, 1, 100000) == 0) {
                const auto campioni = campioniSegnaleCompletamento(static_cast<int>(kCampioniAlSecondo));
                // With one channel a frame is one sample, so the vector's size is the frame count.
                // Draining waits until the queued samples have been played; closing straight away
                // would cut them off.
                if (writei(pcm, campioni.data(), campioni.size()) >= 0)
                    drain(pcm);
            }
            close(pcm);
        }
    }
    dlclose(alsa);
}

#endif

} // namespace

void suonaSegnaleCompletamento()
{
    // The exchange tests and raises the flag in one step, so of two simultaneous callers only one
    // starts a thread.
    if (inRiproduzione.exchange(true))
        return;
    // The tones take half a second: they must not hold up the run or the user interface.
    std::thread([] {
        riproduci();
        inRiproduzione = false;
    }).detach();
}
