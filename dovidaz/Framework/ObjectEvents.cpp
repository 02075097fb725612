#include "dovidaz/Framework/ObjectEvents.h"

#include "dovidaz/Framework/GameFramework.h"

namespace {

void ObjectEvents_header(FrameworkEventData* header, int32_t id, void* object) {
    header->eventId = id;
    header->channelMask = 0xFFFFFFFFu;
    header->managerId = -1;
    header->payload = reinterpret_cast<uintptr_t>(object);
}

}  // namespace

int FrameworkSendObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                               int32_t kind, int32_t userValue, uint32_t flags,
                               ObjectCreateArgs* args) {
    ObjectCreatedEvent record;
    ObjectEvents_header(&record, 0x8001, object);
    record.object = object;
    record.classInfo = classInfo;
    record.parent = parent;
    record.templ = templ;
    record.kind = kind;
    record.userValue = userValue;
    record.flags = flags;
    record.args = args;
    GameFramework* framework = g_gameFramework;
    return framework ? FrameworkBroadcastEvent(&framework->listeners, 0x8001, &record) : 1;
}

int FrameworkSendObjectDeleted(void* object, EdClassInfo* classInfo, void* parent, int32_t kind,
                               uint32_t flags, ObjectCreateArgs* args) {
    ObjectDeletedEvent record;
    ObjectEvents_header(&record, 0x8003, object);
    record.object = object;
    record.classInfo = classInfo;
    record.parent = parent;
    record.kind = kind;
    record.flags = flags;
    record.args = args;
    GameFramework* framework = g_gameFramework;
    return framework ? FrameworkBroadcastEvent(&framework->listeners, 0x8003, &record) : 1;
}
