// config-tool: reads and edits a configuration store file from the command line.
// Exit codes: 0 done, 1 the operation failed (unreadable file, missing key, failed
// save), 2 the command line is wrong.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "config_store/config_store.h"
#include "config_store/text_escape.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;

// The usage footer describes exactly the commands and word counts that run accepts, so the two
// must change together.
constexpr const char* kFooter =
    "Commands:\n"
    "  get SECTION KEY          print the key's value\n"
    "  set SECTION KEY VALUE    store a value, making section and key\n"
    "  erase SECTION [KEY]      remove a key, or a section with its keys\n"
    "  list                     print sections and keys in order, spelled as in the\n"
    "                           file ([section], key=value)\n"
    "Names match without regard to ASCII letter case. A missing FILE reads as empty.\n"
    "Every run saves FILE as it ends, making it when missing (get and list keep its\n"
    "text): through FILE.tmp-PID-N beside it, renamed over it, and FILE.lock, held\n"
    "while saving and removed after. Put '--' before words that begin with '-'.\n"
    "Exit status: 0 done, 1 the operation failed (unreadable file, missing key,\n"
    "failed save), 2 wrong command line.\n";

// FILE is the first positional word, and command gathers every word after it.
struct Arguments {
    std::string file;
    std::vector<std::string> command; // the command's name, then its arguments
};

int failed(const std::string& message) {
    std::fprintf(stderr, "config-tool: %s\n", message.c_str());
    return kFailed;
}

// Each piece is written by its length with fwrite, not up to a terminating NUL.
void printLine(std::string_view prefix, std::string_view text, std::string_view suffix) {
    std::fwrite(prefix.data(), 1, prefix.size(), stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fwrite(suffix.data(), 1, suffix.size(), stdout);
}

void list(CfgHandle handle) {
    // The loop has no step of its own, so cfgFindNextSection must advance sections; the loop ends
    // once that position comes back null.
    for (CfgPosition sections = cfgFindFirstSectionPosition(handle); sections != nullptr;) {
        const std::string section = cfgFindNextSection(handle, sections);
        std::string line;
        // Names and values are escaped for their field kind, so list prints them spelled as in the
        // file.
        config_store::appendEscaped(line, section, config_store::FieldKind::SectionName);
        printLine("[", line, "]\n");
        std::string key;
        std::string value;
        int number = 0;
        CfgPosition keys = cfgFindFistKeyPosition(handle, section.c_str());
        // cfgFindNextKey fills key and value for each key of the section and returns false after
        // the last one.
        while (cfgFindNextKey(handle, section.c_str(), keys, key, value, number)) {
            line.clear();
            config_store::appendEscaped(line, key, config_store::FieldKind::KeyName);
            line += '=';
            config_store::appendEscaped(line, value, config_store::FieldKind::Value);
            printLine("", line, "\n");
        }
    }
}

// Runs one command on an open store; the store is closed (and saved) by the caller.
int run(const CLI::App& app, CfgHandle handle, const std::string& file,
        const std::vector<std::string>& args) {
    // args is never empty here, because COMMAND is required and CLI11 gives it at least the
    // command's name.
    const std::string& command = args[0];
    if (command == "get" && args.size() == 3) {
        // A null default tells a missing key apart from an empty value, and only a missing key
        // makes get exit with 1.
        const char* value = cfgGetValue(handle, args[1].c_str(), args[2].c_str(), nullptr);
        if (value == nullptr) {
            return failed(file + ": no key \"" + args[2] + "\" in section \"" + args[1] + "\"");
        }
        printLine("", value, "\n");
        return kDone;
    }
    if (command == "set" && args.size() == 4) {
        cfgSetValue(handle, args[1].c_str(), args[2].c_str(), args[3].c_str(), 0);
        return kDone;
    }
    if (command == "erase" && args.size() == 2) {
        // With two words erase removes the whole section; with three it removes only the key.
        cfgEraseSection(handle, args[1].c_str());
        return kDone;
    }
    if (command == "erase" && args.size() == 3) {
        cfgEraseKey(handle, args[1].c_str(), args[2].c_str());
        return kDone;
    }
    if (command == "list" && args.size() == 1) {
        list(handle);
        return kDone;
    }
    // A known command with the wrong word count gets a different message from an unknown command,
    // but both are usage errors that exit with 2 through refuse.
    if (command == "get" || command == "set" || command == "erase" || command == "list") {
        return tool_cli::refuse(app, "wrong number of arguments for " + command);
    }
    return tool_cli::refuse(app, "unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "config-tool"};
    tool_cli::describe(app, "Reads and edits a configuration store file.", kFooter);
    Arguments arguments;
    // FILE takes the first positional word, and COMMAND, being a vector, takes all the rest,
    // including words after '--'.
    app.add_option("FILE", arguments.file, "the configuration file (lumgame.lcf)")->required();
    app.add_option("COMMAND", arguments.command, "get, set, erase or list, and its arguments")
        ->required();
    // parseOrAnswer returns -1 to go on, otherwise the exit code for --help (0) or for a wrong
    // command line (2).
    if (const int code = tool_cli::parseOrAnswer(app, argc, argv); code >= 0) {
        return code;
    }
    const std::string& file = arguments.file;
    const CfgHandle handle = cfgOpenFile(file.c_str(), "");
    // A zero handle means the store could not be opened.
    if (handle == 0) {
        return failed("cannot read " + file);
    }
    // The store is closed even when the command failed, and a failed save replaces the command's
    // own result with exit 1.
    const int result = run(app, handle, file, arguments.command);
    std::string failure;
    if (!cfgClose(handle, &failure)) {
        return failed("cannot save " + file + ": " + failure);
    }
    return result;
}
