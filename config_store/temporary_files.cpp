/*
 * Names, recognises and removes the temporary files of saves. temporaryPathBeside builds a name
 * that isTemporaryNameOf accepts. removeStaleTemporaries scans the target's folder with that test
 * and unlinks regular files that match. The counter is the only state shared between saves, and it
 * is atomic so concurrent threads draw distinct numbers.
 */
#include "config_store/temporary_files.h"

#include <atomic>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config_store {

namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";

// One or more decimal digits, all of `text`.
bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Closes the folder stream when the scope ends.
struct FolderStream {
    DIR* stream;
    ~FolderStream() {
        if (stream != nullptr) {
            ::closedir(stream);
        }
    }
};

} // namespace

std::filesystem::path temporaryPathBeside(const std::filesystem::path& target) {
    // Unique per process and save, so two handles saving the same file at once never
    // share a temporary file.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = target;
    // The suffix lengthens the file name rather than adding a path component. With process id 42
    // and counter 3, "/d/a.lcf" becomes "/d/a.lcf.tmp-42-3".
    temporary +=
        std::string(kTemporaryInfix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return temporary;
}

bool isTemporaryNameOf(std::string_view name, std::string_view targetName) {
    // For target "a.lcf": "a.lcf.tmp-42-3" matches. "a.lcf.tmp-42-" does not, because its second
    // digit run is empty. "a.lcf.tmp-42-3-1" does not, because the split is at the first dash and
    // "3-1" is not all digits.
    if (!name.starts_with(targetName) ||
        !name.substr(targetName.size()).starts_with(kTemporaryInfix)) {
        return false;
    }
    const std::string_view numbers = name.substr(targetName.size() + kTemporaryInfix.size());
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && isDigits(numbers.substr(0, dash)) &&
           isDigits(numbers.substr(dash + 1));
}

void removeStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string targetName = target.filename().string();
    const FolderStream folderStream{::opendir(folder.c_str())};
    // If the folder cannot be opened, nothing is removed and the save goes on.
    if (folderStream.stream == nullptr) {
        return;
    }
    // Names are stated and unlinked relative to the open folder, so both calls act in the folder
    // that was listed.
    const int folderFd = ::dirfd(folderStream.stream);
    while (const dirent* entry = ::readdir(folderStream.stream)) {
        struct stat info {};
        // With AT_SYMLINK_NOFOLLOW, a link bearing a temporary name is not regular and is left in
        // place.
        if (isTemporaryNameOf(entry->d_name, targetName) &&
            ::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
}

} // namespace config_store
