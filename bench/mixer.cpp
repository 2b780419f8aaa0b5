// The sound engine's cost of mixing: 32 channels of 44.1 kHz stereo
// - through the whole engine: SoundSystem playing a 60 s wav on 32 channels into SDL's
//   disk driver with no delay (into /dev/null), as fast as it mixes; each run's time
//   is the process's CPU seconds for it, divided by the 60 s of audio,
// - the mixer alone: one second of audio mixed from 32 sources, in the device's
//   buffers of 1024 frames; each run's time is the CPU seconds of its thread.
// The last lines are the medians as CPU seconds per second of audio (target: under
// 0.02, 2 % of a core in real time).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/engine/mixer.h"
#include "audio/engine/output_format.h"
#include "audio/engine/sound_system.h"
#include "audio/testing/tone_file.h"
#include "bench/median_reporter.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"

namespace {

constexpr int kChannels = 32;
constexpr double kAudioSeconds = 60.0;
constexpr std::size_t kDeviceFrames = 1024;

// CPU time rather than the wall clock: on a busy machine the wall clock counts other
// programs' turns too.
double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Plays the file on every channel at once and answers the CPU seconds the process (all
// its threads) spent until the last one ended; nothing when the engine refused.
std::optional<double> playEverywhere(const std::string& path) {
    audio::SoundSystem engine;
    audio::SoundHandle sound = 0;
    if (engine.init(kChannels) != audio::EngineResult::ok ||
        engine.createSound(path, sound) != audio::EngineResult::ok) {
        return std::nullopt;
    }
    std::vector<audio::ChannelHandle> channels(kChannels);
    int ended = 0;
    for (audio::ChannelHandle& channel : channels) {
        engine.playSound(sound, true, channel);
        engine.setChannelEndCallback(channel, [&ended](audio::ChannelHandle) { ++ended; });
    }
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (audio::ChannelHandle channel : channels) {
        engine.setChannelPaused(channel, false);
    }
    while (ended < kChannels) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.update();
    }
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

void BM_Engine(benchmark::State& state) {
    const platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / "tone.wav").string();
    audio::testing::writeToneFile(path, audio::testing::ToneFormat::wav,
                                  {.seconds = kAudioSeconds});
    const platform::testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    const platform::testing::ScopedEnvironment file("SDL_DISKAUDIOFILE", "/dev/null");
    const platform::testing::ScopedEnvironment delay("SDL_DISKAUDIODELAY", "0");
    for (auto _ : state) {
        const std::optional<double> cpuSeconds = playEverywhere(path);
        if (!cpuSeconds) {
            state.SkipWithError("the engine refused to play");
            return;
        }
        state.SetIterationTime(*cpuSeconds / kAudioSeconds);
    }
}

void BM_Mixer(benchmark::State& state) {
    std::vector<float> samples(kDeviceFrames * audio::kFrameSamples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(i % 200) / 400.0f - 0.25f;
    }
    std::vector<audio::MixSource> sources(kChannels);
    for (int channel = 0; channel < kChannels; ++channel) {
        sources[channel] = {samples.data(), kDeviceFrames, 0,
                            0.02f * static_cast<float>(channel + 1)};
    }
    std::vector<std::int16_t> output(kDeviceFrames * audio::kFrameSamples);
    const std::size_t buffersPerSecond = audio::kOutputRate / kDeviceFrames + 1;
    for (auto _ : state) {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (std::size_t buffer = 0; buffer < buffersPerSecond; ++buffer) {
            audio::mixFrames(sources, output);
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        state.SetIterationTime(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
    }
}

// Manual time: each run reports its CPU seconds per second of audio.
BENCHMARK(BM_Engine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// One iteration mixes one second of audio; its time is the thread's CPU seconds.
BENCHMARK(BM_Mixer)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::optional<double> engine = reporter.median("BM_Engine");
    const std::optional<double> mixer = reporter.median("BM_Mixer");
    if (!engine || !mixer) {
        return 1;
    }
    std::printf("engine, 32 channels: %.4f CPU seconds per second of audio (target < 0.02)\n",
                *engine);
    std::printf("mixer alone, 32 channels: %.5f CPU seconds per second of audio\n", *mixer);
    return 0;
}
