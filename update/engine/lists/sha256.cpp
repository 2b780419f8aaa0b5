/*
 * Computes SHA-256 over bytes fed in pieces through OpenSSL's EVP digest interface, and converts
 * digests to and from hex text. Sha256Hasher keeps its OpenSSL context inside the private Context
 * type; the context is initialised at construction, fed by add(), and re-initialised by finish()
 * after the digest is written, so one hasher can hash one stream after another. toHex writes two
 * lower-case digits per byte, high nibble first, and sha256FromHex reverses it for exactly 64 such
 * digits.
 */
#include "sha256.h"

#include <new>

#include <openssl/evp.h>

namespace update {

struct Sha256Hasher::Context {
    Context()
        : md(EVP_MD_CTX_new()) {
        // A constructor that throws runs no destructor, so the context is freed here;
        // EVP_MD_CTX_free does nothing for null.
        if (!md || EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(md);
            throw std::bad_alloc(); // OpenSSL fails here only without memory
        }
    }
    ~Context() { EVP_MD_CTX_free(md); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    EVP_MD_CTX* md;
};

Sha256Hasher::Sha256Hasher()
    : m_context(std::make_unique<Context>()) {}

Sha256Hasher::~Sha256Hasher() = default;
// A moved-from hasher holds a null context: only assignment or destruction may follow.
Sha256Hasher::Sha256Hasher(Sha256Hasher&&) noexcept = default;
Sha256Hasher& Sha256Hasher::operator=(Sha256Hasher&&) noexcept = default;

void Sha256Hasher::add(const void* data, std::size_t length) {
    EVP_DigestUpdate(m_context->md, data, length);
}

Sha256Digest Sha256Hasher::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->md, digest.data(), &length);
    reset();
    return digest;
}

void Sha256Hasher::reset() {
    EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr);
}

std::string toHex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<Sha256Digest> sha256FromHex(std::string_view text) {
    Sha256Digest digest{};
    if (text.size() != digest.size() * 2) {
        return std::nullopt;
    }
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        // Upper-case digits give -1 and so refuse the whole text.
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(text[2 * i]);
        const int low = value(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "a7", high 10 and low 7 give 10 << 4 | 7 = 167.
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

} // namespace update
