#pragma once

#include <cstdint>
#include <vector>

/// One tone of the completion signal.
struct Tono {
    int frequenzaHz;
    int durataMs;
};

/// The completion signal of the analysis commands: 450 Hz for 180 ms, 380 Hz for 100 ms,
/// 450 Hz for 180 ms.
inline constexpr Tono kToniCompletamento[] = {{450, 180}, {380, 100}, {450, 180}};

/// The completion signal as signed 16-bit mono samples at `campioniAlSecondo` Hz: a sine of
/// half amplitude for each tone, each starting at phase 0.
std::vector<std::int16_t> campioniSegnaleCompletamento(int campioniAlSecondo);

/// Plays the completion signal without waiting for it. Where no sound output can be opened (no
/// sound library or device, a headless session) nothing happens and nothing is reported: the
/// signal is a courtesy, never a reason to fail. A signal asked for while the previous one still
/// plays is skipped.
void suonaSegnaleCompletamento();
