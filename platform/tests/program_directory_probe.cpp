// Prints the program directory it was given, after leaving the folder it was
// started from, for the test that starts it through links and odd argv[0]s.
#include <cstdio>
#include <filesystem>

#include "platform/paths.h"

int main() {
    std::filesystem::current_path("/");
    std::printf("%s\n", platform::programDirectory().c_str());
    return 0;
}
