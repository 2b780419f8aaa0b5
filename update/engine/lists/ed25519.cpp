/*
 * Ed25519 signing and verification over OpenSSL's EVP interface, with every OpenSSL object held in
 * a unique_ptr whose deleter frees it on each return and throw. Verification builds a public key
 * from the 32 raw bytes on each call. A private key lives behind the Key struct: generate or
 * fromPem makes it, and toPem, publicKey and sign then read it. Those three dereference m_key,
 * which a moved-from object no longer holds.
 */
#include "ed25519.h"

#include <new>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace update {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPointer = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdContextPointer = std::unique_ptr<EVP_MD_CTX, MdContextFree>;
using BioPointer = std::unique_ptr<BIO, BioFree>;

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

MdContextPointer newMdContext() {
    MdContextPointer context(EVP_MD_CTX_new());
    if (!context) {
        throw std::bad_alloc(); // OpenSSL fails here only without memory
    }
    return context;
}

// Refuses encrypted keys instead of letting OpenSSL ask on the terminal.
int noPassphrase(char*, int, int, void*) {
    return 0;
}

} // namespace

bool verifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature) {
    // Any failure to build the key from the raw bytes counts as a failed verification; nothing is
    // thrown.
    const PkeyPointer publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    if (!publicKey) {
        return false;
    }
    const MdContextPointer context = newMdContext();
    // Ed25519 hashes the message itself: no digest is named.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), bytesOf(message),
                            message.size()) == 1;
}

struct Ed25519PrivateKey::Key {
    PkeyPointer pkey;
};

Ed25519PrivateKey::Ed25519PrivateKey(std::unique_ptr<Key> key)
    : m_key(std::move(key)) {}
// Defaulted here, where Key is a complete type, because destroying or move-assigning a
// unique_ptr<Key> needs the full type.
Ed25519PrivateKey::Ed25519PrivateKey(Ed25519PrivateKey&&) noexcept = default;
Ed25519PrivateKey& Ed25519PrivateKey::operator=(Ed25519PrivateKey&&) noexcept = default;
Ed25519PrivateKey::~Ed25519PrivateKey() = default;

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::generate() {
    // With "ED25519", no parameters follow the algorithm name; a null result becomes nullopt.
    PkeyPointer pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!pkey) {
        return std::nullopt;
    }
    return Ed25519PrivateKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::fromPem(std::string_view pem) {
    // The BIO reads pem's bytes in place, so pem must outlive it, which holds within this call.
    const BioPointer bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        throw std::bad_alloc();
    }
    PkeyPointer pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    // A PEM that parses to another key type, such as RSA, is refused here rather than failing
    // later in sign.
    if (!pkey || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) {
        return std::nullopt;
    }
    return Ed25519PrivateKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

std::string Ed25519PrivateKey::toPem() const {
    const BioPointer bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), m_key->pkey.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1) {
        throw std::bad_alloc();
    }
    // data points into the BIO's own buffer; the string below copies those length bytes before the
    // BIO is freed at the end of the scope.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

Ed25519PublicKey Ed25519PrivateKey::publicKey() const {
    Ed25519PublicKey key{};
    // The length starts at the array's 32 bytes, the size of an Ed25519 public key.
    std::size_t length = key.size();
    EVP_PKEY_get_raw_public_key(m_key->pkey.get(), key.data(), &length);
    return key;
}

Ed25519Signature Ed25519PrivateKey::sign(std::string_view message) const {
    Ed25519Signature signature{};
    // An Ed25519 signature is 64 bytes, so the array is filled completely.
    std::size_t length = signature.size();
    const MdContextPointer context = newMdContext();
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key->pkey.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, bytesOf(message),
                       message.size()) != 1) {
        throw std::bad_alloc();
    }
    return signature;
}

} // namespace update
