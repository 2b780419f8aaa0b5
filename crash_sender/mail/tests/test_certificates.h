#pragma once

#include <filesystem>
#include <string>

namespace crash_mail::testing {

// A certificate and its key, PEM files.
struct KeyPair {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// A self-signed certificate named `name` for 127.0.0.1 (a CA, or a server nobody
// trusts), made in `folder` by the openssl command.
KeyPair selfSigned(const std::filesystem::path& folder, const std::string& name);

// A server certificate signed by `ca` for `subjectAltName` ("IP:127.0.0.1"), made in
// `folder`.
KeyPair signedBy(const KeyPair& ca, const std::filesystem::path& folder, const std::string& name,
                 const std::string& subjectAltName);

} // namespace crash_mail::testing
