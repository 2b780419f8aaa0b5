/*
 * Reads the Base64 public key from the configuration store and converts keys and signatures
 * between fixed-size byte arrays and their Base64 text. A signature file sits beside the file it
 * signs.
 */
#include "list_signature.h"

#include <algorithm>
#include <cstring>

#include "config_store/config_store.h"
#include "update/engine/lists/base64.h"

namespace update {
namespace {

// Handles below this are failures of cfgOpenFile.
constexpr CfgHandle kFirstValidHandle = 16;

// The fixed-size bytes `text` encodes in Base64, or nullopt.
template <typename Bytes>
std::optional<Bytes> fixedFromBase64(std::string_view text) {
    const std::optional<std::string> bytes = base64Decode(text);
    // Decoding must give exactly the array's size, so a 32-byte key cannot pass as a 64-byte
    // signature; memcpy then copies the whole array.
    if (!bytes || bytes->size() != Bytes().size()) {
        return std::nullopt;
    }
    Bytes fixed{};
    std::memcpy(fixed.data(), bytes->data(), fixed.size());
    return fixed;
}

template <typename Bytes>
std::string base64Of(const Bytes& bytes) {
    return base64Encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

UpdateListKey readUpdateListKey(const std::string& configFile) {
    // The store opens a missing file as an empty one; 0 means a file that is
    // there and cannot be read.
    const CfgHandle handle = cfgOpenFile(configFile.c_str(), "");
    if (handle < kFirstValidHandle) {
        return {UpdateListKey::State::Unreadable, {}};
    }
    const char* value = cfgGetValue(handle, kListKeySection, kListKeyName, nullptr);
    // The value is decoded while the handle is still open; after cfgClose, only the decoded key
    // and whether a value existed are used.
    const std::optional<Ed25519PublicKey> key =
        value ? fixedFromBase64<Ed25519PublicKey>(value) : std::nullopt;
    cfgClose(handle);
    if (!value) {
        return {UpdateListKey::State::Absent, {}};
    }
    return key ? UpdateListKey{UpdateListKey::State::Present, *key}
               : UpdateListKey{UpdateListKey::State::Invalid, {}};
}

std::string listKeyText(const Ed25519PublicKey& key) {
    return base64Of(key);
}

// The signature of the file at a URL is published at the same URL with ".sig" appended.
std::string signatureUrl(const std::string& fileUrl) {
    return fileUrl + ".sig";
}

std::string signatureFileText(const Ed25519Signature& signature) {
    // 64 bytes give 88 Base64 characters ending in "==", followed by one line feed.
    return base64Of(signature) + "\n";
}

std::optional<Ed25519Signature> signatureFromFileText(std::string_view text) {
    // Only trailing blanks and line ends are cut, so a file ending in CR LF reads the same.
    // Leading or inner ones stay, and base64Decode then refuses the text.
    const auto end = std::find_if(text.rbegin(), text.rend(), [](char c) {
                         return c != ' ' && c != '\t' && c != '\r' && c != '\n';
                     }).base();
    return fixedFromBase64<Ed25519Signature>(text.substr(0, end - text.begin()));
}

} // namespace update
