// update-tool unpack ARCHIVE [--dir DIR]: unpacks through the unpacking library
// loaded by name, as a task's DEC entry does, showing its progress. Ctrl-C or
// SIGTERM stops it cleanly: the member being written is left out.
// Exit codes: 0 unpacked, 1 failed, 2 usage, 3 stopped before the disk's free
// space fell below its reserve, 128 + the signal's number when stopped by one.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

#include "command_line.h"
#include "commands.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "platform/termination_signals.h"
#include "progress_printer.h"
#include "update/engine/base/task_record.h"
#include "update/engine/worker/unpack_job.h"
#include "update/unzip/unzip_exports.h"

namespace update_tool {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitNoSpace = 3;
constexpr int kExitBySignal = 128;
constexpr auto kCancelPoll = std::chrono::milliseconds(100);

// One line on standard error for every way the unpacking can end but success.
int reportResult(int result, int stopSignal, const std::filesystem::path& archive,
                 const std::filesystem::path& directory) {
    switch (result) {
    case kUnzipDone:
        return 0;
    case kUnzipCancelled:
        std::fprintf(stderr,
                     "update-tool unpack: stopped by signal %d; the member being unpacked was "
                     "left out, those before it are in '%s'\n",
                     stopSignal, directory.c_str());
        return kExitBySignal + stopSignal;
    case kUnzipNoSpace:
        std::fprintf(stderr,
                     "update-tool unpack: stopped: no space left for '%s' in '%s' without "
                     "eating into the disk's reserve\n",
                     archive.c_str(), directory.c_str());
        return kExitNoSpace;
    default:
        std::fprintf(stderr,
                     "update-tool unpack: failed: '%s' is damaged, is not an archive, or holds "
                     "members that were refused (--trace tells which)\n",
                     archive.c_str());
        return kExitFailed;
    }
}

struct UnpackArguments {
    std::string archive;
    std::string directory; // empty: the current folder
};

int runUnpack(const UnpackArguments& arguments) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path archive = fs::absolute(arguments.archive, error);
    const fs::path directory =
        arguments.directory.empty() ? fs::current_path(error) : fs::path(arguments.directory);
    if (!fs::is_regular_file(archive, error)) {
        std::fprintf(stderr, "update-tool unpack: no archive '%s'\n", archive.c_str());
        return kExitFailed;
    }
    fs::create_directories(directory, error);
    fs::current_path(directory, error);
    if (error) {
        std::fprintf(stderr, "update-tool unpack: cannot enter '%s': %s\n", directory.c_str(),
                     error.message().c_str());
        return kExitFailed;
    }
    const platform::SharedLibrary library("Unzip.dll", {platform::programDirectory()});
    const auto onUpdateFile =
        reinterpret_cast<int (*)(const char*)>(library.symbol("OnUpdateFile"));
    const auto unzipComplete =
        reinterpret_cast<float (*)(const char*)>(library.symbol("UnzipComplete"));
    const auto unzipCancel = reinterpret_cast<void (*)(const char*)>(library.symbol("UnzipCancel"));
    if (!onUpdateFile || !unzipComplete) {
        std::fprintf(stderr, "update-tool unpack: no unpacking library: %s\n",
                     library.error().c_str());
        return kExitFailed;
    }

    // Taken before any thread starts. A library that cannot be asked to stop is
    // left to Ctrl-C's usual effect.
    std::atomic<int> stopSignal{0};
    std::optional<platform::TerminationSignals> signals;
    if (unzipCancel) {
        signals.emplace([&stopSignal](int signal) { stopSignal = signal; });
    }

    update::sUpdateStruct record;
    record.nListIndex = -1;
    const long sizeKb = static_cast<long>(fs::file_size(archive, error) / 1024);
    ProgressPrinter printer(record, ::isatty(STDERR_FILENO) == 1);
    record.sizeKb = sizeKb;
    printer.start();
    update::UnpackJob progressJob{&record, archive.string(), unzipComplete};
    std::thread progress([&progressJob] { update::UnzipProgressThread(progressJob); });
    update::UnpackJob callJob{&record, archive.string(), [onUpdateFile](const char* path) {
                                  return static_cast<float>(onUpdateFile(path));
                              }};
    int result = kUnzipFailed;
    std::thread call([&callJob, &result] { result = update::UnzipCallThread(callJob); });
    // Asked again at every look: a request made before the call has begun is
    // not seen by it.
    while (!callJob.waitDone(kCancelPoll)) {
        if (stopSignal != 0) {
            unzipCancel(archive.c_str());
        }
    }
    call.join();
    progressJob.markDone();
    progress.join();
    if (result == kUnzipDone) {
        record.fProgress = 1.0f;
    }
    printer.stop();
    return reportResult(result, stopSignal, archive, directory);
}

} // namespace

CommandWork addUnpack(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("unpack", "unpack an archive with the library");
    command->footer("Unpacks into --dir (made if missing), else the current folder, through the\n"
                    "unpacking library beside the program. Ctrl-C or SIGTERM stops it cleanly:\n"
                    "the member being written is left out.\n"
                    "Exit status: 0 unpacked, 1 failed, 2 wrong command line, 3 stopped before\n"
                    "the disk's free space fell below its reserve, 128+N stopped by signal N.\n");
    auto arguments = std::make_shared<UnpackArguments>();
    command->add_option("ARCHIVE", arguments->archive, "the archive (zip, rar, 7z, tar...)")
        ->required();
    command
        ->add_option("--dir", arguments->directory,
                     "where it unpacks (default: the current folder)")
        ->type_name("DIR");
    return [arguments] { return runUnpack(*arguments); };
}

} // namespace update_tool
