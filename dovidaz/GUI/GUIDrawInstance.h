// A draw object (type "DrawInstance") that shows an instance of another draw
// object. Its instance flag word's bit 0 ("CopyInstance" in GUI files) makes
// it show a private copy of that object instead of the object itself.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

class GUIDrawInstance : public GUIDrawObject {
public:
    // Instance flag word bits.
    static constexpr uint32_t kCopyInstance = 1u << 0;

    GUIDrawInstance();
    // A new draw instance equal to the source: the draw-object state copied,
    // then the source's "CopyInstance" bit; the other instance flag bits
    // keep their default.
    GUIDrawInstance(const GUIDrawInstance& source);
    GUIDrawInstance& operator=(const GUIDrawInstance&) = delete;

    // The draw-object copy, then the "CopyInstance" bit when the source is
    // a draw instance.
    void CopyFrom(const ISerialise* other) override;

    bool CopiesInstance() const { return (instanceFlags & kCopyInstance) != 0; }

    uint32_t instanceFlags = 0;
};
