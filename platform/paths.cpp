#include "paths.h"

#include <cerrno>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The folder of the path the program was started through (argv[0] when it names a
// path, made absolute against the current directory at start-up, its links left as
// they are), when that path leads to the running executable; else the folder of the
// executable itself, links resolved; empty when the kernel cannot tell.
std::filesystem::path findProgramDirectory() {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string_view startedAs = program_invocation_name; // glibc's copy of argv[0]
    if (startedAs.find('/') != std::string_view::npos) {
        const fs::path startedThrough = fs::absolute(startedAs, error).lexically_normal();
        if (!error && fs::equivalent(startedThrough, "/proc/self/exe", error)) {
            return startedThrough.parent_path();
        }
    }
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

const std::filesystem::path& startingProgramDirectory() {
    static const std::filesystem::path directory = findProgramDirectory();
    return directory;
}

// Taken before main() runs: a relative argv[0] means something only against the
// folder the program was started from, which the program may leave.
[[maybe_unused]] const std::filesystem::path& g_takenAtStart = startingProgramDirectory();

} // namespace

std::filesystem::path programDirectory() {
    return startingProgramDirectory();
}

std::string pathFromPeer(std::string_view peerPath) {
    std::string path(peerPath);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

std::string joinPath(std::string_view directory, std::string_view name) {
    while (!directory.empty() && isSeparator(directory.back())) {
        directory.remove_suffix(1);
    }
    while (!name.empty() && isSeparator(name.front())) {
        name.remove_prefix(1);
    }
    std::string joined(directory);
    joined += '/';
    joined += pathFromPeer(name);
    return joined;
}

} // namespace platform
