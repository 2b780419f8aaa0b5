/*
 * Each byte that starts no UTF-8 sequence, and each control character, becomes one '?'. The rest
 * is copied sequence by sequence, so no terminal escape survives.
 */
#include "terminal_text.h"

#include "text_codec.h"

namespace platform {
namespace {

// Only a two-byte sequence led by C2 can be C1: C2 85 gives true, C2 A0 false.
bool isC1Control(std::string_view sequence) {
    // U+0080 to U+009F, encoded as C2 80 to C2 9F.
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

} // namespace

std::string terminalSafe(std::string_view text, LineBreaks lineBreaks) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLengthAt(text, at);
        // A zero length counts as a bad byte: one '?' is written and the scan moves on by one
        // byte, so each bad byte gets its own '?'.
        if (length == 0) {
            safe += '?';
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(sequence[0]);
        const bool kept = first == '\t' || (first == '\n' && lineBreaks == LineBreaks::Keep);
        // A lead byte of a longer sequence is at least 0xC0, so the first two tests only catch
        // single bytes; ESC (1B) becomes '?'.
        if ((first < 0x20 && !kept) || first == 0x7F || isC1Control(sequence)) {
            safe += '?';
        } else {
            safe += sequence;
        }
    }
    return safe;
}

} // namespace platform
