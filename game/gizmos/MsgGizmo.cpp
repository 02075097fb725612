#include "game/gizmos/MsgGizmo.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/MessageBoard.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kMsgGizmoPrefix[] = "msg_";
constexpr char kMsgGizmoLevelPart[] = "Level.";

char g_msgGizmoOutputName[16];

// The number of outputs a message gives, within 0 to 8.
int MsgGizmo_outputCount(const ZUBOMessage* m) {
    if (!m || m->outputCount <= 0)
        return 0;
    return m->outputCount > kMessageOutputs ? kMessageOutputs : m->outputCount;
}

// Names the new gizmo: the wanted name when no other gizmo has it, else the
// set's unique form of it; empty when the set gives none.
void MsgGizmo_name(GizmoSet* set, GizmoBase* gizmo, const char* wanted) {
    char unique[kGizmoNameSize];
    if (!Gizmos_MakeUniqueName(set, kMsgGizmoPrefix, wanted, unique, kGizmoNameSize)) {
        gizmo->name[0] = 0;
        return;
    }
    // The naming service keeps at most 30 characters of a name; a free
    // 31-character name is kept whole.
    QoStrNCpy(gizmo->name, Gizmos_IsNameUnique(set, wanted) ? wanted : unique, kGizmoNameSize);
}

}  // namespace

// ---- The gizmo ----------------------------------------------------------------------

int GizmoAIMessage::GetOutputCount() { return MsgGizmo_outputCount(message); }

int GizmoAIMessage::GetOutput(int index, int) {
    if (!message || index < 0 || index >= kMessageOutputs)
        return 0;
    return message->value == float(message->outputValues[index]) ? 1 : 0;
}

const char* GizmoAIMessage::GetOutputName(int index) {
    if (!message || index < 0 || index >= kMessageOutputs)
        return nullptr;
    std::snprintf(g_msgGizmoOutputName, sizeof g_msgGizmoOutputName, "%d",
                  int(message->outputValues[index]));
    return g_msgGizmoOutputName;
}

// ---- The manager --------------------------------------------------------------------

int GizmoAIMessageManager::LoadSection(WorldInfo*, int) { return 1; }

int GizmoAIMessageManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoBase* GizmoAIMessageManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoAIMessage;
}

void GizmoAIMessageManager::PostLoad(WorldInfo* w) {
    ZUBOMessageSys* sys = Game_MessageSys;
    if (!sys)
        return;
    const uintptr_t own = ZUBOMessage_KeyOf(w);
    GizmoSet* set = gizmoSet ? gizmoSet : (w ? w->gizmos : nullptr);
    const QoVec origin = {};
    // The list is walked and its messages are read with the lock held: a
    // background load runs this while the game adds messages. Nothing below
    // makes a message call.
    ZUBOMessageSys::Hold hold;
    for (CSListLinkBase* l = sys->messages.head; l; l = l->next) {
        ZUBOMessage* m = ZUBOMessageSys::List::NodeOf(l)->value;
        if (!m || !(m->flags & kMessageFlagGizmo) || (m->key != 0 && m->key != own))
            continue;
        auto* gizmo = static_cast<GizmoAIMessage*>(AddGizmo(w, &origin, 0, 0));
        if (!gizmo)
            continue;
        gizmo->message = m;
        char joined[kGizmoNameSize + sizeof kMsgGizmoPrefix + sizeof kMsgGizmoLevelPart];
        std::snprintf(joined, sizeof joined, "%s%s%.31s", kMsgGizmoPrefix,
                      m->key != 0 ? kMsgGizmoLevelPart : "", m->name);
        char wanted[kGizmoNameSize];
        QoStrNCpy(wanted, joined, kGizmoNameSize);  // cut to 31 characters
        MsgGizmo_name(set, gizmo, wanted);
    }
}

void GizmoAIMessageManager::Serialise(EdStream* stream) {
    if (!stream)
        return;
    if (stream->mode == kEdStreamModeOutput) {
        int32_t count = gizmos.GetCount();
        stream->Transfer(&count, 4, 1);
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            char name[kGizmoNameSize] = {};
            QoStrNCpy(name, g->name, kGizmoNameSize);
            const ZUBOMessage* m = static_cast<GizmoAIMessage*>(g)->message;
            float value = m ? m->value : 0.0f;
            stream->Transfer(name, 1, kGizmoNameSize);
            stream->Transfer(&value, 4, 1);
        }
        return;
    }
    int32_t count = 0;
    if (stream->Transfer(&count, 4, 1) <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        char name[kGizmoNameSize] = {};
        float value = 0.0f;
        if (stream->Transfer(name, 1, kGizmoNameSize) <= 0 || stream->Transfer(&value, 4, 1) <= 0)
            return;
        name[kGizmoNameSize - 1] = 0;  // the data's name need not end
        if (!name[0])
            continue;  // a gizmo left unnamed: no gizmo of the data's
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            if (QoStrICmp(g->name, name) != 0)
                continue;
            if (ZUBOMessage* m = static_cast<GizmoAIMessage*>(g)->message)
                m->value = value;
            break;
        }
    }
}

GizmoManager* GizmoAIMessage_CreateManager(WorldInfo* world) {
    const int32_t kind = GizKind_Message;
    if (kind < 0 || kind >= kGizTypeMaxKinds)
        return nullptr;  // the kind is not registered: its gizmos would carry another kind
    return new GizmoAIMessageManager(world, uint16_t(kind));
}
