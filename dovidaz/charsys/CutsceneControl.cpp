// The control operations of cutscene instances, the node, record and
// name-track passes the player runs, and the character binding table.
#include "dovidaz/charsys/CutsceneInst.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/charsys/CutsceneEval.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Stands for "no end" in CutsceneInst_TimeLeft, so callers can compare it like an ordinary time.
constexpr float kCutsceneControlForever = FLT_MAX;  // 3.4028235e38

// The table belongs to the caller of CutsceneBinding_Begin and is filled in place, so it must
// outlive the calls to CutsceneBinding_Add.
struct CutsceneControlBinding {
    CutsceneBindRecord* table;
    int32_t capacity;
    int32_t count;
    CutsceneCharacter* (*lookup)(void* character);
};
constinit CutsceneControlBinding g_cutsceneBinding = {};

// A set select bit means buffers[0] and a clear one buffers[1]. CutsceneInst_RequestBufferSwap
// flips the bit, and CutsceneInst_ApplyBuffer reads the choice through this function.
CutsceneData* CutsceneControl_selected(const CutsceneInst* instance) {
    return instance->buffers[(instance->flagsA & kCutsceneBufferSelect) ? 0 : 1];
}

// The two copies hold the same tables at the same places.
bool CutsceneControl_sameLayout(const CutsceneData* a, const CutsceneData* b) {
    // CutsceneInst_ApplyBuffer copies items, nodes, records and names by index, so equal counts
    // and array offsets are what keep those copies inside the target's tables.
    return a->size == b->size && a->nodeCount == b->nodeCount && a->nodeArray == b->nodeArray &&
           a->itemCount == b->itemCount && a->itemArray == b->itemArray &&
           a->kindCount == b->kindCount && a->recordCount == b->recordCount &&
           a->recordArray == b->recordArray && a->nameCount == b->nameCount &&
           a->nameArray == b->nameArray;
}

void CutsceneControl_setInstanceBit(const CutsceneInst* instance, int32_t index, bool on) {
    const QoSceneInstanceInfo* info =
        instance->nameTracks ? instance->nameTracks->instances : nullptr;
    // Indices come from the data's name records and may not fit the loaded scene; one outside the
    // list is ignored.
    if (!info || !info->visibility || index < 0 || index >= info->visibilityCount)
        return;
    // Bit 0 alone changes: 0x06 turned on becomes 0x07, and turned off again 0x06.
    info->visibility[index] =
        uint8_t(on ? (info->visibility[index] | 1u) : (info->visibility[index] & ~1u));
}

}  // namespace

// Answers -1 for finished, not 1, so test against 0. A null instance counts as not finished.
int32_t CutsceneInst_IsFinished(const CutsceneInst* instance) {
    return instance && (instance->flagsA & kCutsceneFinished) ? -1 : 0;
}

// Puts the instance in its finished state at once: time and stopTime go to frameCount, one frame
// past the place CutsceneInst_JumpToEnd picks, and the running bit gives way to the finished bit.
// kCutsceneModeA is left as it was.
void CutsceneInst_Finish(CutsceneInst* instance) {
    if (!instance || !instance->data)
        return;
    const float frames = CutsceneData_Header(instance->data)->frameCount;
    instance->time = frames;
    instance->stopTime = frames;
    instance->previousTime = -1.0f;
    instance->flagsA = (instance->flagsA & ~kCutsceneRunning) | kCutsceneFinished;
    instance->flagsB &= ~(kCutsceneModeB | kCutsceneFlagB8000);
    CutsceneInst_ClearOverlay(instance);
}

// Moves the time alone and leaves the flags, so the instance is not marked finished. A frameCount
// of 100 gives time 99.
void CutsceneInst_JumpToEnd(CutsceneInst* instance) {
    if (instance && instance->data)
        instance->time = CutsceneData_Header(instance->data)->frameCount - 1.0f;
}

// Divides the frames left by the rate. With end frame 99, time 39 and rate 30 the result is 2.0.
// Endless data and a zero rate give kCutsceneControlForever, except that a time at or past the end
// gives 0 even when the rate is zero.
float CutsceneInst_TimeLeft(const CutsceneInst* instance) {
    if (!instance || !instance->data)
        return 0.0f;
    const CutsceneData* d = instance->data;
    if (d->version < 10 && CutsceneData_IsEndless(d))
        return kCutsceneControlForever;
    const float left = CutsceneData_EndFrame(d) - instance->time;
    // Written as a negated test so that a NaN also ends here as 0.
    if (!(left > 0.0f))
        return 0.0f;
    return instance->rate == 0.0f ? kCutsceneControlForever : left / instance->rate;
}

// Computed from timeOffset and the current time, without reading the end frame: offset 0, time 31
// and rate 30 give 1.0. A zero rate gives 0 here, unlike in CutsceneInst_TimeLeft.
float CutsceneInst_TimeToEnd(const CutsceneInst* instance) {
    if (!instance || !instance->data || instance->rate == 0.0f)
        return 0.0f;
    return (instance->timeOffset + instance->time - 1.0f) / instance->rate;
}

// The version is tested on the current data, but the end frame is read from source. Versions
// before 10 give 0, so 0 can also mean that the length is not known.
float CutsceneInst_Duration(const CutsceneInst* instance) {
    if (!instance || !instance->data || !instance->source || instance->data->version < 10 ||
        instance->rate == 0.0f)
        return 0.0f;
    return float(CutsceneData_Header(instance->source)->endFrame) / instance->rate;
}

void CutsceneInst_SetLoop(CutsceneInst* instance, int32_t on) {
    if (instance)
        instance->flagsA =
            on ? (instance->flagsA | kCutsceneLoop) : (instance->flagsA & ~kCutsceneLoop);
}
void CutsceneInst_SetSwitch(CutsceneInst* instance) {
    if (instance)
        instance->flagsA |= kCutsceneSwitch;
}
void CutsceneInst_ClearSwitch(CutsceneInst* instance) {
    if (instance)
        instance->flagsA &= ~kCutsceneSwitch;
}
// Clamps to 0..31 before shifting, so -3 is stored as 0 and 40 as 31, and a large value cannot
// spill into neighbouring flags. The old value is masked out first because the new one is merged
// with OR.
void CutsceneInst_SetValue(CutsceneInst* instance, int32_t value) {
    if (!instance)
        return;
    const uint32_t v = value < 0 ? 0u : (value > 31 ? 31u : uint32_t(value));
    instance->flagsA = (instance->flagsA & ~kCutsceneValueMask) | (v << kCutsceneValueShift);
}
// The mode is held in two bits, one in each flag word, which have to change together. Turning it
// on or off also resets previousTime and clears kCutsceneFlagB8000.
void CutsceneInst_SetMode(CutsceneInst* instance, int32_t on) {
    if (!instance)
        return;
    instance->previousTime = -1.0f;
    instance->flagsA =
        on ? (instance->flagsA | kCutsceneModeA) : (instance->flagsA & ~kCutsceneModeA);
    instance->flagsB =
        on ? (instance->flagsB | kCutsceneModeB) : (instance->flagsB & ~kCutsceneModeB);
    instance->flagsB &= ~kCutsceneFlagB8000;
}
void CutsceneInst_SetUserWord(CutsceneInst* instance, intptr_t value) {
    if (instance)
        instance->userWord = value;
}
void CutsceneInst_SetCallback(CutsceneInst* instance, CutsceneCallback callback) {
    if (instance)
        instance->callback = callback;
}
void CutsceneInst_MarkHeld(CutsceneInst* instance) {
    if (instance)
        instance->flagsB |= kCutsceneHeld;
}

// Takes a new marker array from the bump allocator and starts it empty, dropping markers added
// earlier. If there is no room, the old array and its counts stay as they were.
void CutsceneInst_AllocMarkers(CutsceneInst* instance, int32_t count, CutsceneBump* bump) {
    if (!instance || !instance->words || count <= 0)
        return;
    // markerCapacity is one byte, so a request for 300 markers is cut to 255.
    const int32_t n = count > 255 ? 255 : count;
    auto* markers = static_cast<CutsceneMarker*>(
        CutsceneBump_Take(bump, sizeof(CutsceneMarker) * size_t(n), 16));
    if (!markers)
        return;
    instance->words->markers = markers;
    instance->words->markerCount = 0;
    instance->words->markerCapacity = uint8_t(n);
}

// Returns false when the array is full or was not allocated; the array does not grow, so the
// marker is then not stored.
bool CutsceneInst_AddMarker(CutsceneInst* instance, int32_t a, float b, float c, int32_t d) {
    if (!instance || !instance->words || !instance->words->markers ||
        instance->words->markerCount >= instance->words->markerCapacity)
        return false;
    instance->words->markers[instance->words->markerCount++] = CutsceneMarker{a, b, c, d};
    return true;
}

// Cutscene_OverlayByte is a global, not part of the instance. It is cleared just for an instance
// that has a marker array and a markerMode of 0 or more, so finishing other instances leaves it
// alone.
void CutsceneInst_ClearOverlay(CutsceneInst* instance) {
    if (instance && instance->words && instance->words->markers && instance->words->markerMode >= 0)
        Cutscene_OverlayByte = 0;
}

// Starts from visible and lets the tests take the bit away. Data without a box therefore stays
// visible, whatever cull flags are set. The distance test reads the centre last stored by
// CutsceneInst_UpdateCentre, which should be up to date before this runs.
void CutsceneInst_UpdateVisibility(CutsceneInst* instance) {
    if (!instance || !instance->data)
        return;
    instance->flagsA |= kCutsceneVisible;
    const float* box = CutsceneData_Box(instance->data);
    if (!box)
        return;
    if (instance->flagsA & kCutsceneCullDistance) {
        const float dx = Cutscene_CullPoint.x - instance->centre.x;
        const float dy = Cutscene_CullPoint.y - instance->centre.y;
        const float dz = Cutscene_CullPoint.z - instance->centre.z;
        // An instance exactly at distanceLimit stays visible. One beyond it is done, and the view
        // test is skipped.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > instance->distanceLimit) {
            instance->flagsA &= ~kCutsceneVisible;
            return;
        }
    }
    if (instance->flagsA & kCutsceneCullView) {
        const QoVec lo = {box[0], box[1], box[2]};
        const QoVec hi = {box[3], box[4], box[5]};
        // The box is passed with the world matrix when the instance carries one, otherwise with no
        // matrix.
        const QoMtx* m = (instance->flagsA & kCutsceneWorldCarried) ? &instance->world : nullptr;
        if (!QoViewIsBoxVisible(&lo, &hi, m, 0.0f))
            instance->flagsA &= ~kCutsceneVisible;
    }
}

// Takes the midpoint of the box, then applies the matrix if there is one. A box from -2 to 6 on x
// gives 2. Without a box the point starts at the origin.
void CutsceneInst_UpdateCentre(CutsceneInst* instance, const QoMtx* matrix) {
    if (!instance || !instance->data)
        return;
    QoVec c = {};
    if (const float* box = CutsceneData_Box(instance->data))
        c = QoVec{(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f};
    if (matrix)
        QoVecMtxTransform(&c, &c, matrix);
    instance->centre = c;
}

// Chooses the other buffer but leaves instance->data alone; CutsceneInst_ApplyBuffer makes the
// change later. force overrides kCutsceneSwapNeedsLeave but not a swap that is still pending.
bool CutsceneInst_RequestBufferSwap(CutsceneInst* instance, int32_t force) {
    if (!instance || ((instance->flagsB & kCutsceneSwapNeedsLeave) && !force) || instance->pending)
        return false;
    // The bit must flip before the next line, which looks up the buffer by it.
    instance->flagsA ^= kCutsceneBufferSelect;
    instance->pending = CutsceneControl_selected(instance);
    return true;
}

// Makes the selected buffer the current data. If it is not the source itself, it first takes over
// the source's changeable values, so that playback goes on from the same state.
void CutsceneInst_ApplyBuffer(CutsceneInst* instance) {
    if (!instance)
        return;
    CutsceneData* target = CutsceneControl_selected(instance);
    // Cleared before the early returns, so a swap that cannot be done does not block later
    // requests.
    instance->pending = nullptr;
    const CutsceneData* source = instance->source;
    if (!target || !source)
        return;
    if (target != source) {
        if (!CutsceneControl_sameLayout(target, source))
            return;  // not a copy of the same data: the current data stays
        // The copy's own references (names, animations, tracks, resource,
        // scene and special words) stay: the same offsets in the same
        // layout, each checked against the copy at its preparation.
        CutsceneHeader* th = CutsceneData_Header(target);
        const CutsceneHeader* sh = CutsceneData_Header(source);
        th->stateWord = sh->stateWord;
        th->frameCount = sh->frameCount;
        // Just the animated bit is taken from the source; the target's other data flags stay.
        th->dataFlags = uint8_t((th->dataFlags & ~kCutsceneDataAnimated) |
                                (sh->dataFlags & kCutsceneDataAnimated));
        for (uint32_t i = 0; i < target->itemCount; ++i) {
            CutsceneItemRec* t = CutsceneData_Item(target, i);
            const CutsceneItemRec* s = CutsceneData_Item(source, i);
            t->base = s->base;
            t->strength = s->strength;
            t->flags = s->flags;
            // The copied kind index is valid in the target because the layout check found equal
            // kind counts.
            t->kind = s->kind;
            t->reference = s->reference;
        }
        for (uint32_t i = 0; i < target->nodeCount; ++i) {
            CutsceneNodeRec* t = CutsceneData_Node(target, i);
            const CutsceneNodeRec* s = CutsceneData_Node(source, i);
            t->rest = s->rest;
            t->flags = s->flags;
            t->state = s->state;
            t->itemCount = s->itemCount;
            t->firstItem = s->firstItem;
            t->itemIndex = s->itemIndex;
            t->state2 = s->state2;
        }
        for (uint32_t i = 0; i < target->recordCount; ++i) {
            CutsceneRecordRec* t = CutsceneData_Record(target, i);
            const CutsceneRecordRec* s = CutsceneData_Record(source, i);
            t->matrix = s->matrix;
            t->firstItem = s->firstItem;
            t->flags = s->flags;
            t->value = s->value;
        }
        for (uint32_t i = 0; i < target->nameCount; ++i)
            CutsceneData_Name(target, i)->index = CutsceneData_Name(source, i)->index;
    }
    instance->data = target;
}

// Returns the first match in list 1, ignoring case; if names repeat, the list order decides.
CutsceneInst* CutsceneInst_FindByName(const char* name) {
    if (!name)
        return nullptr;
    for (CutsceneInst* i = CutsceneInst_FirstOfList(1); i; i = i->next)
        if (QoStrICmp(i->name, name) == 0)
            return i;
    return nullptr;
}

// Compares the entry and instance pointers and ignores the other handle fields. Two null arguments
// are not equal.
bool CutsceneHandle_Equal(const QoHSpecial* a, const QoHSpecial* b) {
    return a && b && a->entry == b->entry && a->instance == b->instance;
}

// Searches the node handles of the instances in list 1. A listed instance must have data and a
// node state for each of its nodes, as neither is checked here.
CutsceneInst* CutsceneInst_FindByHandle(const QoHSpecial* handle) {
    if (!handle)
        return nullptr;
    for (CutsceneInst* i = CutsceneInst_FirstOfList(1); i; i = i->next)
        for (uint32_t n = 0; n < i->data->nodeCount; ++n)
            if (CutsceneHandle_Equal(&i->nodes[n].handle, handle))
                return i;
    return nullptr;
}

// Brings bound nodes back to their rest matrix, carried by the instance, and resets the track
// cursor of every node. Returns the node count, or 0 without an instance.
int32_t CutsceneInst_SyncNodes(CutsceneInst* instance) {
    if (!instance)
        return 0;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        CutsceneNodeState& s = instance->nodes[i];
        s.cursor = 0;
        if (!(n->flags & kCutsceneNodeBound))
            continue;
        QoMtx m = n->rest;
        CutsceneInst_Carry(instance, &m);
        // A moved node just has its visibility noted in mode, and its special is not touched here;
        // a node that is not moved has its special set at once.
        if (n->flags & kCutsceneNodeMoved) {
            s.mode = n->flags & kCutsceneNodeVisible;
        } else {
            QoSpecialSetVisible(&s.handle, n->flags & kCutsceneNodeVisible, 0);
            QoSpecialSetMtx(&s.handle, &m);
        }
        if (s.object) {
            CutsceneInst_NotifyNodeObject(s.object, &m, QoSpecialExists(&s.handle));
        }
    }
    return int32_t(d->nodeCount);
}

// Hides the bound nodes' specials and rewinds them to frame 0. Moved nodes keep their wanted
// visibility in mode, which CutsceneInst_ResetNodeSpecials can apply afterwards.
void CutsceneInst_ResetNodes(CutsceneInst* instance) {
    if (!instance)
        return;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        CutsceneNodeState& s = instance->nodes[i];
        s.cursor = 0;
        if (!(n->flags & kCutsceneNodeBound))
            continue;
        QoSpecialSetVisible(&s.handle, 0, 0);
        QoSpecialSetAnimFrame(&s.handle, 0);
        if (n->flags & kCutsceneNodeMoved)
            s.mode = n->flags & kCutsceneNodeVisible;
    }
}

// Returns the node index plus one, so node 0 gives 1 and 0 is left for a bad request. A node that
// is neither moved nor bound still returns its number, but matrix and handle are not written.
int32_t CutsceneInst_SampleNode(const CutsceneNodeSample* sample) {
    if (!sample || !sample->instance || sample->node < 0 ||
        uint32_t(sample->node) >= sample->instance->data->nodeCount)
        return 0;
    const CutsceneInst* instance = sample->instance;
    const CutsceneNodeRec* n = CutsceneData_Node(instance->data, uint32_t(sample->node));
    if (n->flags & (kCutsceneNodeMoved | kCutsceneNodeBound)) {
        if (sample->matrix) {
            // The evaluated matrix comes first and is then carried by the instance in place.
            CutsceneNode_Evaluate(instance->data, n, sample->time, sample->matrix, nullptr);
            CutsceneInst_Carry(instance, sample->matrix);
        }
        if (sample->handle)
            *sample->handle = instance->nodes[sample->node].handle;
    }
    return sample->node + 1;
}

// Applies the stored mode to every node, bound or not, so mode must hold the wanted visibility by
// then.
void CutsceneInst_ResetNodeSpecials(CutsceneInst* instance) {
    if (!instance)
        return;
    for (uint32_t i = 0; i < instance->data->nodeCount; ++i) {
        CutsceneNodeState& s = instance->nodes[i];
        QoSpecialSetVisible(&s.handle, s.mode, 0);
        QoSpecialSetAnimFrame(&s.handle, 0);
    }
}

int32_t CutsceneInst_CountUnbound(const CutsceneData* d) {
    int32_t count = 0;
    for (uint32_t i = 0; d && i < d->nodeCount; ++i)
        count += (CutsceneData_Node(d, i)->flags & kCutsceneNodeBound) ? 0 : 1;
    return count;
}

// The flag is written to the data and not to an instance, so instances that play the same data see
// it too.
void CutsceneInst_MarkAllMoved(CutsceneData* d) {
    for (uint32_t i = 0; d && i < d->nodeCount; ++i)
        CutsceneData_Node(d, i)->flags |= kCutsceneNodeMoved;
}

// Both flags have to be on the same node; one bound node and another moved one do not count.
bool CutsceneInst_HasBoundMoved(const CutsceneInst* instance) {
    for (uint32_t i = 0; instance && i < instance->data->nodeCount; ++i) {
        const uint8_t f = CutsceneData_Node(instance->data, i)->flags;
        if ((f & kCutsceneNodeBound) && (f & kCutsceneNodeMoved))
            return true;
    }
    return false;
}

// Averages the nodes whose special returns a position; the rest do not weigh in, and with none the
// result is zero. The matrix does not affect out: it is passed on to refresh the instance's centre
// from the box.
void CutsceneInst_AverageNodePosition(CutsceneInst* instance, const QoMtx* matrix, QoVec* out) {
    if (!instance || !out)
        return;
    QoVec sum = {};
    int32_t count = 0;
    for (uint32_t i = 0; i < instance->data->nodeCount; ++i)
        if (const float* p = QoSpecialGetPos(&instance->nodes[i].handle)) {
            sum.x += p[0];
            sum.y += p[1];
            sum.z += p[2];
            ++count;
        }
    *out =
        count ? QoVec{sum.x / float(count), sum.y / float(count), sum.z / float(count)} : QoVec{};
    if (matrix)
        CutsceneInst_UpdateCentre(instance, matrix);
}

// Steps the tracks from their saved cursors and writes a visibility bit when CutsceneTrack_Step
// reports a value; otherwise the bit stays as it was.
void CutsceneInst_UpdateNameTracks(CutsceneInst* instance, float time) {
    if (!instance || !instance->nameTracks)
        return;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nameCount; ++i) {
        const CutsceneNameRec* e = CutsceneData_Name(d, i);
        uint8_t value = 0;
        if (e->anim &&
            CutsceneTrack_Step(d, e->anim, &instance->nameTracks->cursors[i], time, &value))
            CutsceneControl_setInstanceBit(instance, e->index, value != 0);
    }
}

void CutsceneInst_InitNameTracks(CutsceneInst* instance) {
    if (!instance || !instance->nameTracks)
        return;
    const CutsceneData* d = instance->data;
    for (uint32_t i = 0; i < d->nameCount; ++i) {
        const CutsceneNameRec* e = CutsceneData_Name(d, i);
        instance->nameTracks->cursors[i] = 0;
        if (!e->anim)
            continue;
        // Past the track header come four bytes per key, then one value byte per key. With 3 keys
        // the first value is 12 bytes after the header. It serves as the starting value if the
        // step to frame 1 gives none.
        uint8_t value =
            d->bytes[e->anim + sizeof(CutsceneTrackRec) +
                     4u * reinterpret_cast<const CutsceneTrackRec*>(d->bytes + e->anim)->count];
        CutsceneTrack_Step(d, e->anim, &instance->nameTracks->cursors[i], 1.0f, &value);
        CutsceneControl_setInstanceBit(instance, e->index, value != 0);
    }
}

// Rewinds the cursors but leaves the visibility bits, unlike CutsceneInst_InitNameTracks, which
// writes them too.
void CutsceneInst_ClearNameTracks(CutsceneInst* instance) {
    if (!instance || !instance->nameTracks)
        return;
    for (uint32_t i = 0; i < instance->data->nameCount; ++i)
        instance->nameTracks->cursors[i] = 0;
}

// ---- Character binding ------------------------------------------------------------------

void* CutsceneItem_BindCharacter(CutsceneInst* instance, CutsceneBinding* binding) {
    CutsceneCharacterHook hook = CutsceneInst_GetCharacterHook();
    if (!instance || !binding || !binding->pending || !hook)
        return nullptr;
    const CutsceneBindDesc* desc = binding->pending;
    const CutsceneData* d = instance->data;
    int32_t slot = 0;
    // The slot is kept as index plus one so that 0 can mean not found; a match at index 2 gives 3.
    // The hook gets this number as well.
    for (uint32_t i = 0; i < d->characterCount && !slot; ++i)
        if (CutsceneData_Character(d, i)->slot == desc->slot)
            slot = int32_t(i) + 1;
    if (!slot)
        return nullptr;
    CutsceneCharacter* character = hook(instance, slot);
    if (!character)
        return nullptr;
    binding->slotIndex = slot;
    // Joint numbers are stored plus one too, with 0 for no joint: a map entry of 5 is stored as 6.
    binding->joint = character->jointMap && desc->joint < character->jointMapCount
                         ? character->jointMap[desc->joint] + 1
                         : 0;
    for (int32_t k = 0; k < 3; ++k) {
        binding->found[k] = 0;
        for (int32_t j = 0; character->joints && j < character->jointCount; ++j)
            if (character->joints[j] == desc->match[k]) {
                binding->found[k] = j + 1;
                break;
            }
    }
    // Cleared just on success. When the slot or the character is not found, the request stays
    // pending and a later call can try again.
    binding->pending = nullptr;
    return character;
}

// Starts a new table and sets the count back to 0. A table that is not 4-aligned is dropped
// together with its capacity, so later calls to CutsceneBinding_Add store nothing.
void CutsceneBinding_Begin(CutsceneBindRecord* table, int32_t capacity,
                           CutsceneCharacter* (*lookup)(void* character)) {
    const bool aligned = (reinterpret_cast<uintptr_t>(table) & 3u) == 0;
    g_cutsceneBinding = CutsceneControlBinding{aligned ? table : nullptr,
                                               aligned && capacity > 0 ? capacity : 0, 0, lookup};
}

// Returns the stored flag, 7 or 0. A 0 can therefore mean a full table as well as a record added
// with flag 0; CutsceneBinding_Count tells them apart. A character the lookup does not find is
// still recorded, with zero words.
int32_t CutsceneBinding_Add(void* character, int32_t flag) {
    CutsceneControlBinding& b = g_cutsceneBinding;
    if (!b.table || b.count >= b.capacity)
        return 0;
    CutsceneBindRecord& r = b.table[b.count++];
    const CutsceneCharacter* c = b.lookup ? b.lookup(character) : nullptr;
    r = CutsceneBindRecord{character, c ? c->intWord : 0, c ? c->floatWord : 0.0f,
                           uint8_t(flag ? 7 : 0)};
    return r.flag;
}

int32_t CutsceneBinding_Count() { return g_cutsceneBinding.count; }

void CutsceneControlResetForTests() { g_cutsceneBinding = {}; }
