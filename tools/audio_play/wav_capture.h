#pragma once

// --wav OUT: the mixer's output captured by SDL's disk driver into a scratch file
// beside OUT, turned into a WAV file once the engine has closed its device.

#include <memory>
#include <string>

namespace audio_play {

enum class SaveOutcome {
    Saved,     // OUT holds the whole capture
    Shortened, // OUT holds as much as a WAV file can (problem says so)
    Failed,    // OUT is as it was (problem says why)
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    std::string problem; // one line; empty when Saved
};

class WavCapture {
public:
    // Makes the scratch file OUT.raw-XXXXXX and points SDL's disk driver at it (through
    // the environment: call before the library starts its engine). Null, with a
    // one-line problem, when out is a folder or nothing can be written beside it.
    static std::unique_ptr<WavCapture> begin(const std::string& out, std::string* problem);

    // Removes the scratch file if it is still there.
    ~WavCapture();
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    // Writes OUT from the capture, through OUT.part-XXXXXX renamed over it, and removes
    // the scratch file whatever happens. Call once the engine has closed its device.
    SaveResult save();

private:
    WavCapture(std::string out, std::string scratch);
    SaveResult writeOut() const;

    std::string m_out;
    std::string m_scratch;
};

} // namespace audio_play
