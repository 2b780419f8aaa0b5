/*
 * Runs check_message.py with python3 through the shell on a stored message and the file its
 * attachment should match, and gathers every "key=value" line the script prints into a map. Each
 * argument is shell-quoted, so paths holding spaces or quotes reach the script as single words.
 * hex renders bytes as digit pairs, so tests can compare exact bytes with the script's hex output.
 */
#include "message_reader.h"

#include <cstdio>

#include "python_server.h"

namespace crash_mail::testing {

std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // High nibble first, then low: byte 0xA7 gives "a7".
        text += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        text += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

namespace {

// `text` as one word for the shell, whatever quotes it holds.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

std::map<std::string, std::string> readMessage(const std::filesystem::path& message,
                                               const std::filesystem::path& attachment) {
    const std::string command =
        "/usr/bin/python3 " + shellQuoted((scriptDirectory() / "check_message.py").string()) + " " +
        shellQuoted(message.string()) + " " + shellQuoted(attachment.string());
    std::map<std::string, std::string> values;
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        return values;
    }
    // fgets stops after sizeof line - 1 bytes, so a longer line comes back over more than one
    // read.
    char line[1 << 16];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::string text(line);
        if (text.ends_with('\n')) {
            text.pop_back();
        }
        // Split at the first '=' only, so a value may itself hold '='. Lines without '=' are
        // skipped, and a repeated key keeps its last value.
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            values[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    ::pclose(output);
    return values;
}

} // namespace crash_mail::testing
