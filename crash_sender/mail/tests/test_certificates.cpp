/*
 * Makes PEM certificates and keys for the tests by running the openssl command-line tool through
 * the shell, writing each file into a given folder. selfSigned needs one openssl call, while
 * signedBy needs two: it makes a key and a signing request, then has the CA sign that request.
 * TrustedTestAuthority creates its CA in its own scratch folder and then sets SSL_CERT_FILE to it;
 * issue signs more certificates into that folder. An openssl failure is only a non-fatal test
 * failure, so the paths are returned even when their files were not made.
 */
#include "test_certificates.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace crash_mail::testing {
namespace {

bool openssl(const std::string& arguments) {
    // Output is discarded, so only the exit status counts: zero means success.
    return std::system(("openssl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path& path) {
    // Single quotes keep a path that contains spaces as one shell word.
    return "'" + path.string() + "'";
}

} // namespace

KeyPair selfSigned(const std::filesystem::path& folder, const std::string& name) {
    const KeyPair pair{folder / (name + ".pem"), folder / (name + ".key")};
    EXPECT_TRUE(openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                        "-days 2 -subj /CN=" +
                        name + " -addext subjectAltName=IP:127.0.0.1 -keyout " + quoted(pair.key) +
                        " -out " + quoted(pair.certificate)));
    return pair;
}

KeyPair signedBy(const KeyPair& ca, const std::filesystem::path& folder, const std::string& name,
                 const std::string& subjectAltName) {
    const KeyPair pair{folder / (name + ".pem"), folder / (name + ".key")};
    const auto request = folder / (name + ".csr");
    const auto extensions = folder / (name + ".ext");
    // The temporary stream is closed and flushed at the end of this statement, so the file is
    // complete before the signing call reads it.
    std::ofstream(extensions) << "subjectAltName=" << subjectAltName << "\n";
    EXPECT_TRUE(openssl("req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" +
                        name + " -keyout " + quoted(pair.key) + " -out " + quoted(request)));
    EXPECT_TRUE(openssl("x509 -req -days 2 -in " + quoted(request) + " -CA " +
                        quoted(ca.certificate) + " -CAkey " + quoted(ca.key) +
                        " -CAcreateserial -extfile " + quoted(extensions) + " -out " +
                        quoted(pair.certificate)));
    return pair;
}

// Members are built in declaration order: the folder exists before the CA is made in it, and
// SSL_CERT_FILE is set only once the CA's certificate exists.
TrustedTestAuthority::TrustedTestAuthority()
    : m_authority(selfSigned(m_folder.path(), "test-ca"))
    , m_trusted("SSL_CERT_FILE", m_authority.certificate.string()) {}

KeyPair TrustedTestAuthority::issue(const std::string& name,
                                    const std::string& subjectAltName) const {
    return signedBy(m_authority, m_folder.path(), name, subjectAltName);
}

} // namespace crash_mail::testing
