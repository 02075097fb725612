// The sound system's switches the framework's command line sets (the
// sound-off switch is QoSoundSetOff's).
#pragma once

#include <cstdint>

struct QoSoundSwitchRecord {
    uint8_t audio;               // "audio"
    uint8_t noMusic;             // "nomusic"
    uint8_t drawMemory;          // "DrawSoundMem"
    uint8_t renderStreams;       // "RenderStreams"
    const char* audioLog;        // "audiolog" file, null for none
    uint8_t render;              // "rendersfx"
    uint8_t renderNoFileSystem;  // "rendersfxNOFS"
};
extern QoSoundSwitchRecord QoSoundSwitches;

void QoSoundStreamsResetForTests();
