/*
 * Builds damaged or odd audio files in a scratch folder for decoder tests. The helpers either
 * return raw bytes (a freshly written tone wav, seeded noise) or write bytes under a name.
 * patchedWav, signalFile and cutTone return MakeFile lambdas that capture their arguments by
 * value, so a test table can hold them and run each one later in the test's own folder.
 */
#include "audio/engine/decoding/tests/damaged_files.h"

#include "audio/engine/decoding/tests/sound_samples.h"
#include "platform/testing/test_files.h"

#include <random>

namespace audio::testing {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;

std::string toneWav(const fs::path& folder) {
    // The tone is written to disk, read back and then removed, so the folder ends up holding only
    // the files that callers write.
    const fs::path path = folder / "source.wav";
    Tone tone;
    tone.seconds = kShortToneSeconds;
    writeToneFile(path.string(), ToneFormat::wav, tone);
    std::string bytes = readFile(path);
    fs::remove(path);
    return bytes;
}

// The caller keeps offset + size within the string; no bounds are checked here.
void putLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    }
}

std::size_t dataSizeOffset(const std::string& wav) {
    // The four bytes after the "data" tag hold the chunk's length.
    return wav.find("data") + 4;
}

std::string randomBytes(std::size_t size) {
    // A fixed seed gives the same noise on every run, so a failure can be reproduced.
    std::mt19937 generator(17);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = char(generator() & 0xFF);
    }
    return bytes;
}

fs::path withBytes(const fs::path& folder, const char* name, const std::string& bytes) {
    const fs::path path = folder / name;
    writeFile(path, bytes);
    return path;
}

MakeFile patchedWav(std::size_t offset, std::uint32_t value, int size) {
    return [=](const fs::path& folder) {
        std::string wav = toneWav(folder);
        putLittleEndian(wav, offset, value, size);
        return withBytes(folder, "patched.wav", wav);
    };
}

MakeFile signalFile(const char* name, int format, int rate, int channels) {
    return [=](const fs::path& folder) {
        SignalFile file;
        file.format = format;
        file.rate = rate;
        file.channels = channels;
        file.seconds = 0.1;
        writeSignalFile((folder / name).string(), file, [](double) { return 0.5; });
        return folder / name;
    };
}

MakeFile cutTone(const char* name, ToneFormat format, double seconds, double fraction) {
    return [=](const fs::path& folder) {
        const fs::path path = folder / name;
        Tone tone;
        tone.seconds = seconds;
        writeToneFile(path.string(), format, tone);
        const std::string bytes = readFile(path);
        // The length is truncated toward zero: 1000 bytes at 0.5 keeps 500, and a fraction of 1.0
        // keeps the whole file.
        writeFile(path, bytes.substr(0, std::size_t(double(bytes.size()) * fraction)));
        return path;
    };
}

} // namespace audio::testing
