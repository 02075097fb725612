// The class editor: the editor that owns the editor class registry. Its
// set-up creates and fills the global registry; as a framework listener it
// hears the object events (mask 0x8000) and accepts every event. The level
// editor lists it among its editors.
#pragma once

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstdint>

class ClassEditor : public IFrameworkEventListener, public BaseEditor {
public:
    constexpr ClassEditor() { eventMask = uint32_t(kFrameworkEventObjectMask); }

    // Sets up the global registry in the region at *cursor (up to end; 0 for
    // no bound) with 256 classes, 32 types, 10 aliases, spare 16 and 16
    // layers, then registers the built-in types. The value is not kept.
    bool Init(uintptr_t* cursor, uintptr_t end, int32_t value) override;
    const char* GetName() const override { return "Class Editor"; }
    // The class editor's section of an editor file. Writing: the type list,
    // the descriptions of the classes the file uses (BuildClassRemap over the
    // stream's selection) and the top-level object lists under that remap.
    // Reading: the type and class lists go into a file-side registry whose
    // tables are carved from the region of the stream's object allocator
    // (else its string allocator); with kEdStreamFlagMakeStubs unknown
    // classes get stub classes; the object lists are then read through the
    // file's classes into the live ones. 0 when the stream failed or no
    // file-side registry could be set up (warning).
    int32_t Serialise(EdStream* stream, ObjectCreateArgs* args) override;
    int OnEvent(int32_t, FrameworkEventData*) override { return 1; }
    // Told to every class interface of the registry.
    void OnSceneAdded(int32_t slot) override { g_edClassRegistry.BroadcastSceneAdded(slot); }
    void OnSceneRemoved(int32_t slot) override { g_edClassRegistry.BroadcastSceneRemoved(slot); }
};

extern ClassEditor g_classEditor;
