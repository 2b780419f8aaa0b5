// update-tool sign KEYFILE FILE...: FILE.sig beside each index file or update
// list, as Update verifies them when lumgame.lcf holds UpdateListKey.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "output_file.h"
#include "update/engine/ed25519.h"
#include "update/engine/list_signature.h"
#include "update/engine/profile_file.h"

namespace update_tool {
namespace {

struct SignArguments {
    std::string keyFile;
    std::vector<std::string> files;
};

int runSign(const SignArguments& arguments) {
    // Read as Update reads the files it verifies; a PEM key is far below the limit.
    const auto read = update::ProfileFile::readBytes;
    const std::optional<std::string> pem = read(arguments.keyFile);
    const std::optional<update::Ed25519PrivateKey> key =
        pem ? update::Ed25519PrivateKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        std::fprintf(stderr, "update-tool sign: %s is no unencrypted Ed25519 private key in PEM\n",
                     arguments.keyFile.c_str());
        return 1;
    }
    int result = 0;
    for (const std::string& file : arguments.files) {
        const std::optional<std::string> bytes = read(file);
        if (!bytes) {
            std::fprintf(stderr, "update-tool sign: %s cannot be read\n", file.c_str());
            result = 1;
            continue;
        }
        const std::string sigFile = file + ".sig";
        const auto problem = writeOutputFile(sigFile, update::signatureFileText(key->sign(*bytes)),
                                             0644, Existing::Replace);
        if (problem) {
            std::fprintf(stderr, "update-tool sign: %s\n", problem->c_str());
            result = 1;
            continue;
        }
        std::printf("signed %s: %s\n", file.c_str(), sigFile.c_str());
    }
    return result;
}

} // namespace

CommandWork addSign(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("sign", "sign index files and update lists");
    command->footer("Writes FILE.sig beside each FILE (replacing an old one): the Ed25519\n"
                    "signature of FILE's exact bytes in Base64. Publish it beside FILE; any\n"
                    "later change to FILE needs a new signature. KEYFILE comes from keygen or\n"
                    "from `openssl genpkey -algorithm ed25519`. Exit status: 0 all signed,\n"
                    "1 some failed, 2 wrong command line.\n");
    auto arguments = std::make_shared<SignArguments>();
    command->add_option("KEYFILE", arguments->keyFile, "the private key (PEM)")->required();
    command->add_option("FILE", arguments->files, "the files to sign")->required();
    return [arguments] { return runSign(*arguments); };
}

} // namespace update_tool
