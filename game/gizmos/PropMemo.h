// Saved state of a level special object: a record per special that takes
// its state at level start (CaptureStart) or at save time (Capture), moves
// it to and from the saved game (Serialise, writing when the stream's mode
// is 2) and puts it back (Restore).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class EdStream;
class ZuboSpecial;

// Progress flag bits. The animation bits belong to the Anim records only.
enum : uint16_t {
    kZuboProgressEnabled = 0x01,
    kZuboProgressVisible = 0x02,
    kZuboProgressBodyAwake = 0x04,
    kZuboProgressBodyQuery = 0x08,  // kept, not applied
    kZuboProgressPlaying = 0x10,
    kZuboProgressPreRoll = 0x20,
    kZuboProgressLoop = 0x40,
    kZuboProgressHold = 0x80,
};

// An animation record's playing, pre-roll, loop and hold bits as progress
// bits, and back (the record's other bits are not kept).
uint16_t ZuboProgress_FromTrack(uint32_t trackFlags);
uint32_t ZuboProgress_ToTrack(uint16_t progressFlags);

class ZuboSpecialProgress {
public:
    ZuboSpecialProgress() = default;
    ZuboSpecialProgress(const ZuboSpecialProgress&) = delete;
    ZuboSpecialProgress& operator=(const ZuboSpecialProgress&) = delete;

    virtual void Serialise(EdStream*) {}
    virtual ~ZuboSpecialProgress() = default;
    virtual void Restore(ZuboSpecial*) {}
    virtual void Capture(ZuboSpecial*) {}
    virtual void CaptureStart(ZuboSpecial*) {}

    uint16_t progressFlags = 0;
};

class ZuboSpecialProgress_NoAnim_NoMatrix : public ZuboSpecialProgress {
public:
    void Serialise(EdStream* stream) override;
    void Restore(ZuboSpecial* special) override;
    void Capture(ZuboSpecial* special) override;
    void CaptureStart(ZuboSpecial* special) override;

    float alpha = 1.0f;
};

class ZuboSpecialProgress_NoAnim_Matrix : public ZuboSpecialProgress {
public:
    void Serialise(EdStream* stream) override;
    void Restore(ZuboSpecial* special) override;
    void Capture(ZuboSpecial* special) override;
    void CaptureStart(ZuboSpecial* special) override;

    float alpha = 1.0f;
    QoMtx matrix = {};
};

class ZuboSpecialProgress_Anim_NoMatrix : public ZuboSpecialProgress {
public:
    void Serialise(EdStream* stream) override;
    void Restore(ZuboSpecial* special) override;
    void Capture(ZuboSpecial* special) override;
    void CaptureStart(ZuboSpecial* special) override;

    float time = 1.0f;
    float speed = 0.0f;
    float alpha = 1.0f;
};

class ZuboSpecialProgress_Anim_Matrix : public ZuboSpecialProgress {
public:
    void Serialise(EdStream* stream) override;
    void Restore(ZuboSpecial* special) override;
    void Capture(ZuboSpecial* special) override;
    void CaptureStart(ZuboSpecial* special) override;

    float time = 1.0f;
    float speed = 0.0f;
    float alpha = 1.0f;
    QoMtx matrix = {};
};
