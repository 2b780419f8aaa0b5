// A host that never deletes its players, for the teardown tests: it plays the files it
// is given and returns from main with everything still playing.
//
// usage: audio-teardown-probe MODE LONG_FILE FILE...
//   app        a QCoreApplication made first, its loop run briefly
//   no-app     no QCoreApplication at all
//   app-later  players made and the list started before the QCoreApplication exists;
//              fails (2) when the list does not play to its end by itself within 15 s
//              once the application exists (the pump starts with it)
//
// The player of LONG_FILE must still be playing when main returns (else 4), and the
// engine must be closed when the application has ended (app: else 5) and by the time
// the process's last exit handler runs (else 3): that handler then calls every
// operation on a player of the closed engine.

#include "audio/include/audio_play.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

IAudioPlay* g_longPlayer = nullptr;

// Registered before the library's own handler, so it runs after it.
void checkTornDownAtExit() {
    if (g_longPlayer->GetPosition() != 0) {
        std::fprintf(stderr, "the engine still plays at exit\n");
        std::_Exit(3);
    }
    g_longPlayer->Stop();
    g_longPlayer->PlayCurrent();
    g_longPlayer->SetVolume(80);
    g_longPlayer->Pause();
    g_longPlayer->Resume();
    g_longPlayer->SetPosition(10);
    g_longPlayer->Next();
    g_longPlayer->Previous();
    IAudioPlay* late = CreateAudioPlay();
    late->AddFile("late.wav");
    late->PlayList();
    DeleteAudioPlay(&late);
}

void runLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Two players play the first file, a third is made and deleted, and the rest of the
// files make a play list; nothing is deleted afterwards.
IAudioPlay* startPlayers(int count, char** files) {
    IAudioPlay* first = CreateAudioPlay();
    first->Play(files[0]);
    g_longPlayer = first;
    IAudioPlay* second = CreateAudioPlay();
    second->SetVolume(30);
    second->Play(files[0]);
    IAudioPlay* deleted = CreateAudioPlay();
    DeleteAudioPlay(&deleted);
    IAudioPlay* list = CreateAudioPlay();
    for (int file = 1; file < count; ++file) {
        list->AddFile(files[file]);
    }
    list->PlayList();
    return list;
}

// 0 while the long file still has a position, else 4 (the exit check would prove nothing).
int stillPlaying() {
    return g_longPlayer->GetPosition() > 0 ? 0 : 4;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: audio-teardown-probe app|no-app|app-later FILE...\n");
        return 64;
    }
    std::atexit(&checkTornDownAtExit);
    const std::string mode = argv[1];
    if (mode == "app") {
        int result = 0;
        {
            QCoreApplication application(argc, argv);
            startPlayers(argc - 2, argv + 2);
            runLoopFor(300);
            result = stillPlaying();
        }
        // The application's end closed the engine, long before static destruction.
        if (g_longPlayer->GetPosition() != 0) {
            std::fprintf(stderr, "the engine still plays after the application\n");
            return 5;
        }
        return result;
    }
    if (mode == "no-app") {
        startPlayers(argc - 2, argv + 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return stillPlaying();
    }
    if (mode == "app-later") {
        IAudioPlay* list = startPlayers(argc - 2, argv + 2);
        QCoreApplication application(argc, argv);
        const QDeadlineTimer deadline(15000);
        while (list->IsPlaying() && !deadline.hasExpired()) {
            runLoopFor(50);
        }
        return list->IsPlaying() ? 2 : stillPlaying();
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 64;
}
