#include "audio/include/audio_play.h"

IAudioPlay* CreateAudioPlay() {
    return nullptr;
}

void DeleteAudioPlay(IAudioPlay** player) {
    if (player != nullptr && *player != nullptr) {
        delete *player;
        *player = nullptr;
    }
}
