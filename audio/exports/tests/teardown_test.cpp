// Hosts that end without deleting their players: the library tears itself down with
// the application, or at exit without one, while SDL's thread still runs. Sanitizer
// builds of the probe report any fault or leak on stderr and fail its exit code.

#include "audio/testing/tone_file.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "tool_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TeardownTest : public ::testing::TestWithParam<const char*> {
protected:
    std::string toneFile(const std::string& name, double seconds) {
        const std::string path = (m_scratch.path() / name).string();
        audio::testing::writeToneFile(path, audio::testing::ToneFormat::wav, {.seconds = seconds});
        return path;
    }

    platform::testing::ScratchDirectory m_scratch;
    platform::testing::ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "disk"};
    platform::testing::ScopedEnvironment m_file{"SDL_DISKAUDIOFILE",
                                                (m_scratch.path() / "output.raw").string()};
};

TEST_P(TeardownTest, AHostThatNeverDeletesItsPlayersExitsCleanly) {
    const std::vector<std::string> args = {GetParam(), toneFile("long.wav", 5.0),
                                           toneFile("a.wav", 0.2), toneFile("b.wav", 0.2)};
    const update_tool_test::ToolRun run =
        update_tool_test::runTool(AUDIO_TEARDOWN_PROBE, args, m_scratch.path());
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("Sanitizer"), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("SoundSystem_Init"), std::string::npos) << run.stderrText;
}

INSTANTIATE_TEST_SUITE_P(Hosts, TeardownTest, ::testing::Values("app", "no-app", "app-later"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             std::string name = row.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
