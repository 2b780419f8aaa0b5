// update-tool check: fetches a game's update list the way a task of Update does,
// validates it and prints its entries. Messages of the engine go to standard
// error as "[caption] text"; like Update, the tool writes its trace log
// "output.txt" into the current directory.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "platform/terminal_text.h"
#include "platform/text_codec.h"
#include "task_fields.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/link/lobby_port.h"
#include "update/engine/lists/list_signature.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/lists/update_list.h"
#include "update/engine/lists/utc_time.h"
#include "update/engine/worker/update_list_fetch.h"

namespace update_tool {
namespace {

// Terminal columns of a UTF-8 text. Characters from U+1000 on are taken as two
// columns wide: in update lists they are Chinese; close enough for a listing.
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            width += byte >= 0xE1 ? 2 : 1;
        }
    }
    return width;
}

void printPadded(std::string_view text, std::size_t width) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    for (std::size_t w = displayWidth(text); w < width + 2; ++w) {
        std::fputc(' ', stdout);
    }
}

std::string safe(std::string_view text) {
    return platform::terminalSafe(text, platform::LineBreaks::Replace);
}

// The keys only some lists carry get columns when the list has them.
void printEntries(const std::vector<update::UpdateListEntry>& entries) {
    const bool integrity = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.size || entry.sha256;
    });
    std::vector<std::vector<std::string>> rows{{"#", "action", "srcfile", "destfile", "cmd"}};
    if (integrity) {
        rows.front().insert(rows.front().end(), {"size", "sha256"});
    }
    for (const auto& entry : entries) {
        // The list's texts come from a server: nothing in them may drive the terminal.
        rows.push_back({std::to_string(entry.number), std::to_string(entry.action),
                        safe(entry.srcfile), safe(entry.destfile), safe(entry.cmd)});
        if (integrity) {
            rows.back().insert(rows.back().end(),
                               {entry.size ? std::to_string(*entry.size) : "-",
                                entry.sha256 ? update::toHex(*entry.sha256) : "-"});
        }
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    for (const auto& row : rows) {
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            printPadded(row[i], widths[i]);
        }
        std::printf("%s\n", row.back().c_str());
    }
}

// Where a signed file may be used, which publication it belongs to, and until when.
void printMeta(const char* file, const update::ListMeta& meta) {
    std::printf("%s %s  serial %llu  expires %s\n", file, safe(meta.url).c_str(),
                static_cast<unsigned long long>(meta.serial),
                update::utcTimeText(meta.expires).c_str());
}

// Downloads that nothing pins down pass unsigned, but `update-tool sign` and
// Update with UpdateListKey refuse them: say so before the publisher signs.
void noteUnpinnedDownloads(const std::vector<update::UpdateListEntry>& entries) {
    std::string names;
    for (const auto& entry : entries) {
        if (entry.downloads() && !(entry.size && entry.sha256)) {
            names += (names.empty() ? "list" : ", list") + std::to_string(entry.number);
        }
    }
    if (!names.empty()) {
        std::printf("note: %s download without both size and sha256: signed, the list would be "
                    "refused\n",
                    names.c_str());
    }
}

struct CheckArguments {
    std::string indexUrl;
    std::string version;
};

int runCheck(const CLI::App& command, const CheckArguments& arguments) {
    update::sUpdateStruct task;
    const std::string& indexUrl = arguments.indexUrl;
    const std::string& version = arguments.version;
    auto problem = fillTaskField(task.g_url, indexUrl, "INDEX_URL");
    if (!problem) {
        problem = fillTaskField(task.g_ver, version, "VERSION");
    }
    if (problem) {
        return tool_cli::refuse(command, *problem);
    }

    // Update's directory is where the list's relative paths point; for the tool
    // that is the directory it runs in, so fetching changes no directory.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error) {
        std::fprintf(stderr, "update-tool check: no current directory: %s\n",
                     error.message().c_str());
        return 1;
    }
    update::setAppPath(here);

    update::FetchedUpdateList fetched;
    if (!update::FetchUpdateList(task, fetched)) {
        return 1;
    }
    const update::CheckedUpdateList checked = update::CheckUpdateList(fetched, task);
    if (checked.result != update::UpdateListResult::Ok) {
        return 1;
    }
    std::printf("update list %s\n", safe(fetched.url).c_str());
    std::printf(fetched.verified() ? "signature: index and list verified with %s of ./%s\n"
                                   : "signature: not checked, no %s in ./%s\n",
                update::kListKeyName, update::kLobbyConfigFile);
    if (fetched.verified()) {
        printMeta("index", *fetched.indexMeta);
        printMeta("list ", *checked.meta);
    }
    std::printf("\n");
    printEntries(checked.entries);
    std::printf("\n%zu entries before the terminating one\n", checked.entries.size());
    if (!fetched.verified()) {
        noteUnpinnedDownloads(checked.entries);
    }
    return 0;
}

} // namespace

CommandWork addCheck(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("check", "fetch and validate an update list");
    command->footer("Prints the list's entries on standard output, with their size and sha256\n"
                    "when the list gives them, and whether the index and list were verified:\n"
                    "like Update, it verifies them against FILE.sig beside each when\n"
                    "./lumgame.lcf holds UpdateListKey under [GameSet], then prints the URL,\n"
                    "serial and expiry of each from its [meta]. A serial below the one in\n"
                    "./.update-serials is refused, but check records none. The index and list\n"
                    "files are fetched into $TMPDIR and removed once read; relative paths of\n"
                    "the list point into the current folder. Exit status: 0 valid, 1 failed\n"
                    "or invalid, 2 wrong command line.\n");
    auto arguments = std::make_shared<CheckArguments>();
    addTaskArguments(*command, arguments->indexUrl, arguments->version);
    return [command, arguments] { return runCheck(*command, *arguments); };
}

} // namespace update_tool
