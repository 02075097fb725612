// What the frame end asks of the sound side while the game window is
// inactive: the sound streams suspended and resumed, and every pad's rumble
// stopped; and the sound system's switches the framework's command line sets
// (the sound-off switch is QoSoundSetOff's).
//
// The sound list is qoaudiolevel.h's. The two streams the operations address
// are QoSoundStreamingStream and QoSoundFirstMusicStream (null while there
// are none); messages reach them through QoMusicStream::PostMessage.
#pragma once

#include <cstdint>

class QoMusicStream;

// Message codes the streams receive.
enum : int32_t {
    kQoStreamMessageSuspend = 3,
    kQoStreamMessageResume = 4,
};

extern QoMusicStream* QoSoundStreamingStream;
extern QoMusicStream* QoSoundFirstMusicStream;

// Marks every sound of the sound list, runs the sound system's stop step and
// sends message 3 to the streaming sound stream and to the first music stream.
void QoSoundSuspendStreams();
// Sends message 4 to the same two streams.
void QoSoundResumeStreams();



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
