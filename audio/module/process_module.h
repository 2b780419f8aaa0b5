#pragma once

// The one module of the process, made by the first CreateAudioPlay on its thread.
//
// Lifetime: the module is never deleted, so players the host never deleted stay
// reachable and safe to call. It is torn down (engine closed, hidden object deleted)
// once, at the first of: the QCoreApplication's destruction (its post routines run
// while Qt still works and before static destruction, when SDL's thread would still
// be running) or the process's exit / the library's unloading (for hosts that never
// made a QCoreApplication). It is not set up again: players made afterwards (under a
// second QCoreApplication, say) are refused by the closed engine and play nothing.
//
// The engine is pumped as soon as a QCoreApplication exists: at once when there is
// one, else from its constructor (a pre routine). Until then no track moves on.

#include "audio/module/audio_module.h"

namespace audio {

AudioModule& processModule();

} // namespace audio
