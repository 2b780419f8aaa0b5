// The library's two entry points, bound by name by hosts that load it. Nothing may
// leave them as an exception: a host written in C or built with another compiler
// could not catch it.

#include "audio/include/audio_play.h"

#include "audio/module/process_module.h"

IAudioPlay* CreateAudioPlay() {
    try {
        return audio::processModule().registry().create();
    } catch (...) {
        // Out of memory: no player, which DeleteAudioPlay accepts.
        return nullptr;
    }
}

void DeleteAudioPlay(IAudioPlay** player) {
    // Nothing to delete: no module is made for it, so a host's clean-up on some thread
    // before its first CreateAudioPlay does not make that thread the players' own.
    if (player == nullptr || *player == nullptr) {
        return;
    }
    audio::processModule().registry().destroy(player);
}
