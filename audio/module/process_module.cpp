#include "audio/module/process_module.h"

#include "audio/engine/sound_system.h"
#include "audio/module/init_failure_report.h"
#include "platform/debug_trace.h"

#include <cstdlib>

#include <QCoreApplication>

namespace audio {
namespace {

void tearDownProcessModule() {
    processModule().tearDown();
    // The library may be unloaded before the application ends: leave Qt no address
    // of ours to call.
    qRemovePostRoutine(&tearDownProcessModule);
}

void startProcessPump() {
    processModule().startPump();
}

AudioModule* makeProcessModule() {
    auto* module = new AudioModule(std::make_unique<SoundSystem>(), &reportInitFailure,
                                   &platform::debugTraceToStderr);
    qAddPostRoutine(&tearDownProcessModule);
    std::atexit(&tearDownProcessModule);
    if (QCoreApplication::instance() != nullptr) {
        module->startPump();
    } else {
        qAddPreRoutine(&startProcessPump);
    }
    return module;
}

} // namespace

AudioModule& processModule() {
    // Never deleted (see the header); the pointer keeps it reachable for leak checkers.
    static AudioModule* const module = makeProcessModule();
    return *module;
}

} // namespace audio
