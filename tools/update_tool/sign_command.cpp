// update-tool sign: binds index files and update lists to their URL, a serial and
// an expiry ([meta]), then writes FILE.sig beside each, as Update verifies them
// when lumgame.lcf holds UpdateListKey.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "publication_file.h"
#include "update/engine/lists/ed25519.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/utc_time.h"

namespace update_tool {
namespace {

// A publication's expiry further out than this is a typo, not a plan.
constexpr long kMaxValidDays = 3660;

// Options of one sign run, filled by CLI11 in addSign and read by runSign. The excludes() calls in
// addSign stop both members of each pair (expires/validDays, url/baseUrl) from being given.
// runSign refuses a run where neither member of a pair is given.
struct SignArguments {
    std::string keyFile;
    std::vector<std::string> files;
    std::string serial;
    std::string expires;
    // 0 means "not given": the option's allowed range starts at 1, so runSign can test for 0 to
    // see that --expires was used instead.
    long validDays = 0;
    std::string url;
    std::string baseUrl;
};

// The current time floored to whole seconds, the precision of std::chrono::sys_seconds. It is used
// both to derive an expiry from --valid-days and by the --expires validator to refuse a time
// already past.
std::chrono::sys_seconds now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The URL `file` will be served at.
std::string urlOf(const SignArguments& arguments, const std::string& file) {
    // --url is used as given. runSign lets it through only with exactly one FILE, so no two files
    // are bound to the same URL.
    if (!arguments.url.empty()) {
        return arguments.url;
    }
    const std::string base = arguments.baseUrl;
    return base + (base.ends_with('/') ? "" : "/") +
           std::filesystem::path(file).filename().string();
}

// Checks the option combinations CLI11 is not told about, loads the key once, and computes one
// expiry and one serial for the whole run. It then signs each FILE with its own URL. Returns 1 if
// the key is unusable or any file failed, else 0; one failed file does not stop the others.
int runSign(const CLI::App& command, const SignArguments& arguments) {
    // addSign only makes the two options exclusive; requiring one of them happens here, as a
    // command-line refusal before the key or any FILE is read.
    if (arguments.expires.empty() && arguments.validDays == 0) {
        return tool_cli::refuse(command, "give --expires TIME or --valid-days N");
    }
    if (arguments.url.empty() && arguments.baseUrl.empty()) {
        return tool_cli::refuse(command, "give --url URL (one FILE) or --base-url URL");
    }
    // With several files, one URL would bind them all to the same address; --base-url gives each
    // its own.
    if (!arguments.url.empty() && arguments.files.size() != 1) {
        return tool_cli::refuse(command, "--url names the URL of one FILE; for several give "
                                         "--base-url");
    }
    // Read as Update reads the files it verifies; a PEM key is far below the limit.
    const std::optional<std::string> pem = update::ProfileFile::readBytes(arguments.keyFile);
    // A key file that cannot be read and a PEM that is not an unencrypted Ed25519 private key both
    // fall to the same message and exit 1, before any FILE is touched.
    const std::optional<update::Ed25519PrivateKey> key =
        pem ? update::Ed25519PrivateKey::fromPem(*pem) : std::nullopt;
    if (!key) {
        std::fprintf(stderr, "update-tool sign: %s is no unencrypted Ed25519 private key in PEM\n",
                     arguments.keyFile.c_str());
        return 1;
    }
    // Either now plus N days (N from 1 to 3660) or the parsed --expires. The dereference relies on
    // the TIME validator having already refused text that utcTimeFromText cannot read. Example:
    // --valid-days 30 at 2030-06-01T12:00:00.7Z gives 2030-07-01T12:00:00Z.
    const std::chrono::sys_seconds expires = arguments.expires.empty()
                                                 ? now() + std::chrono::days(arguments.validDays)
                                                 : *update::utcTimeFromText(arguments.expires);
    // The N validator already refused any text decimalNumber rejects, so the optional holds a
    // value here. One serial serves every FILE, so an index and its lists signed together share
    // it.
    const std::uint64_t serial = *update::ProfileFile::decimalNumber(arguments.serial);
    int result = 0;
    for (const std::string& file : arguments.files) {
        // Each file gets its own URL but the run's common serial and expiry.
        const update::ListMeta meta{urlOf(arguments, file), serial, expires};
        // signPublicationFile yields a problem text on failure and nothing on success. On failure
        // the "signed" line is skipped and the loop goes on, so an exit of 1 can still leave other
        // files signed.
        if (const auto problem = signPublicationFile(file, meta, *key)) {
            std::fprintf(stderr, "update-tool sign: %s\n", problem->c_str());
            result = 1;
            continue;
        }
        std::printf("signed %s: %s.sig\n", file.c_str(), file.c_str());
    }
    return result;
}

} // namespace

// Registers the sign subcommand and its options on `tool` and returns the work to run once parsing
// succeeded. The arguments sit in a shared_ptr held by the returned lambda, because CLI11 writes
// parsed values through references to its members that must stay valid after addSign returns.
CommandWork addSign(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("sign", "sign index files and update lists");
    command->footer(
        "Writes section [meta] into each FILE (replacing an old one): url= the URL it\n"
        "is served at, serial= and expires=; then FILE.sig beside it: the Ed25519\n"
        "signature of FILE's exact bytes in Base64. Publish both, FILE.sig at FILE's\n"
        "URL with .sig appended. Sign an index file and the lists it names together,\n"
        "with one serial, higher than the last one published; sign again before they\n"
        "expire. A list is refused (and names the entry) when a download lacks its\n"
        "size or sha256. KEYFILE comes from keygen or from `openssl genpkey -algorithm\n"
        "ed25519`. Exit status: 0 all signed, 1 some failed (the others still are),\n"
        "2 wrong command line.\n");
    auto arguments = std::make_shared<SignArguments>();
    // Validator for --serial: CLI11 takes an empty string as acceptance and any other text as the
    // complaint. Text decimalNumber rejects, such as "-1" or "x7", fails at parse time.
    const auto serial = [](const std::string& text) {
        return update::ProfileFile::decimalNumber(text) ? std::string()
                                                        : "takes a whole number from 0 up";
    };
    command->add_option("--serial", arguments->serial, "this publication's number, from 0 up")
        ->required()
        ->check(CLI::Validator(serial, "N"));
    // Validator for --expires: refuses text utcTimeFromText cannot read, such as "2099-01-01
    // 00:00", and a time not after now. Both are checked when the command line is parsed, not when
    // files are signed.
    const auto time = [](const std::string& text) {
        const auto expires = update::utcTimeFromText(text);
        if (!expires) {
            return std::string("takes a UTC time such as 2027-01-31T00:00:00Z");
        }
        return *expires > now() ? std::string() : "is past: Update would refuse the file";
    };
    CLI::Option* expires =
        command->add_option("--expires", arguments->expires, "when the files expire (UTC)")
            ->check(CLI::Validator(time, "TIME"));
    // Any value outside 1..kMaxValidDays, 0 included, is a command-line error, which is why
    // runSign can read 0 as absence.
    CLI::Option* days =
        tool_cli::addNumber(*command, "--valid-days", arguments->validDays, 1, kMaxValidDays,
                            "or: they expire N days from now", "a number of days from 1 to 3660");
    // Giving both expiry forms is a parse error; giving neither is refused in runSign.
    expires->excludes(days);
    CLI::Option* url = command->add_option("--url", arguments->url, "the URL of the one FILE");
    CLI::Option* baseUrl = command->add_option(
        "--base-url", arguments->baseUrl, "or: the URL of FILE's folder (FILE's name follows)");
    // The same for the two URL forms; giving neither is refused in runSign.
    url->excludes(baseUrl);
    command->add_option("KEYFILE", arguments->keyFile, "the private key (PEM)")->required();
    command->add_option("FILE", arguments->files, "the files to sign")->required();
    // Called after parsing has filled *arguments; its result is the tool's exit status.
    return [command, arguments] { return runSign(*command, *arguments); };
}

} // namespace update_tool
