/*
 * Makes SDL's disk driver record the engine's output into a scratch file, set up once for the
 * whole process, and gives the fixture its helpers for reading that recording. A global
 * environment sets SDL_AUDIODRIVER and SDL_DISKAUDIOFILE before any test makes a player. mark
 * takes the current frame count, and recordedSince rereads the file and drops what came before it.
 */
#include "audio/exports/tests/library_fixture.h"

#include "platform/testing/scoped_environment.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace audio::testing {
namespace {

// The recording every test of the process shares, set up before the first player.
class DiskOutput : public ::testing::Environment {
public:
    void SetUp() override {
        // The scratch folder comes first: capturePath, used on the next lines, reads it.
        m_scratch = std::make_unique<platform::testing::ScratchDirectory>();
        m_driver =
            std::make_unique<platform::testing::ScopedEnvironment>("SDL_AUDIODRIVER", "disk");
        m_file = std::make_unique<platform::testing::ScopedEnvironment>("SDL_DISKAUDIOFILE",
                                                                        capturePath());
    }
    // The engine may still write until the application ends; the open file outlives
    // its folder harmlessly.
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the folder goes last.
        m_file.reset();
        m_driver.reset();
        m_scratch.reset();
    }

    std::string capturePath() const { return (m_scratch->path() / "output.raw").string(); }

private:
    std::unique_ptr<platform::testing::ScratchDirectory> m_scratch;
    std::unique_ptr<platform::testing::ScopedEnvironment> m_driver;
    std::unique_ptr<platform::testing::ScopedEnvironment> m_file;
};

// Registered during static initialization, so it runs before any test.
DiskOutput* const g_output =
    static_cast<DiskOutput*>(::testing::AddGlobalTestEnvironment(new DiskOutput));

Capture recorded() {
    return readDiskCapture(g_output->capturePath());
}

} // namespace

LibraryPlaybackTest::~LibraryPlaybackTest() {
    DeleteAudioPlay(&m_player);
}

std::string LibraryPlaybackTest::toneFile(const std::string& name, ToneFormat format,
                                          const Tone& tone) {
    const std::string path = (m_scratch.path() / name).string();
    writeToneFile(path, format, tone);
    return path;
}

std::size_t LibraryPlaybackTest::mark() {
    return captureFrames(recorded());
}

Capture LibraryPlaybackTest::recordedSince(std::size_t from) {
    Capture all = recorded();
    // Two samples per frame: a mark of 100 frames skips 200 samples, and a mark past the end
    // leaves an empty capture.
    const std::size_t skipped = std::min(all.size(), from * 2);
    return Capture(all.begin() + static_cast<std::ptrdiff_t>(skipped), all.end());
}

void LibraryPlaybackTest::runLoop(int milliseconds) {
    QTest::qWait(milliseconds);
}

double LibraryPlaybackTest::peak(const Capture& capture) {
    return peakLevel(capture, 0, captureFrames(capture));
}

} // namespace audio::testing
