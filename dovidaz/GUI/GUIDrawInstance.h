// A draw object (type "DrawInstance") that shows an instance of another draw
// object. Its instance flag word's bit 0 ("CopyInstance" in GUI files) makes
// it show a private copy of that object instead of the object itself.
//
// What it shows is named by its instance record (type "Instance", in its
// "instances" list): the clip named "Clip", which the GUI thing's instance
// fix-up binds after a load. When the instance's page is about to play, the
// bound clip (or a copy) becomes the draw instance's child.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

// The instance record. It is a GUI object (the walks over "instances" lists
// visit GUI objects) that declares only "Name" and "Clip".
class GUIInstance : public GUIObject {
public:
    GUIInstance();
    GUIInstance(const GUIInstance& source);
    GUIInstance& operator=(const GUIInstance&) = delete;

    // The name, the clip name and the bound object.
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;

    GUIDrawObject* instanced = nullptr;
    InlineFixedString<32> clipName;  // "Clip"
};

// The instance fix-up of one object of an "instances" list: an instance
// record takes the draw object the GUI thing finds under its clip name (none
// when not found) and that object's keyframes are evaluated once. Other
// objects are left alone.
void GUI_FixUpInstance(GUIObject* object);

class GUIDrawInstance : public GUIDrawObject {
public:
    // Instance flag word bits.
    static constexpr uint32_t kCopyInstance = 1u << 0;

    // With one instance record in its "instances" list.
    GUIDrawInstance();
    // A new draw instance equal to the source: the draw-object state copied,
    // then the source's "CopyInstance" bit; the other instance flag bits
    // keep their default.
    GUIDrawInstance(const GUIDrawInstance& source);
    GUIDrawInstance& operator=(const GUIDrawInstance&) = delete;

    // The draw-object copy, then the "CopyInstance" bit when the source is
    // a draw instance.
    void CopyFrom(const ISerialise* other) override;

    // The base's answer first (false is returned as is); on "abouttoplay"
    // with a bound clip: a copy of the clip (made as a clip) replaces the
    // children when "CopyInstance" is set, else the clip itself is taken
    // from its parent draw object and becomes the last child.
    bool HandleEvent(int32_t eventId, EventData* data) override;
    // The first instance record that names a clip, else the first one; null
    // when none.
    GUIInstance* Instance();

    bool CopiesInstance() const { return (instanceFlags & kCopyInstance) != 0; }

    uint32_t instanceFlags = kCopyInstance;
};
