/*
 * Builds each event record on the stack, fills the common header and then the record's own fields,
 * and passes it to FrameworkSendEvent, which broadcasts it to the listeners of g_gameFramework. A
 * record lives only until its send function returns, so a listener that needs the values later
 * must copy them.
 */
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
    // The record's own fields have no default values, so each one must be assigned before the
    // send.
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
    // The id goes out twice, in the header and as this argument; keep the two equal.
    return FrameworkSendEvent(0x8001, &record);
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
    return FrameworkSendEvent(0x8003, &record);
}

int FrameworkSendObjectChanged(uintptr_t word0, uintptr_t word1, uintptr_t word2) {
    ObjectChangedEvent record;
    // The cast only fits word0 to the helper's parameter; the header turns it back, so payload
    // equals words[0].
    ObjectEvents_header(&record, 0x8004, reinterpret_cast<void*>(word0));
    record.words[0] = word0;
    record.words[1] = word1;
    record.words[2] = word2;
    return FrameworkSendEvent(0x8004, &record);
}

int FrameworkSendAttributeCleared(void* object, EdClassInfo* classInfo) {
    ObjectAttributeEvent record;
    ObjectEvents_header(&record, 0x800a, object);
    record.object = object;
    record.classInfo = classInfo;
    return FrameworkSendEvent(0x800a, &record);
}

int FrameworkSendEvent(int32_t eventId, FrameworkEventData* record) {
    GameFramework* framework = g_gameFramework;
    // 1 is neutral in an AND of answers, so a missing framework never counts as a refusal.
    return framework ? FrameworkBroadcastEvent(&framework->listeners, eventId, record) : 1;
}
