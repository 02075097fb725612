#include "game/gizmos/GizmoFlowSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"

#include <cstring>

constinit ZUBOMessageSys Game_MessageSys;

ZUBOMessage* ZUBOMessageSys::Find(const char* name) {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(messages[i].name, name) == 0)
            return &messages[i];
    return nullptr;
}

ZUBOMessage* ZUBOMessageSys::FindOrAdd(ZUBOMessageSys* system, const char* name) {
    if (!system || !name || !name[0] || std::strlen(name) >= sizeof(ZUBOMessage::name))
        return nullptr;
    if (ZUBOMessage* found = system->Find(name))
        return found;
    if (system->count >= kMessages)
        return nullptr;
    ZUBOMessage* message = &system->messages[system->count++];
    *message = ZUBOMessage{};
    std::strcpy(message->name, name);
    return message;
}

void ZUBOMessageSys::ClearMessage(const char* name) {
    if (ZUBOMessage* message = Find(name)) {
        message->set = 0;
        message->value = 0.0f;
    }
}

void ZUBOMessageSys::Clear() {
    for (ZUBOMessage& message : messages)
        message = ZUBOMessage{};
    count = 0;
}

void CarryItems_Step() { QoSeamCall("CarryItems_Step"); }
void GizmoKindHooks_Reset() { QoSeamCall("GizmoKindHooks_Reset"); }

int32_t ZUBOMessageSys::readLineCalls = 0;
char ZUBOMessageSys::readLineKeyword[32] = {};

WorldInfo* ZUBOMessageSys::readLineWorld = nullptr;

void ZUBOMessageSys::ReadLine(ZUBOMessageSys*, WorldInfo* world, QoFPar* reader) {
    ++readLineCalls;
    readLineWorld = world;
    QoStrNCpy(readLineKeyword, reader && reader->word && !reader->utf16 ? reader->word : "",
              int32_t(sizeof readLineKeyword));
}

void GizmoFlowSeamsResetForTests() {
    Game_MessageSys.Clear();
    ZUBOMessageSys::readLineCalls = 0;
    ZUBOMessageSys::readLineWorld = nullptr;
    ZUBOMessageSys::readLineKeyword[0] = '\0';
}

void GizmoHack_ReadSection(WorldInfo*, char*) { QoSeamCall("GizmoHack_ReadSection"); }
