/*
 * Turns a loaded cutscene file into a checked record that the player can index without further
 * range tests. CutsceneData_Load reads the file and gives it to CutsceneData_Prepare, which
 * rewrites the header references as block offsets and runs the Fix functions over the tables.
 * These store counts and array offsets in the record, and an offset of 0 means the part is absent.
 * Records and side tables come from a bump allocator behind the file's bytes, so the whole forms
 * one unit that CutsceneData_Relocate can follow when it moves. The two lookup functions are
 * shared by every block, and are asked only when a context is given.
 */
#include "dovidaz/charsys/CutsceneData.h"

#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qofileload.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constinit CutsceneResourceLookup g_cutsceneDataResource = nullptr;
constinit CutsceneSceneLookup g_cutsceneDataScene = nullptr;

// Returns false in every case, so a check can warn and fail in one statement.
bool CutsceneData_refuse(const char* what) {
    QoWarning("cutscene data refused: %s\n", what);
    return false;
}

// bytes at offset lie inside the block (offset not 0, 4-aligned).
bool CutsceneData_inside(const CutsceneData* d, uint32_t offset, uint64_t bytes) {
    // The sum is made in 64 bits: 0xFFFFFFFC plus 8 would wrap to 4 in 32 bits and pass.
    return offset != 0 && (offset & 3u) == 0 && uint64_t(offset) + bytes <= d->size;
}

// Without a context, a lookup function or a word, the word comes back unchanged.
uint32_t CutsceneData_resource(uint32_t word, void* context, int32_t namesInBlock) {
    if (!context || !g_cutsceneDataResource || word == 0)
        return word;
    return g_cutsceneDataResource(word, context, namesInBlock, 0);
}

// A name word becomes a block offset of a terminated text (0 stays 0).
bool CutsceneData_fixName(const CutsceneData* d, uint32_t* word, int32_t namesInBlock) {
    if (*word == 0)
        return true;
    uint64_t at = *word;
    if (!namesInBlock) {
        // Outside the block form, a name word counts from 1 in the string table: with strings at
        // 0x200, word 1 gives 0x200 and word 5 gives 0x204. strings must already be a block
        // offset, so CutsceneData_Relocate has to run first.
        const uint32_t base = CutsceneData_Header(d)->strings;
        if (base == 0)
            return CutsceneData_refuse("a name without a string table");
        at = uint64_t(base) - 1 + *word;
    }
    // Looking for the terminator inside the block lets later readers treat the name as a C string
    // without a length.
    if (at == 0 || at >= d->size || !std::memchr(d->bytes + at, 0, d->size - size_t(at)))
        return CutsceneData_refuse("a name outside the block");
    *word = uint32_t(at);
    return true;
}

// A sampled or keyed animation that lies inside the block and whose tables
// the evaluators read lie inside its recorded size.
bool CutsceneData_checkAnim(const CutsceneData* d, uint32_t offset) {
    if (offset == 0)
        return true;
    if (!CutsceneData_inside(d, offset, 24))
        return CutsceneData_refuse("an animation outside the block");
    uint8_t* anim = d->bytes + offset;
    // Everything the animation says about its own size is held against the bytes left between its
    // start and the block's end.
    const size_t room = d->size - offset;
    if (QoAnimIsVersioned(anim)) {
        if (room < kQoAnimHeaderSize)
            return CutsceneData_refuse("an animation header outside the block");
        QoAnimHeader h;
        std::memcpy(&h, anim, sizeof h);
        // Widened before multiplying so that large counts cannot wrap. The codes take two bytes
        // per channel and the mask one byte per joint: 10 joints with 7 channels need 140 and 10
        // bytes.
        const uint64_t channels = uint64_t(h.jointCount) * h.channelsPerNode;
        if (h.totalSize < kQoAnimHeaderSize || h.totalSize > room || h.jointCount == 0 ||
            uint64_t(h.codesOfs) + channels * 2 > h.totalSize ||
            uint64_t(h.maskOfs) + h.jointCount > h.totalSize || h.codesOfs == 0 || h.maskOfs == 0)
            return CutsceneData_refuse("a sampled animation's tables");
        return true;
    }
    // The keyed form is handed over with the room left, and a result of 0 or less refuses it. The
    // header is read after this call, not before.
    const int32_t used = QoAnimRelocateOld(anim, room);
    if (used <= 0 || QoAnimChannelCount(anim) <= 0)
        return CutsceneData_refuse("a keyed animation");
    const QoAnimKeyedHeader* h = reinterpret_cast<const QoAnimKeyedHeader*>(anim);
    if (h->nodeFlagsOfs == 0)
        return CutsceneData_refuse("a keyed animation without node flags");
    return true;
}

// Offset 0 is accepted as no track, but a track without keys is refused:
// CutsceneInst_InitNameTracks reads the first value byte without looking at the count.
bool CutsceneData_checkTrack(const CutsceneData* d, uint32_t offset) {
    if (offset == 0)
        return true;
    if (!CutsceneData_inside(d, offset, sizeof(CutsceneTrackRec)))
        return CutsceneData_refuse("a key track outside the block");
    CutsceneTrackRec t;
    std::memcpy(&t, d->bytes + offset, sizeof t);
    // Five bytes per key: four in the first array and one value byte in the second.
    if (t.count == 0 || !CutsceneData_inside(d, offset, sizeof t + uint64_t(t.count) * 5))
        return CutsceneData_refuse("a key track's keys");
    return true;
}

// A table header {16-bit count, array} and its array of count records.
bool CutsceneData_table(const CutsceneData* d, uint32_t offset, uint32_t recordSize,
                        uint32_t* count, uint32_t* array, const char* what) {
    *count = 0;
    *array = 0;
    // The outputs were set to 0 above, so an absent, empty or refused table leaves a count of 0
    // and loops over it do nothing.
    if (offset == 0)
        return true;
    if (!CutsceneData_inside(d, offset, sizeof(CutsceneTableRec)))
        return CutsceneData_refuse(what);
    CutsceneTableRec t;
    std::memcpy(&t, d->bytes + offset, sizeof t);
    if (t.count == 0)
        return true;
    if (!CutsceneData_inside(d, t.array, uint64_t(t.count) * recordSize))
        return CutsceneData_refuse(what);
    *count = t.count;
    *array = t.array;
    return true;
}

// A first-item byte: 255, or inside the item table with `count` items.
bool CutsceneData_itemRange(const CutsceneData* d, uint8_t first, uint32_t count) {
    // A count of 0 is checked as 1, since the first item must exist in any case. With 8 items,
    // first 6 and count 2 pass, while first 7 and count 2 fail.
    return first == kCutsceneNoItem || uint32_t(first) + (count ? count : 1) <= d->itemCount;
}

}  // namespace

// Hands out zeroed memory from a range the caller owns. There is no single free; callers save the
// CutsceneBump and put it back to undo what was taken. On failure the cursor does not move.
void* CutsceneBump_Take(CutsceneBump* bump, size_t size, size_t align) {
    if (!bump || bump->cursor == 0)
        return nullptr;
    // Rounding by mask needs align to be a power of two: 0x1009 with align 16 gives 0x1010.
    const uintptr_t at = (bump->cursor + (align - 1)) & ~uintptr_t(align - 1);
    // Compares size with the space left instead of adding it to at, which could wrap for a very
    // large size.
    if (at < bump->cursor || at > bump->end || size > bump->end - at)
        return nullptr;
    bump->cursor = at + size;
    std::memset(reinterpret_cast<void*>(at), 0, size);
    return reinterpret_cast<void*>(at);
}

// Has to be called before a CutsceneData_Prepare that passes a context; blocks prepared earlier
// are not looked up again.
void CutsceneData_SetLookups(CutsceneResourceLookup resource, CutsceneSceneLookup scene) {
    g_cutsceneDataResource = resource;
    g_cutsceneDataScene = scene;
}

// Does not test the range; CutsceneData_FixWordTable has to accept the offset before the entries
// are used.
CutsceneWordTableRec* CutsceneData_WordTable(const CutsceneData* d) {
    const uint32_t at = CutsceneData_Header(d)->words;
    return at ? reinterpret_cast<CutsceneWordTableRec*>(d->bytes + at) : nullptr;
}

// Expects a word already turned into a block offset by CutsceneData_fixName, and gives null for 0.
const char* CutsceneData_String(const CutsceneData* d, uint32_t word) {
    return word ? reinterpret_cast<const char*>(d->bytes + word) : nullptr;
}

const void* CutsceneData_Anim(const CutsceneData* d, uint32_t offset) {
    return offset ? d->bytes + offset : nullptr;
}

// Points to six floats, the low corner and then the high one. CutsceneData_Prepare has checked
// that they fit.
const float* CutsceneData_Box(const CutsceneData* d) {
    const uint32_t at = CutsceneData_Header(d)->box;
    return at ? reinterpret_cast<const float*>(d->bytes + at) : nullptr;
}

CutsceneKindRec* CutsceneData_ItemKind(const CutsceneData* d, const CutsceneItemRec* item) {
    return item->kind < d->kindCount ? CutsceneData_Kind(d, item->kind) : nullptr;
}

// Records where the word entries are and resolves the table's resource words in place. An absent
// table is accepted and leaves a count of 0.
bool CutsceneData_FixWordTable(CutsceneData* d, void* context, int32_t namesInBlock) {
    const uint32_t at = CutsceneData_Header(d)->words;
    d->wordCount = 0;
    d->wordArray = 0;
    if (at == 0)
        return true;
    if (!CutsceneData_inside(d, at, sizeof(CutsceneWordTableRec)))
        return CutsceneData_refuse("the word table");
    CutsceneWordTableRec* w = CutsceneData_WordTable(d);
    if (w->count > 0xFFFF ||
        (w->count && !CutsceneData_inside(d, w->entries, uint64_t(w->count) * 4)))
        return CutsceneData_refuse("the word table's entries");
    d->wordCount = w->count;
    d->wordArray = w->count ? w->entries : 0;
    if (context) {
        // Before version 5 the first two words are not resolved. CutsceneData_CopyResources keeps
        // to the same limit when it copies them.
        const int32_t first = d->version >= 5 ? 0 : 2;
        for (int32_t i = first; i < 4; ++i)
            w->resource[i] = CutsceneData_resource(w->resource[i], context, namesInBlock);
    }
    return true;
}

// Checks each node's name, animation and visibility track, then connects the node to its scene
// special. Needs d->bindings to have room for the node count, which CutsceneData_Prepare reads
// from the same table header.
bool CutsceneData_FixNodes(CutsceneData* d, void* context, int32_t namesInBlock) {
    if (!CutsceneData_table(d, CutsceneData_Header(d)->tracks, sizeof(CutsceneNodeRec),
                            &d->nodeCount, &d->nodeArray, "the node table"))
        return false;
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        CutsceneNodeRec* n = CutsceneData_Node(d, i);
        if (!CutsceneData_fixName(d, &n->name, namesInBlock) ||
            !CutsceneData_checkAnim(d, n->anim) || !CutsceneData_checkTrack(d, n->visibility))
            return false;
        CutsceneNodeBinding& b = d->bindings[i];
        // Index -1 and null pointers mean not bound. This stays if there is no context, no lookup
        // or no scene word.
        b = CutsceneNodeBinding{nullptr, nullptr, nullptr, -1};
        if (context && g_cutsceneDataScene && n->scene) {
            b.scene = g_cutsceneDataScene(n->scene, context);
            // special counts from 1, with 0 for none: special 3 becomes index 2. A number beyond
            // the scene's list keeps the scene but leaves the entry unset.
            if (b.scene && n->special > 0 && b.scene->specials &&
                n->special <= uint32_t(b.scene->specialCount)) {
                b.index = int32_t(n->special - 1);
                b.entry = &b.scene->specials[b.index];
                b.instance = b.entry->instance;
            }
        }
    }
    return true;
}

// Handles the record table and also the actor slots, which exist from version 4 on. For older data
// h->actors is not looked at and the slot count stays 0.
bool CutsceneData_FixRecords(CutsceneData* d, void* context, int32_t namesInBlock) {
    CutsceneHeader* h = CutsceneData_Header(d);
    if (!CutsceneData_table(d, h->records, sizeof(CutsceneRecordRec), &d->recordCount,
                            &d->recordArray, "the second table"))
        return false;
    for (uint32_t i = 0; i < d->recordCount; ++i) {
        CutsceneRecordRec* r = CutsceneData_Record(d, i);
        if (!CutsceneData_fixName(d, &r->name, namesInBlock))
            return false;
        for (uint32_t& word : r->resource)
            word = CutsceneData_resource(word, context, namesInBlock);
    }
    d->characterCount = 0;
    d->characterArray = 0;
    CutsceneActorBlockRec actors{};
    if (d->version >= 4 && h->actors) {
        if (!CutsceneData_inside(d, h->actors, sizeof actors))
            return CutsceneData_refuse("the actor slot block");
        std::memcpy(&actors, d->bytes + h->actors, sizeof actors);
    }
    if (actors.count) {
        if (actors.count > 255 ||
            !CutsceneData_inside(d, actors.slots,
                                 uint64_t(actors.count) * sizeof(CutsceneActorSlot)))
            return CutsceneData_refuse("the actor slots");
        d->characterCount = actors.count;
        d->characterArray = actors.slots;
        for (uint32_t i = 0; i < d->characterCount; ++i) {
            CutsceneActorSlot* c = CutsceneData_Character(d, i);
            c->resource = CutsceneData_resource(c->resource, context, namesInBlock);
        }
    }
    return true;
}

// Checks items and kinds together because an item refers to a kind by index. The counts stored
// here are what node and record item numbers are measured against later in CutsceneData_Prepare.
bool CutsceneData_FixItems(CutsceneData* d, void* context, int32_t namesInBlock) {
    const uint32_t at = CutsceneData_Header(d)->objects;
    d->itemCount = d->itemArray = d->kindCount = d->kindArray = 0;
    if (at == 0)
        return true;
    if (!CutsceneData_inside(d, at, sizeof(CutsceneItemTableRec)))
        return CutsceneData_refuse("the item table");
    CutsceneItemTableRec t;
    std::memcpy(&t, d->bytes + at, sizeof t);
    if ((t.count &&
         !CutsceneData_inside(d, t.items, uint64_t(t.count) * sizeof(CutsceneItemRec))) ||
        (t.kindCount &&
         !CutsceneData_inside(d, t.kinds, uint64_t(t.kindCount) * sizeof(CutsceneKindRec))))
        return CutsceneData_refuse("the item table's arrays");
    d->itemCount = t.count;
    d->itemArray = t.count ? t.items : 0;
    d->kindCount = t.kindCount;
    d->kindArray = t.kindCount ? t.kinds : 0;
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        CutsceneItemRec* item = CutsceneData_Item(d, i);
        // With no kinds even index 0 fails, so a table with items must also have at least one
        // kind.
        if (item->kind >= d->kindCount)
            return CutsceneData_refuse("an item's kind index");
        if (!CutsceneData_checkAnim(d, item->anim))
            return false;
        item->resource = CutsceneData_resource(item->resource, context, namesInBlock);
    }
    for (uint32_t i = 0; i < d->kindCount; ++i)
        if (!CutsceneData_fixName(d, &CutsceneData_Kind(d, i)->name, namesInBlock))
            return false;
    return true;
}

bool CutsceneData_FixNameTable(CutsceneData* d, void* context, int32_t namesInBlock) {
    const uint32_t at = CutsceneData_Header(d)->names;
    d->nameCount = d->nameArray = 0;
    if (at == 0)
        return true;
    if (!CutsceneData_inside(d, at, sizeof(CutsceneNameTableRec)))
        return CutsceneData_refuse("the name table");
    CutsceneNameTableRec t;
    std::memcpy(&t, d->bytes + at, sizeof t);
    if (t.count > 0xFFFF ||
        (t.count && !CutsceneData_inside(d, t.array, uint64_t(t.count) * sizeof(CutsceneNameRec))))
        return CutsceneData_refuse("the name table's entries");
    d->nameCount = t.count;
    d->nameArray = t.count ? t.array : 0;
    for (uint32_t i = 0; i < d->nameCount; ++i) {
        CutsceneNameRec* e = CutsceneData_Name(d, i);
        if (!CutsceneData_fixName(d, &e->name, namesInBlock))
            return false;
        // The looked-up word is checked as a track offset straight after, so for name tracks a
        // lookup has to return an offset inside this block.
        e->anim = CutsceneData_resource(e->anim, context, namesInBlock);
        if (!CutsceneData_checkTrack(d, e->anim))
            return false;
    }
    return true;
}

// Checks the animations the curves refer to. Links between the curves of two blocks are made
// separately by CutsceneData_LinkCurves.
bool CutsceneData_FixCurves(CutsceneData* d, void*, int32_t) {
    d->curveCount = d->curveArray = 0;
    if (d->version < 3)
        return true;  // earlier versions have no curve table
    if (!CutsceneData_table(d, CutsceneData_Header(d)->curves, sizeof(CutsceneCurveRec),
                            &d->curveCount, &d->curveArray, "the curve table"))
        return false;
    for (uint32_t i = 0; i < d->curveCount; ++i)
        for (uint32_t ref : CutsceneData_Curve(d, i)->refs)
            if (!CutsceneData_checkAnim(d, ref))
                return false;
    return true;
}

// Sets defaults first, so data without a camera block ends with no cameras, initial camera -1 and
// an aspect of 16:9. With a block, cameras, switches, events and animations are range-checked in
// turn.
bool CutsceneData_FixCamera(CutsceneData* d) {
    d->cameraCount = d->cameraArray = d->switchCount = d->switchArray = 0;
    d->cameraAnimCount = d->cameraAnimArray = 0;
    d->cameraEventCount = d->cameraEventArray = d->cameraTargetTrack = 0;
    // The record size depends on the version and must be set before the camera array is measured
    // with it.
    d->cameraStride = d->version >= 10 ? kCutsceneCameraRecord : kCutsceneCameraRecordOld;
    d->initialCamera = -1;
    d->aspect = 16.0f / 9.0f;
    const uint32_t at = CutsceneData_Header(d)->camera;
    if (at == 0)
        return true;
    if (!CutsceneData_inside(d, at, sizeof(CutsceneCameraBlockRec)))
        return CutsceneData_refuse("the camera block");
    CutsceneCameraBlockRec c;
    std::memcpy(&c, d->bytes + at, sizeof c);
    if ((c.count && !CutsceneData_inside(d, c.cameras, uint64_t(c.count) * d->cameraStride)) ||
        (c.switchCount &&
         !CutsceneData_inside(d, c.switches,
                              uint64_t(c.switchCount) * sizeof(CutsceneCameraSwitchRec))))
        return CutsceneData_refuse("the camera block's arrays");
    // -1 is allowed and means no initial camera; otherwise the index has to be below the camera
    // count.
    if (c.initial < -1 || c.initial >= int32_t(c.count))
        return CutsceneData_refuse("the initial camera");
    d->cameraCount = c.count;
    d->cameraArray = c.count ? c.cameras : 0;
    d->switchCount = c.switchCount;
    d->switchArray = c.switchCount ? c.switches : 0;
    d->initialCamera = c.initial;
    // An aspect that is zero, negative or not finite does not refuse the block; the 16:9 default
    // stays.
    if (std::isfinite(c.aspect) && c.aspect > 0.0f)
        d->aspect = c.aspect;
    for (uint32_t i = 0; i < d->switchCount; ++i) {
        const CutsceneCameraSwitchRec* k = CutsceneData_CameraSwitch(d, i);
        // Frames may repeat but not go back: 10, 20, 20 passes and 10, 20, 15 is refused. NaN has
        // to be ruled out separately, since a comparison with NaN is false and would pass the
        // order test.
        if (k->camera < -1 || k->camera >= int32_t(c.count) || !std::isfinite(k->frame) ||
            (i && k->frame < CutsceneData_CameraSwitch(d, i - 1)->frame))
            return CutsceneData_refuse("a camera switch key");
    }
    if (!CutsceneData_checkTrack(d, c.targetTrack))
        return false;
    d->cameraTargetTrack = c.targetTrack;
    if (c.eventCount) {
        if (!CutsceneData_inside(d, c.events,
                                 uint64_t(c.eventCount) * sizeof(CutsceneCameraEventRec)))
            return CutsceneData_refuse("the camera events");
        d->cameraEventCount = c.eventCount;
        d->cameraEventArray = c.events;
        for (uint32_t i = 0; i < d->cameraEventCount; ++i) {
            const CutsceneCameraEventRec* e = CutsceneData_CameraEvent(d, i);
            bool finite = std::isfinite(e->frame) && std::isfinite(e->blend);
            for (float q : e->rotation)
                finite = finite && std::isfinite(q);
            // Unlike a switch key, an event must name a real camera, so -1 is refused here.
            if (!finite || e->camera < 0 || e->camera >= int32_t(c.count) ||
                (i && e->frame < CutsceneData_CameraEvent(d, i - 1)->frame)) {
                // The count was set before the loop so that CutsceneData_CameraEvent could be
                // used; it is taken back so a refused list is not left in the record.
                d->cameraEventCount = d->cameraEventArray = 0;
                return CutsceneData_refuse("a camera event");
            }
        }
    }
    if (c.anims) {
        if (!CutsceneData_inside(d, c.anims, sizeof(CutsceneCameraAnimsRec)))
            return CutsceneData_refuse("the camera animation table");
        CutsceneCameraAnimsRec t;
        std::memcpy(&t, d->bytes + c.anims, sizeof t);
        if (t.count && !CutsceneData_inside(d, t.array, uint64_t(t.count) * 4))
            return CutsceneData_refuse("the camera animations");
        d->cameraAnimCount = t.count;
        d->cameraAnimArray = t.count ? t.array : 0;
        for (uint32_t i = 0; i < d->cameraAnimCount; ++i) {
            uint32_t anim;
            std::memcpy(&anim, d->bytes + d->cameraAnimArray + 4 * i, 4);
            if (!CutsceneData_checkAnim(d, anim))
                return false;
        }
    }
    return true;
}

// Gives 0, the mark for no animation, for a null record or a channel past the table, so callers
// need not test the count.
uint32_t CutsceneData_CameraAnim(const CutsceneData* d, uint32_t channel) {
    if (!d || channel >= d->cameraAnimCount)
        return 0;
    uint32_t anim;
    std::memcpy(&anim, d->bytes + d->cameraAnimArray + 4 * channel, 4);
    return anim;
}

// Builds the record for a block that stays where it is and must be 4-aligned. On success the
// record points into the block, so the block has to live as long as the record. On failure the
// memory taken from bump is given back, but words already rewritten in the block stay changed.
CutsceneData* CutsceneData_Prepare(void* block, size_t size, CutsceneBump* bump, void* context,
                                   int32_t namesInBlock) {
    if (!block || size < sizeof(CutsceneHeader) || size > 0xFFFFFFFFu ||
        (reinterpret_cast<uintptr_t>(block) & 3u)) {
        CutsceneData_refuse("the block's header");
        return nullptr;
    }
    // Taken before the first allocation, so that putting it back frees the record and the side
    // tables together.
    const CutsceneBump saved = bump ? *bump : CutsceneBump{};
    CutsceneData* d = static_cast<CutsceneData*>(CutsceneBump_Take(bump, sizeof(CutsceneData), 16));
    if (!d) {
        CutsceneData_refuse("no room for its record");
        return nullptr;
    }
    d->bytes = static_cast<uint8_t*>(block);
    d->size = uint32_t(size);
    CutsceneHeader* h = CutsceneData_Header(d);
    d->version = h->version;
    if (d->version >= 10)
        h->totalSize = uint32_t(size);
    // Speed is kept from version 10 on, unless the low byte of the version is 7 or less, as in
    // 0x107.
    if (d->version < 10 || (d->version & 0xFF) <= 7)
        h->speed = 0.0f;
    // Kept whole (flag bit 3): no second relocation.
    const intptr_t second = d->version >= 2 && !(h->dataFlags & kCutsceneDataFlag3)
                                ? intptr_t(reinterpret_cast<uintptr_t>(block) - h->base2)
                                : 0;
    // Must come before the other checks, because they read the header's references as block
    // offsets.
    if (!CutsceneData_Relocate(d, second, 0)) {
        *bump = saved;
        return nullptr;
    }
    // The side tables need the counts first.
    CutsceneTableRec nodes{}, curves{};
    // The Fix functions write into the side tables, so the counts are read here ahead of their own
    // full check. A header outside the block leaves the count at 0, and the matching Fix function
    // then refuses the block.
    if (h->tracks && CutsceneData_inside(d, h->tracks, sizeof nodes))
        std::memcpy(&nodes, d->bytes + h->tracks, sizeof nodes);
    if (d->version >= 3 && h->curves && CutsceneData_inside(d, h->curves, sizeof curves))
        std::memcpy(&curves, d->bytes + h->curves, sizeof curves);
    // One spare element keeps the request above zero bytes when a table is empty.
    d->bindings = static_cast<CutsceneNodeBinding*>(
        CutsceneBump_Take(bump, sizeof(CutsceneNodeBinding) * (nodes.count + 1u), 16));
    d->curveLinks = static_cast<const CutsceneData**>(
        CutsceneBump_Take(bump, sizeof(CutsceneData*) * (curves.count + 1u), 16));
    d->curveLinkIndex =
        static_cast<int32_t*>(CutsceneBump_Take(bump, sizeof(int32_t) * (curves.count + 1u), 16));
    CutsceneActorBlockRec actors{};
    if (d->version >= 4 && h->actors && CutsceneData_inside(d, h->actors, sizeof actors))
        std::memcpy(&actors, d->bytes + h->actors, sizeof actors);
    const uint32_t slots = actors.count;
    d->actorModels = static_cast<void**>(CutsceneBump_Take(bump, sizeof(void*) * (slots + 1u), 16));
    bool ok = d->bindings && d->curveLinks && d->curveLinkIndex && d->actorModels;
    if (!ok)
        CutsceneData_refuse("no room for its side tables");
    ok = ok && (h->box == 0 || CutsceneData_inside(d, h->box, 6 * sizeof(float)));
    if (!ok && d->bindings)
        CutsceneData_refuse("the bounding box");
    for (const uint32_t at : {h->extra, h->lights, h->events})
        if (ok && at && !CutsceneData_inside(d, at, 4))
            ok = CutsceneData_refuse("an extra, light or event block outside the block");
    // The chain stops at the first failure. The item ranges of nodes and records are tested after
    // it, when all three counts are known.
    ok = ok && CutsceneData_FixItems(d, context, namesInBlock) &&
         CutsceneData_FixWordTable(d, context, namesInBlock) &&
         CutsceneData_FixNodes(d, context, namesInBlock) &&
         CutsceneData_FixRecords(d, context, namesInBlock) &&
         CutsceneData_FixNameTable(d, context, namesInBlock) &&
         CutsceneData_FixCurves(d, context, namesInBlock) && CutsceneData_FixCamera(d);
    // Item references of nodes and records inside the item table.
    for (uint32_t i = 0; ok && i < d->nodeCount; ++i) {
        const CutsceneNodeRec* n = CutsceneData_Node(d, i);
        if (!CutsceneData_itemRange(d, n->itemIndex, n->itemCount) ||
            !CutsceneData_itemRange(d, n->firstItem, n->itemCount))
            ok = CutsceneData_refuse("a node's items");
    }
    for (uint32_t i = 0; ok && i < d->recordCount; ++i)
        if (!CutsceneData_itemRange(d, CutsceneData_Record(d, i)->firstItem, 1))
            ok = CutsceneData_refuse("a record's first item");
    // The side tables arrive zeroed, but 0 is a valid curve index, so "no link" has to be written
    // as -1.
    for (uint32_t i = 0; ok && i < d->curveCount; ++i)
        d->curveLinkIndex[i] = -1;
    ok = ok && CutsceneData_CollectSceneItems(d, bump);
    if (!ok) {
        *bump = saved;
        return nullptr;
    }
    CutsceneData_ResetNodeBytes(d);
    return d;
}

// Has two jobs. With shift set, the block has moved and just the addresses in the record change.
// With shift 0, the header's references are turned into block offsets; this is the first step of
// preparing a block.
bool CutsceneData_Relocate(CutsceneData* d, intptr_t secondDelta, int32_t shift) {
    if (!d)
        return false;
    if (shift) {
        // The block moved by secondDelta bytes: its offsets hold.
        d->bytes += secondDelta;
        d->delta += secondDelta;
        // 0 marks a block without a second relocation and has to stay 0 through a move.
        if (d->delta2)
            d->delta2 += secondDelta;
        return true;
    }
    CutsceneHeader* h = CutsceneData_Header(d);
    const uint32_t base = h->base;
    uint32_t* const refs[] = {&h->names,   &h->camera, &h->tracks, &h->actors,  &h->objects,
                              &h->extra,   &h->lights, &h->events, &h->strings, &h->words,
                              &h->records, &h->box,    &h->curves};
    // All references are tested before the first is changed, so a refused header is left as it
    // was. Each must point past the header and inside the block: with base 0x1000, 0x1400 is kept
    // as 0x400.
    for (uint32_t* ref : refs)
        if (*ref != 0 &&
            (*ref < base || *ref - base < sizeof(CutsceneHeader) || *ref - base >= d->size))
            return CutsceneData_refuse("a block reference outside the block");
    for (uint32_t* ref : refs)
        if (*ref != 0)
            *ref -= base;
    d->delta = intptr_t(reinterpret_cast<uintptr_t>(d->bytes) - base);
    d->delta2 = secondDelta;
    // With the base at 0 a second pass would subtract nothing, so offsets are not shifted twice.
    h->base = 0;
    return true;
}

// Finds for each curve of d the first curve of other with the same key. Earlier links are
// overwritten, including those without a match now. The link is a plain pointer, so other has to
// stay alive and in place while it is used; d may be linked to itself, a case CutsceneData_Move
// handles.
void CutsceneData_LinkCurves(CutsceneData* d, const CutsceneData* other) {
    if (!d || !other || d->version <= 2 || other->version <= 2)
        return;
    for (uint32_t i = 0; i < d->curveCount; ++i) {
        d->curveLinks[i] = nullptr;
        d->curveLinkIndex[i] = -1;
        const uint32_t key = CutsceneData_Curve(d, i)->key;
        for (uint32_t j = 0; j < other->curveCount; ++j)
            if (CutsceneData_Curve(other, j)->key == key) {
                d->curveLinks[i] = other;
                d->curveLinkIndex[i] = int32_t(j);
                break;
            }
    }
}

// Lists the indices of items whose kind has the scene flag, so that later passes need not search
// the item table. Data before version 5 gets no list, and having no such items is a success with a
// null list.
bool CutsceneData_CollectSceneItems(CutsceneData* d, CutsceneBump* bump) {
    d->sceneItems = nullptr;
    d->sceneItemCount = 0;
    if (d->version < 5 || d->itemCount == 0)
        return true;
    // The first pass counts and the second fills, because the array is taken in one piece at its
    // exact size.
    int32_t count = 0;
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneKindRec* k = CutsceneData_ItemKind(d, CutsceneData_Item(d, i));
        count += k && (k->flags & kCutsceneKindScene) ? 1 : 0;
    }
    if (count == 0)
        return true;
    d->sceneItems = static_cast<uint16_t*>(CutsceneBump_Take(bump, sizeof(uint16_t) * count, 2));
    if (!d->sceneItems)
        return CutsceneData_refuse("no room for the scene items");
    for (uint32_t i = 0; i < d->itemCount; ++i) {
        const CutsceneKindRec* k = CutsceneData_ItemKind(d, CutsceneData_Item(d, i));
        if (k && (k->flags & kCutsceneKindScene))
            d->sceneItems[d->sceneItemCount++] = uint16_t(i);
    }
    return true;
}

// Clears the bytes that playback writes into the block, so the data starts as if not yet played.
// In state just bit 0x02 goes: 0x07 becomes 0x05.
void CutsceneData_ResetNodeBytes(CutsceneData* d) {
    if (!d)
        return;
    CutsceneHeader* h = CutsceneData_Header(d);
    std::memset(h->playerBytes, 0, sizeof h->playerBytes);
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        CutsceneNodeRec* n = CutsceneData_Node(d, i);
        n->state = uint8_t(n->state & ~0x02u);
        n->state2 = 0;
    }
}

// The first record with the name wins and case is ignored. If none matches, out is not written.
bool CutsceneData_FindRecordMatrix(const CutsceneData* d, const char* name, QoMtx* out) {
    if (!d || !name || !out)
        return false;
    for (uint32_t i = 0; i < d->recordCount; ++i) {
        const CutsceneRecordRec* r = CutsceneData_Record(d, i);
        const char* own = CutsceneData_String(d, r->name);
        if (own && QoStrICmp(own, name) == 0) {
            *out = r->matrix;
            return true;
        }
    }
    return false;
}

// Copies resolved references from one copy of the data to another, sparing it the lookups. Blocks
// that differ in size or in these counts are left alone without a warning, because entries are
// paired by index.
void CutsceneData_CopyResources(CutsceneData* target, const CutsceneData* source) {
    if (!target || !source || target->size != source->size ||
        target->itemCount != source->itemCount || target->nodeCount != source->nodeCount ||
        target->recordCount != source->recordCount || target->nameCount != source->nameCount)
        return;
    // A zero word in the source is skipped so that it cannot wipe out a reference the target
    // already has.
    for (uint32_t i = 0; i < target->itemCount; ++i)
        if (const uint32_t r = CutsceneData_Item(source, i)->resource)
            CutsceneData_Item(target, i)->resource = r;
    for (uint32_t i = 0; i < target->nodeCount; ++i) {
        const CutsceneNodeRec* s = CutsceneData_Node(source, i);
        CutsceneNodeRec* t = CutsceneData_Node(target, i);
        if (s->scene) {
            t->scene = s->scene;
            target->bindings[i].scene = source->bindings[i].scene;
        }
        // Copied even when the source has no scene word, so special and its binding fields stay in
        // step.
        t->special = s->special;
        target->bindings[i].entry = source->bindings[i].entry;
        target->bindings[i].instance = source->bindings[i].instance;
        target->bindings[i].index = source->bindings[i].index;
    }
    for (uint32_t i = 0; i < target->recordCount; ++i)
        for (int32_t k = 0; k < 3; ++k)
            if (const uint32_t r = CutsceneData_Record(source, i)->resource[k])
                CutsceneData_Record(target, i)->resource[k] = r;
    // A name track's animation is an offset into its own block: both copies
    // hold the same data, so the offset names the same track in each.
    for (uint32_t i = 0; i < target->nameCount; ++i)
        CutsceneData_Name(target, i)->anim = CutsceneData_Name(source, i)->anim;
    CutsceneWordTableRec* tw = CutsceneData_WordTable(target);
    const CutsceneWordTableRec* sw = CutsceneData_WordTable(source);
    if (tw && sw && target->version >= 5) {
        tw->resource[0] = sw->resource[0];
        tw->resource[1] = sw->resource[1];
    }
    CutsceneData_Header(target)->resource = CutsceneData_Header(source)->resource;
}

// From version 10 the header stores the last frame itself. Earlier data derives it from the count:
// 100 frames end at 99.
float CutsceneData_EndFrame(const CutsceneData* d) {
    const CutsceneHeader* h = CutsceneData_Header(d);
    return d->version >= 10 ? float(h->endFrame) : h->frameCount - 1.0f;
}

// Needs version 2 to 9, the buffers flag and a non-zero endless field together. From version 10 on
// the answer is false, whatever that field holds.
bool CutsceneData_IsEndless(const CutsceneData* d) {
    const CutsceneHeader* h = CutsceneData_Header(d);
    return d->version >= 2 && d->version <= 9 && (h->dataFlags & kCutsceneDataBuffers) &&
           h->endless != 0;
}

void CutsceneDataResetForTests() {
    g_cutsceneDataResource = nullptr;
    g_cutsceneDataScene = nullptr;
}

// 0 gives streamed data two part buffers, any other value one. It is read while loading, so a
// change does not affect data already loaded.
constinit int32_t Cutscene_PartBuffering = 0;

namespace {

// The part buffers and the name of a streamed file after its record; false
// when they do not fit before end.
bool CutsceneData_keepParts(CutsceneData* d, const char* fileName, uintptr_t* cursor,
                            uintptr_t end) {
    const CutsceneHeader* h = CutsceneData_Header(d);
    // Widened to 64 bits so that adding 1024 to a large partSize cannot wrap. A part of 4096 bytes
    // gets a buffer of 5120.
    const uint64_t bufferSize = uint64_t(h->partSize) + 1024;
    const int32_t buffers = Cutscene_PartBuffering == 0 ? 2 : 1;
    // Room for the text, its terminator and three spare bytes. The copy below takes nameBytes - 3,
    // which is the text with its terminator.
    const size_t nameBytes = std::strlen(fileName) + 4;
    uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    uint8_t* kept[2] = {};
    for (int32_t i = 0; i < buffers; ++i) {
        // Nothing is written to d or the cursor until both the buffers and the name are known to
        // fit, so returning here leaves them untouched.
        if (at < *cursor || at > end || bufferSize > end - at)
            return false;
        kept[i] = reinterpret_cast<uint8_t*>(at);
        at = (at + uintptr_t(bufferSize) + 15) & ~uintptr_t(15);
    }
    if (at > end || nameBytes > end - at)
        return false;
    d->fileName = reinterpret_cast<char*>(at);
    std::memcpy(d->fileName, fileName, nameBytes - 3);
    d->partBuffers[0] = kept[0];
    d->partBuffers[1] = kept[1];
    d->partBufferSize = uint32_t(bufferSize);
    d->partCount = h->partCount;
    *cursor = at + nameBytes;
    return true;
}

// With fewer than two parts or an empty part size there is nothing to stream, and such data needs
// no part buffers.
bool CutsceneData_isStreamed(const CutsceneData* d) {
    const CutsceneHeader* h = CutsceneData_Header(d);
    return d->version >= 2 && (h->dataFlags & kCutsceneDataBuffers) &&
           !(h->dataFlags & kCutsceneDataFlag3) && h->partCount >= 2 && h->partSize > 0;
}

}  // namespace

// Puts the part number before the last dot: "intro.cut" with part 3 gives "intro3.cut". Fails for
// a name without a dot, a part outside 1 to 99, or an output too small for the whole name.
bool CutsceneData_PartName(const char* fileName, int32_t part, char* out, size_t size) {
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot || !out || part < 1 || part > 99)
        return false;
    const int n =
        std::snprintf(out, size, "%.*s%d%s", int(dot - fileName), fileName, int(part), dot);
    return n > 0 && size_t(n) < size;
}

// Loads a file at the cursor and builds its record right behind it. The caller's cursor moves only
// on success, so after a failure the same space can be used again. With keepWhole set, no part
// buffers are made.
CutsceneData* CutsceneData_Load(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                int32_t keepWhole) {
    if (!fileName || !cursor || *cursor >= end)
        return nullptr;
    uintptr_t at = *cursor;
    int64_t size = QoFileLoadAt(fileName, &at, end, 16);
    // Without the low-resolution forms a "_lr" name is tried once without it.
    char plain[1024];
    const char* used = fileName;
    // The name comparison avoids loading the same file twice when it holds no "_lr". A file that
    // loads with size 0 is not retried.
    if (size < 0 && !(QoExtGetOptionBits() & kQoExtLowResCu2) &&
        QoStrReplaceCap(plain, sizeof plain, fileName, "_lr", "") > 0 &&
        std::strcmp(plain, fileName) != 0) {
        // Starts again from the caller's cursor, since the failed load was given at to change.
        at = *cursor;
        size = QoFileLoadAt(plain, &at, end, 16);
        used = plain;
    }
    if (size <= 0)
        return nullptr;
    // Starting the allocator at the file's end puts the record, the side tables and the part
    // buffers directly after the block. CutsceneData_Move depends on this, as it moves them as one
    // run of bytes.
    CutsceneBump bump = {at + uintptr_t(size), end};
    CutsceneData* d =
        CutsceneData_Prepare(reinterpret_cast<void*>(at), size_t(size), &bump, nullptr, 1);
    if (!d)
        return nullptr;
    // Passes the name that did load, which may be the one without "_lr", so the stored name
    // matches the data in memory.
    if (!keepWhole && CutsceneData_isStreamed(d) &&
        !CutsceneData_keepParts(d, used, &bump.cursor, end)) {
        QoWarning("cutscene data: no room for the part buffers of %s\n", used);
        return nullptr;
    }
    // Counts from the block's start to the last byte taken, part buffers and file name included.
    // Without it CutsceneData_Move would refuse the unit.
    d->keptSize = uint32_t(bump.cursor - at);
    *cursor = bump.cursor;
    return d;
}
