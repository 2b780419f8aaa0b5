// The command lines of all the tools behave alike: --help and -h print the usage
// on standard output and succeed; a wrong command line says what was wrong in one
// line on standard error, then the usage, and exits 2.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "tool_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Which of the tool's two output streams a case expects its text on.
enum class Stream { Out, Err };

// One run of a tool. The test checks the exit code, looks for `printed` inside the chosen stream,
// and requires the other stream to be empty.
struct CommandLineCase {
    // Becomes the test's parameter name through the lambda that closes INSTANTIATE_TEST_SUITE_P,
    // so each case needs a distinct name made of letters and digits.
    const char* name;
    // Path of the executable, taken from a macro such as UPDATE_TOOL; its file name is the program
    // name the error checks below expect.
    const char* tool;
    // Arguments after the program name; an empty list is a bare run, which is spared the
    // one-line-message checks.
    std::vector<std::string> args;
    // 0 for help, 2 for a wrong command line; only 2 together with non-empty args triggers the
    // prefix and usage checks.
    int exitCode;
    Stream stream;       // where the text goes; the other stream stays empty
    // A fragment, not the whole text: "output.txt" is enough to pass UpdateHelp.
    std::string printed; // expected there
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter in a
// failure message; printing only the name keeps that message short.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state of its own; each case builds its own scratch folder inside the test body.
class ToolCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ToolCommandLineTest, AnswersOnTheRightStreamWithTheRightExitCode) {
    const CommandLineCase& c = GetParam();
    // A fresh folder for every case is handed to runTool, so no two runs share a folder.
    platform::testing::ScratchDirectory folder;
    const auto run = update_tool_test::runTool(c.tool, c.args, folder.path());
    // Streaming the tool's standard error into the failure message shows what the tool complained
    // about when the exit code is off.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
    // `answer` and `other` are references into `run`, which lives until the end of the test body.
    const std::string& answer = c.stream == Stream::Out ? run.stdoutText : run.stderrText;
    const std::string& other = c.stream == Stream::Out ? run.stderrText : run.stdoutText;
    EXPECT_THAT(answer, HasSubstr(c.printed));
    // Must be exactly empty: help writes nothing on standard error, and a refusal writes nothing
    // on standard output.
    EXPECT_EQ(other, "");
    // Bare runs print only the usage, with no message line before it, so they are left out here.
    // For CrashMailFieldsMissing with a tool path ending in crash-mail, the text must start with
    // "crash-mail: " and contain "\nusage: crash-mail".
    if (c.exitCode == 2 && !c.args.empty()) {
        // One line says what was wrong, the usage follows.
        const std::string program = std::filesystem::path(c.tool).filename().string();
        // The message line comes first and names the program as it is on disk, not as the
        // subcommand.
        EXPECT_THAT(answer, StartsWith(program + ": "));
        // The leading newline means the usage cannot be the first line, so at least the message
        // line precedes it.
        EXPECT_THAT(answer, HasSubstr("\nusage: " + program));
    }
}

// update-tool's top-level usage, shared by the short-help case and the bare case.
const std::string kUpdateUsage = "usage: update-tool [OPTIONS] SUBCOMMAND";

// Each case runs as Tools/ToolCommandLineTest.AnswersOnTheRightStreamWithTheRightExitCode/NAME,
// where NAME comes from the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCommandLineTest,
    ::testing::Values(
        // Help: the usage says where each tool writes.
        CommandLineCase{"UpdateHelp", UPDATE_TOOL, {"--help"}, 0, Stream::Out, "output.txt"},
        CommandLineCase{"UpdateShortHelp", UPDATE_TOOL, {"-h"}, 0, Stream::Out, kUpdateUsage},
        CommandLineCase{
            "UpdateTraceHelp", UPDATE_TOOL, {"--trace", "-h"}, 0, Stream::Out, "$TMPDIR"},
        CommandLineCase{"FetchHelp",
                        UPDATE_TOOL,
                        {"fetch", "--help"},
                        0,
                        Stream::Out,
                        ".NAME.part-XXXXXX beside FILE"},
        CommandLineCase{"CheckHelp",
                        UPDATE_TOOL,
                        {"check", "-h"},
                        0,
                        Stream::Out,
                        "usage: update-tool check [OPTIONS] INDEX_URL VERSION"},
        CommandLineCase{"RunHelp",
                        UPDATE_TOOL,
                        {"run", "--help"},
                        0,
                        Stream::Out,
                        "installed, the tool needs --dir"},
        CommandLineCase{"UnpackHelp",
                        UPDATE_TOOL,
                        {"unpack", "-h"},
                        0,
                        Stream::Out,
                        "128+N stopped by signal N"},
        CommandLineCase{"ServeHelp",
                        UPDATE_TOOL,
                        {"serve", "--help"},
                        0,
                        Stream::Out,
                        "usage: update-tool serve [OPTIONS]"},
        CommandLineCase{"LobbySimHelp", LOBBY_SIM, {"-h"}, 0, Stream::Out, "it writes no file"},
        CommandLineCase{"CrashMailHelp",
                        CRASH_MAIL,
                        {"-h"},
                        0,
                        Stream::Out,
                        "It writes no file. With a delete flag above 0"},
        CommandLineCase{"ConfigToolHelp", CONFIG_TOOL, {"--help"}, 0, Stream::Out, "FILE.lock"},
        CommandLineCase{
            "SkinViewHelp", SKIN_VIEW, {"-h"}, 0, Stream::Out, "It writes no file but OUT"},
        CommandLineCase{
            "AudioPlayHelp", AUDIO_PLAY, {"--help"}, 0, Stream::Out, "It writes no other file."},
        CommandLineCase{"ConfigToolHelpAfterArguments",
                        CONFIG_TOOL,
                        {"f.lcf", "list", "-h"},
                        0,
                        Stream::Out,
                        "usage: config-tool [OPTIONS] FILE COMMAND..."},
        // No arguments at all: the usage alone, on standard error.
        CommandLineCase{"UpdateBare", UPDATE_TOOL, {}, 2, Stream::Err, kUpdateUsage},
        CommandLineCase{"CrashMailBare", CRASH_MAIL, {}, 2, Stream::Err, "usage: crash-mail"},
        CommandLineCase{"ConfigToolBare", CONFIG_TOOL, {}, 2, Stream::Err, "usage: config-tool"},
        CommandLineCase{"SkinViewBare", SKIN_VIEW, {}, 2, Stream::Err, "usage: skin-view"},
        CommandLineCase{"AudioPlayBare", AUDIO_PLAY, {}, 2, Stream::Err, "usage: audio-play"},
        // Wrong command lines.
        CommandLineCase{"TraceAfterTheSubcommand",
                        UPDATE_TOOL,
                        {"fetch", "--trace", "u", "f"},
                        2,
                        Stream::Err,
                        "not expected: --trace"},
        CommandLineCase{"FetchExtraArgument",
                        UPDATE_TOOL,
                        {"fetch", "u", "f", "g"},
                        2,
                        Stream::Err,
                        "not expected: g"},
        CommandLineCase{"CheckUnknownOption",
                        UPDATE_TOOL,
                        {"check", "u", "1", "--bogus"},
                        2,
                        Stream::Err,
                        "not expected: --bogus"},
        CommandLineCase{"RunRoomWithoutValue",
                        UPDATE_TOOL,
                        {"run", "u", "1", "--room"},
                        2,
                        Stream::Err,
                        "--room: 1 required N missing"},
        // Regression: a problem found after parsing showed the usage of "serve"
        // without the program's name.
        CommandLineCase{"ServeFolderMissing",
                        UPDATE_TOOL,
                        {"serve", "--dir", "/nonexistent/x"},
                        2,
                        Stream::Err,
                        "'/nonexistent/x' is not a folder"},
        CommandLineCase{"CheckVersionTooLong",
                        UPDATE_TOOL,
                        {"check", "u", std::string(20, '1')},
                        2,
                        Stream::Err,
                        "usage: update-tool check"},
        CommandLineCase{"UnpackTwoArchives",
                        UPDATE_TOOL,
                        {"unpack", "a.zip", "b.zip"},
                        2,
                        Stream::Err,
                        "usage: update-tool unpack"},
        CommandLineCase{"LobbySimSleepNotANumber",
                        LOBBY_SIM,
                        {"--sleep", "1s"},
                        2,
                        Stream::Err,
                        "--sleep takes a whole number, not '1s'"},
        CommandLineCase{"LobbySimUnknownOption",
                        LOBBY_SIM,
                        {"--task", "1:a:b:c", "--fast"},
                        2,
                        Stream::Err,
                        "not expected: --fast"},
        CommandLineCase{"CrashMailFieldsMissing",
                        CRASH_MAIL,
                        {"--port", "25"},
                        2,
                        Stream::Err,
                        "FIELDS is required"},
        CommandLineCase{"ConfigToolCommandMissing",
                        CONFIG_TOOL,
                        {"f.lcf"},
                        2,
                        Stream::Err,
                        "COMMAND is required"},
        CommandLineCase{"ConfigToolUnknownOption",
                        CONFIG_TOOL,
                        {"f.lcf", "--force", "list"},
                        2,
                        Stream::Err,
                        "not expected: --force"},
        CommandLineCase{"AudioPlayVolumeOutOfRange",
                        AUDIO_PLAY,
                        {"--volume", "200", "a.wav"},
                        2,
                        Stream::Err,
                        "--volume takes a volume in percent from 0 to 100, not '200'"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
