/*
 * Forwards the engine core's sound operations to installed hooks, with 0 or no action where a hook
 * is absent, and keeps the sound-off switch.
 */
#include "davade/qosound/qosound.h"

#include "davade/qocore/qosoundevent.h"

#include <cstdarg>
#include <cstdio>

namespace {

constinit QoSoundHooks g_hooks = {};
constinit int32_t g_soundOff = 0;

}  // namespace

void QoSoundTrace(const char* format, ...) {
    char line[512] = "AudioDebug  : ";
    // The prefix takes 14 characters, leaving 498 bytes for the text and its terminator; longer
    // text is cut.
    constexpr size_t kPrefix = sizeof("AudioDebug  : ") - 1;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + kPrefix, sizeof(line) - kPrefix, format, args);
    va_end(args);
}

void QoSoundSetSampleMemory(void*, uint32_t) {}

void QoSoundStartUpdate(int32_t) {}

void QoSoundSetHooks(const QoSoundHooks* hooks) { g_hooks = hooks ? *hooks : QoSoundHooks{}; }

void QoSoundSetOff(int32_t off) { g_soundOff = off ? 1 : 0; }

int32_t QoSoundIsOff() { return g_soundOff; }

void QoSoundVoiceChain::Release() {
    // The hook runs before the fields are reset, while decorators and voiceSlot still name what
    // the chain holds.
    if (g_hooks.voiceChainRelease)
        g_hooks.voiceChainRelease(this);
    stop = 0;
    decorators = nullptr;
    voiceSlot = -1;
}

int32_t QoSoundEvent::Update(float frameTime) {
    return g_hooks.eventUpdate ? g_hooks.eventUpdate(this, frameTime) : 0;
}

int32_t QoSoundEventManager::LoadData() { return g_hooks.loadData ? g_hooks.loadData(this) : 0; }

void QoSoundEventManager::UpdateListeners() {
    if (g_hooks.updateListeners)
        g_hooks.updateListeners(this);
}

int32_t QoSoundOutputUpdate(QoSoundOutput* output, int32_t flags) {
    return g_hooks.outputUpdate && output ? g_hooks.outputUpdate(output, flags) : 0;
}
