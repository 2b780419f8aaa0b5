#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Ed25519 through OpenSSL: Update verifies the signatures of index files and
// update lists; whoever publishes them makes keys and signs (update-tool
// keygen and sign).
using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// True when `signature` is the signature of exactly `message` under `key`.
bool verifyEd25519(const Ed25519PublicKey& key, std::string_view message,
                   const Ed25519Signature& signature);

// A private key. Move-only.
class Ed25519PrivateKey {
public:
    Ed25519PrivateKey(Ed25519PrivateKey&&) noexcept;
    Ed25519PrivateKey& operator=(Ed25519PrivateKey&&) noexcept;
    ~Ed25519PrivateKey();

    // A new key from OpenSSL's random generator; nullopt when that fails.
    static std::optional<Ed25519PrivateKey> generate();

    // The key in a PEM file (PKCS#8 "PRIVATE KEY", as `openssl genpkey -algorithm
    // ed25519` writes it); nullopt for anything else, other algorithms included.
    static std::optional<Ed25519PrivateKey> fromPem(std::string_view pem);

    // PKCS#8 PEM, unencrypted: the file is protected by its permissions.
    std::string toPem() const;
    Ed25519PublicKey publicKey() const;
    Ed25519Signature sign(std::string_view message) const;

private:
    struct Key;
    explicit Ed25519PrivateKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> m_key;
};

} // namespace update
