#include "temp_name.h"

#include <atomic>

#include <unistd.h>

namespace unzip {

std::string nextTempName() {
    static std::atomic<unsigned> counter{0};
    // Asked once: a system call per member is measurable in archives of
    // thousands of small files.
    static const std::string prefix = ".unzip-" + std::to_string(::getpid()) + "-";
    return prefix + std::to_string(counter++);
}

} // namespace unzip
