#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace update {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 of a byte stream fed in pieces, so that a download is hashed while
// its bytes arrive rather than read again afterwards. One thread at a time.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(Sha256Hasher&&) noexcept;
    Sha256Hasher& operator=(Sha256Hasher&&) noexcept;
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    void add(const void* data, std::size_t length);

    // The digest of everything added since construction or the last reset();
    // the hasher starts afresh afterwards.
    Sha256Digest finish();

    void reset();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// 64 lower-case hex digits, as update lists write a digest.
std::string toHex(const Sha256Digest& digest);

// The digest that `text` writes as 64 lower-case hex digits; nullopt for
// anything else (upper case included: lists are compared as text elsewhere).
std::optional<Sha256Digest> sha256FromHex(std::string_view text);

} // namespace update
