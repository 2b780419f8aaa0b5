#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class LineBreaks { Keep, Replace };

// Text from a peer or a downloaded file, made safe to print to a terminal: every
// control character (C0, DEL and the C1 range, which terminals read as escape
// sequences) and every byte that is not well-formed UTF-8 becomes '?'. Tab is
// kept; line feeds are kept with LineBreaks::Keep (multi-line messages) and
// replaced with LineBreaks::Replace (text that must stay on its line).
std::string terminalSafe(std::string_view text, LineBreaks lineBreaks);

} // namespace platform
