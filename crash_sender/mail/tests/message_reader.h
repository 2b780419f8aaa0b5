#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace crash_mail::testing {

// `bytes` as lower-case hexadecimal digits, two per byte.
std::string hex(const std::string& bytes);

// The "key=value" lines that check_message.py prints for `message`, whose
// attachment should hold the bytes of the file `attachment`. Empty when the script
// cannot be run.
std::map<std::string, std::string> readMessage(const std::filesystem::path& message,
                                               const std::filesystem::path& attachment);

} // namespace crash_mail::testing
