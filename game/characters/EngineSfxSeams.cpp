/*
 * Plays no sound: each call is logged and counted, and its arguments replace the previous ones,
 * with a null position stored as QoVec{} and params kept as a bare pointer.
 */
#include "game/characters/EngineSfxSeams.h"

#include "davade/qocore/qoseams.h"

constinit EngineSfxRecord Sfx_EngineRecord = {};

void Sfx_PlayEngineEx(int32_t engineSound, const QoVec* position, const void* params,
                      int32_t flags) {
    QoSeamCall("Sfx_PlayEngineEx");
    ++Sfx_EngineRecord.calls;
    Sfx_EngineRecord.sound = engineSound;
    Sfx_EngineRecord.position = position ? *position : QoVec{};
    Sfx_EngineRecord.params = params;
    Sfx_EngineRecord.flags = flags;
}

void EngineSfxSeamsResetForTests() { Sfx_EngineRecord = EngineSfxRecord{}; }
