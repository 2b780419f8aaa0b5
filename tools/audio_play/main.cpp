// audio-play: plays sound files as one play list through the audio library
// (libAudio.so), as a host of the library plays them, or into a WAV file.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "command_line.h"
#include "list_player.h"
#include "platform/terminal_text.h"
#include "platform/termination_signals.h"
#include "wav_capture.h"

namespace {

using audio_play::kExitDone;
using audio_play::kExitFailed;

// A play-list entry holds a path of up to 511 bytes.
constexpr std::size_t kMaxPathBytes = 511;

constexpr const char* kDescription =
    "Plays the files one after the other as one play list of the audio library\n"
    "(libAudio.so), printing each track as it starts and its position about once a\n"
    "second.";

constexpr const char* kFooter =
    "The library plays wav, mp3 and ogg files, by their extension in lower case; a\n"
    "track it cannot play stops the list. Each track starts as the one before ends,\n"
    "as in every host of the library. With --loop the list starts again after\n"
    "its last track until Ctrl-C. The default volume, 50, is the library's own: what\n"
    "a host plays that never sets one. With --wav OUT nothing goes to the sound device:\n"
    "the mixer's output, in real time, is written into OUT as a 16-bit stereo WAV file\n"
    "at 44100 Hz (through OUT.raw-XXXXXX and OUT.part-XXXXXX beside it, removed at the\n"
    "end), also after Ctrl-C. It writes no other file.\n"
    "Exit status: 0 the list ended, or Ctrl-C, SIGTERM or a closed standard output\n"
    "stopped it; 1 failed (a file missing or not played, no player, OUT not written);\n"
    "2 wrong command line.\n";

struct Options {
    audio_play::ListOptions list;
    long volume = 50;
    std::string wav;
};

int failed(const std::string& problem) {
    std::fprintf(stderr, "audio-play: %s\n", problem.c_str());
    return kExitFailed;
}

std::string quoted(const std::string& path) {
    return "'" + platform::terminalSafe(path, platform::LineBreaks::Replace) + "'";
}

// Refuses, before anything plays, a file the list could not even try to open.
std::optional<std::string> fileProblem(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code error;
        const auto status = std::filesystem::status(file, error);
        if (!std::filesystem::exists(status)) {
            return quoted(file) + " does not exist";
        }
        if (std::filesystem::is_directory(status)) {
            return quoted(file) + " is a folder, not a sound file";
        }
    }
    return std::nullopt;
}

// Plays the list in the Qt event loop the library needs; the exit code. The library
// closes its sound device as the application object goes, at the end of this
// function: only then is a capture complete.
int playList(const Options& options, const std::atomic<bool>& stopRequested, int argc,
             char** argv) {
    QCoreApplication application(argc, argv);
    audio_play::ListPlayer player(options.list, stopRequested);
    QTimer::singleShot(0, &application, [&player] { player.start(); });
    return QCoreApplication::exec();
}

int play(Options options, int argc, char** argv) {
    std::atomic<bool> stopRequested{false};
    // Before the library starts its threads, so that they leave the signals to it.
    const platform::TerminationSignals termination([&stopRequested](int) { stopRequested = true; });
    std::unique_ptr<audio_play::WavCapture> capture;
    if (!options.wav.empty()) {
        std::string problem;
        capture = audio_play::WavCapture::begin(options.wav, &problem);
        if (capture == nullptr) {
            return failed(problem);
        }
    }
    options.list.volume = static_cast<int>(options.volume);
    int exitCode = playList(options, stopRequested, argc, argv);
    if (capture != nullptr) {
        const audio_play::SaveResult saved = capture->save();
        if (saved.outcome != audio_play::SaveOutcome::Saved) {
            exitCode = failed(saved.problem);
        }
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // Line by line, also into a pipe or a file, for whoever follows the tracks. A pipe
    // whose reader went away fails the write instead of ending the program before it
    // has saved the WAV file and removed its scratch file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"", "audio-play"};
    tool_cli::describe(app, kDescription, kFooter);
    Options options;
    app.add_option("FILE", options.list.files, "a wav, mp3 or ogg file; several play in order")
        ->required();
    app.add_flag("--loop", options.list.loop, "start the list again after its last track");
    tool_cli::addNumber(app, "--volume", options.volume, 0, 100,
                        "volume in percent of full level (default: 50)", "a volume in percent");
    const CLI::Option* wav =
        app.add_option("--wav", options.wav,
                       "write the mixer's output into this WAV file, not to a device")
            ->type_name("OUT");
    if (const int code = tool_cli::parseOrAnswer(app, argc, argv); code >= 0) {
        return code;
    }
    if (wav->count() > 0 && options.wav.empty()) {
        return tool_cli::refuse(app, "--wav needs a file name");
    }
    for (const std::string& file : options.list.files) {
        if (file.size() > kMaxPathBytes) {
            return tool_cli::refuse(app, "a play list holds paths of up to 511 bytes, not " +
                                             std::to_string(file.size()));
        }
    }
    if (const auto problem = fileProblem(options.list.files)) {
        return failed(*problem);
    }
    return play(std::move(options), argc, argv);
}
