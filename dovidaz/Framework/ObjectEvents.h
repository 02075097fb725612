// The framework events that announce editable objects: 0x8001 when one is
// created, 0x8003 before one is deleted, 0x8004 with three words of the
// caller's when one changed, 0x800a when attribute bit 0 was cleared in bulk.
// All go to the framework's listeners (nothing is sent while no framework
// exists); the header's payload is the object (the first word for 0x8004).
#pragma once

#include "dovidaz/Framework/FrameworkEvents.h"

#include <cstdint>

class EdClassInfo;
struct ObjectCreateArgs;

struct ObjectCreatedEvent : FrameworkEventData {
    void* object;
    EdClassInfo* classInfo;
    void* parent;
    void* templ;
    int32_t kind;
    int32_t userValue;
    uint32_t flags;
    ObjectCreateArgs* args;
};

struct ObjectDeletedEvent : FrameworkEventData {
    void* object;
    EdClassInfo* classInfo;
    void* parent;
    int32_t kind;
    uint32_t flags;
    ObjectCreateArgs* args;
};

struct ObjectChangedEvent : FrameworkEventData {
    uintptr_t words[3];
};

struct ObjectAttributeEvent : FrameworkEventData {
    void* object;
    EdClassInfo* classInfo;
};

// Broadcast the records; the AND of the listeners' answers (1 without a
// framework).
int FrameworkSendObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                               int32_t kind, int32_t userValue, uint32_t flags,
                               ObjectCreateArgs* args);
int FrameworkSendObjectDeleted(void* object, EdClassInfo* classInfo, void* parent, int32_t kind,
                               uint32_t flags, ObjectCreateArgs* args);
int FrameworkSendObjectChanged(uintptr_t word0, uintptr_t word1, uintptr_t word2);
int FrameworkSendAttributeCleared(void* object, EdClassInfo* classInfo);
// Forwards the record to the framework's listeners under the id (a null
// record stands for the empty one); 1 without a framework.
int FrameworkSendEvent(int32_t eventId, FrameworkEventData* record);
