#pragma once

#include <filesystem>
#include <string>

#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"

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

// A certificate authority of the tests, made in a scratch folder of its own: while
// it lives it is the only authority trusted (SSL_CERT_FILE names it).
class TrustedTestAuthority {
public:
    TrustedTestAuthority();
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

    // A server certificate it signs, named `name`, for `subjectAltName`.
    KeyPair issue(const std::string& name, const std::string& subjectAltName) const;
    // The folder that holds its files; a certificate it did not sign can go there too.
    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    platform::testing::ScratchDirectory m_folder;
    KeyPair m_authority;
    platform::testing::ScopedEnvironment m_trusted;
};

} // namespace crash_mail::testing
