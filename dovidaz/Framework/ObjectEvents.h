// The framework events that announce editable objects: 0x8001 when one is
// created, 0x8003 before one is deleted. Both go to the framework's listeners
// (nothing is sent while no framework exists); the header's payload is the
// object.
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

// Broadcast the records; the AND of the listeners' answers (1 without a
// framework).
int FrameworkSendObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                               int32_t kind, int32_t userValue, uint32_t flags,
                               ObjectCreateArgs* args);
int FrameworkSendObjectDeleted(void* object, EdClassInfo* classInfo, void* parent, int32_t kind,
                               uint32_t flags, ObjectCreateArgs* args);
