// update-tool keygen KEYFILE: a key pair for signing index files and update
// lists. The private key goes to KEYFILE, readable by its owner only; the
// public key, for UpdateListKey, to KEYFILE.pub and standard output.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "output_file.h"
#include "update/engine/lists/ed25519.h"
#include "update/engine/lists/list_signature.h"

namespace update_tool {
namespace {

int runKeygen(const std::string& keyFile) {
    const std::filesystem::path privatePath = keyFile;
    const std::filesystem::path publicPath = keyFile + ".pub";
    // Both are checked before either is written: a key pair is never half new.
    for (const auto& path : {privatePath, publicPath}) {
        std::error_code error;
        if (std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::not_found) {
            std::fprintf(stderr, "update-tool keygen: %s exists; not written over\n", path.c_str());
            return 1;
        }
    }
    const std::optional<update::Ed25519PrivateKey> key = update::Ed25519PrivateKey::generate();
    if (!key) {
        std::fputs("update-tool keygen: no key could be generated\n", stderr);
        return 1;
    }
    const std::string publicText = update::listKeyText(key->publicKey());
    auto problem = writeOutputFile(privatePath, key->toPem(), 0600, Existing::Refuse);
    if (!problem) {
        problem = writeOutputFile(publicPath, publicText + "\n", 0644, Existing::Refuse);
        if (problem) {
            std::error_code ignored;
            std::filesystem::remove(privatePath, ignored);
        }
    }
    if (problem) {
        std::fprintf(stderr, "update-tool keygen: %s\n", problem->c_str());
        return 1;
    }
    std::printf("private key: %s (keep it secret; sign with it)\n", privatePath.c_str());
    std::printf("public key:  %s\n", publicPath.c_str());
    std::printf("put this under [%s] in lumgame.lcf:\n%s=%s\n", update::kListKeySection,
                update::kListKeyName, publicText.c_str());
    return 0;
}

} // namespace

CommandWork addKeygen(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("keygen", "make a key pair for signing update lists");
    command->footer("Writes the Ed25519 private key to KEYFILE (PKCS#8 PEM, mode 0600) and the\n"
                    "public key in Base64 to KEYFILE.pub, and prints the UpdateListKey line\n"
                    "for section [GameSet] of lumgame.lcf. Neither file may exist yet.\n"
                    "Exit status: 0 written, 1 failed, 2 wrong command line.\n");
    auto keyFile = std::make_shared<std::string>();
    command->add_option("KEYFILE", *keyFile, "where the private key goes")->required();
    return [keyFile] { return runKeygen(*keyFile); };
}

} // namespace update_tool
