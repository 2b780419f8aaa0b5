#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder the running program was started from (no trailing separator): the
// folder of the path it was started through (argv[0] with a '/', absolute, links
// not followed) when that path leads to the running executable, so a program
// started through a link works in the link's folder; otherwise the folder that
// holds the executable. Update installs games relative to it. Taken once, before
// main() runs. Empty when the kernel cannot tell.
std::filesystem::path programDirectory();

// A path as a peer or a file written on Windows holds it, with '\'
// separators, turned into a Linux path with '/'.
std::string pathFromPeer(std::string_view peerPath);

// Joins a directory and a name with exactly one separator: trailing separators of
// `directory` and leading separators of `name` are dropped first ('\' and '/' both
// count). `name` may come from a peer, so its '\' are translated.
std::string joinPath(std::string_view directory, std::string_view name);

} // namespace platform
