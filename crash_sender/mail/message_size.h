#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace crash_mail {

// The size in octets of the crash mail as the dialogue sends it after DATA, up to
// and including the line end that the end-of-data command begins with: what a
// server that announces SIZE (RFC 1870) compares with its limit. Made of the header
// and text-part units as they will be sent, and of the attachments' part headers and
// Base64 text for the files as they are now (a file that cannot be looked at counts
// as empty; it fails the send anyway).
std::uint64_t messageSize(std::string_view headerUnit, std::string_view textPartUnit,
                          const std::set<std::string>& attachments, std::string_view boundary);

} // namespace crash_mail
