#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "update/engine/lists/ed25519.h"

namespace update {

// Signed index files and update lists, as they lie on disk and on servers.
//
// The key: key "UpdateListKey" of section "GameSet" of the lobby client's
// configuration file, the 32 bytes of an Ed25519 public key in standard Base64.
// The signature of a file published at URL: the file "URL.sig" (the URL with
// ".sig" appended, a query included), the 64 bytes of the Ed25519 signature of
// the file's exact bytes in standard Base64 on one line.

inline constexpr const char* kListKeySection = "GameSet";
inline constexpr const char* kListKeyName = "UpdateListKey";

struct UpdateListKey {
    enum class State {
        Absent,     // the file or the key is missing: files are taken unsigned, as always
        Present,    // `key` holds it
        Invalid,    // the value is no Base64 text of 32 bytes (an empty value too)
        Unreadable, // the file is there but cannot be read, so the key is unknown
    };
    State state = State::Absent;
    Ed25519PublicKey key{};
};

// The key in `configFile`, read through the configuration store.
UpdateListKey readUpdateListKey(const std::string& configFile);

// The value to write as UpdateListKey for `key`.
std::string listKeyText(const Ed25519PublicKey& key);

std::string signatureUrl(const std::string& fileUrl);

// What a signature file holds: the Base64 text and a line end.
std::string signatureFileText(const Ed25519Signature& signature);

// The signature a signature file holds; trailing blanks and line ends are
// allowed. Nullopt for anything else.
std::optional<Ed25519Signature> signatureFromFileText(std::string_view text);

} // namespace update
