// Helpers the sound interface's files share: copies and records in the
// framework pool.
#pragma once

#include <cstdint>
#include <new>

// A copy of the text in the framework pool; null without a pool or text.
char* SoundPoolStrDup(const char* text);
void SoundPoolStrFree(char* text);
// A block of the framework pool (cleared); null when none can be had.
void* SoundPoolAlloc(int32_t size);
void SoundPoolFree(void* block, int32_t size);

// The integer part of a float, held to the int32 range (NaN gives 0).
int32_t SoundTrunc(float value);

// The current listener point: listener 0's translation with w 1 (the
// origin without a listener).
void SoundListenerPoint(float* out);

template <class T>
T* SoundPoolNew() {
    void* block = SoundPoolAlloc(int32_t(sizeof(T)));
    return block ? new (block) T{} : nullptr;
}
template <class T>
void SoundPoolDelete(T* record) {
    if (!record)
        return;
    record->~T();
    SoundPoolFree(record, int32_t(sizeof(T)));
}
