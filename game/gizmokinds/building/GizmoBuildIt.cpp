/*
 * Holds the data side of the build-it piles: loading and saving them, finding their pieces,
 * drawing the pieces that no level object shows, and keeping progress. A pile is created with an
 * empty set of pieces and filled by LoadData; PostLoad then links piles to their sources and calls
 * Init, which has UpdateBuildItArray turn the set into an array of start and end poses. The
 * sequence code plays that array, while state, placed, beingBuilt and the flag words are shared
 * between the two. Each pile owns its array, even when the objects in it belong to a source, so
 * removing a gizmo has to drop the arrays filled from it. Other code reaches the piles through the
 * free functions at the end, which rely on the kind number that GizmoBuildIt_Describe records.
 */
#include "game/gizmokinds/building/GizmoBuildIt.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/PartLife.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cstring>

namespace {

// The reserved block the older records may carry after their flag.
constexpr int32_t kGizmoBuildItReservedBlock = 16;
// The oldest records' name field.
constexpr int32_t kGizmoBuildItOldName = 16;

float GizmoBuildIt_defaultReach(const WorldInfo* world) {
    // The world's own area comes first, then its level's. Without either, the reach is 1.75, the
    // same as on foot. New piles use this, and so do records too old to store a reach.
    const AreaData* area = world ? world->area : nullptr;
    if (!area && world && world->level)
        area = world->level->area;
    return area && (area->flags & kAreaFlagVehicle) ? 12.0f : 1.75f;
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoBuildIt::~GizmoBuildIt() {
    // Deleted here even when a source filled it, because the source writes into this pile's own
    // array and does not lend out its own.
    delete items;
    items = nullptr;
    GameAnimSet_Delete(pieces);
    pieces = nullptr;
}

int GizmoBuildIt::GetOutputCount() { return 1; }

int GizmoBuildIt::GetOutput(int, int force) {
    // A pile that hides when done loses the visible flag, so its output falls back to 0 unless the
    // caller forces the answer.
    const bool on = (flags & kGizmoVisible) && (flags & kGizmoActive);
    return (on || force) && state == kBuildItFinished ? 1 : 0;
}

const char* GizmoBuildIt::GetOutputName(int) { return "Finished"; }

int GizmoBuildIt::SetActive(int on) {
    const uint16_t before = flags;
    flags = uint16_t(on ? (flags | kGizmoActive) : (flags & ~kGizmoActive));
    if (on) {
        if (options & kBuildItRewardAgain)
            stateBits &= uint16_t(~kBuildItRewardPaid);
        // Snapped back before Init, because Init takes an object's current matrix as its pose when
        // the animation cannot be evaluated.
        GameAnimSet_SnapToStart(pieces);
        // Init clears the paid bit, so it is saved here and put back after. Without this, each
        // switching on would pay the reward again, whether or not kBuildItRewardAgain is set.
        const uint16_t paid = stateBits & kBuildItRewardPaid;
        Init(WorldInfo_Current);
        stateBits = uint16_t((stateBits & ~kBuildItRewardPaid) | paid);
        QoVec from = {};
        uint16_t yaw = 0;
        if ((options & kBuildItAutoBuild) && BuildHook_PlaceInfo &&
            BuildHook_PlaceInfo(WorldInfo_Current, &pileCentre, &from, &yaw)) {
            // Timer and duration start out equal, which marks a fresh flight, and every piece
            // waits at the source's point until its turn.
            pieceTimer = pieceDuration = kBuildItPieceTime;
            for (int32_t i = 0; items && i < items->count; ++i)
                if (ZuboSpecial* o = items->items[i]->object)
                    o->SetPosition(from);
            GizmoBuildIt_SlabBurst(&from);
        }
        GameAnimSet_SetPhysics(pieces, 0);
    } else {
        GameAnimSet_RestorePhysics(pieces);
    }
    // The answer is 2 when the active flag really changed and 0 when it was already as asked.
    return ((before ^ flags) & kGizmoActive) ? 2 : 0;
}

void GizmoBuildIt::SetVisible(int on) {
    // A pile without objects of its own may show those of a source, and they are reached through
    // the array instead.
    if (pieces && pieces->objectCount) {
        GameAnimSet_SetVisible(pieces, on);
    } else {
        for (int32_t i = 0; items && i < items->count; ++i)
            if (ZuboSpecial* o = items->items[i]->object; o && o->sceneObject)
                o->sceneObject->SetVisible(on ? 1 : 0);
    }
    flags = uint16_t(on ? (flags | kGizmoVisible) : (flags & ~kGizmoVisible));
}

void GizmoBuildIt::SetLayer(int layer, int keepHigher) {
    GameAnimSet_SetMinAnimLevel(pieces, layer, keepHigher);
}

void GizmoBuildIt::SetPhysics(int on) { GameAnimSet_SetPhysics(pieces, on); }

void GizmoBuildIt::Init(WorldInfo* world) {
    flags |= kGizmoVisible | kGizmoActive;
    stateBits &= uint16_t(~kBuildItRewardPaid);
    // The fallback for a pile without pieces; otherwise the boxes measured below replace both
    // centres.
    pileCentre = builtCentre = position;
    // The result must be stored: the old array is deleted when the number of pieces has changed,
    // so the former pointer may be dead.
    items = static_cast<GizBuildItArray*>(UpdateBuildItArray(world, items, 0));
    if (items && items->count > 0) {
        // The boxes start from the first piece and not from zero, which would drag the world's
        // origin into them.
        QoVec lo = GizBuildIt_Translation(items->items[0]->startPose), hi = lo;
        QoVec builtLo = GizBuildIt_Translation(items->items[0]->endPose), builtHi = builtLo;
        for (int32_t i = 0; i < items->count; ++i) {
            GizBuildItItem* item = items->items[i];
            // Starting above zero sets off one hop for each loose piece as soon as Wobble runs.
            item->wobbleTimer = 0.2f;
            const QoVec s = GizBuildIt_Translation(item->startPose);
            const QoVec e = GizBuildIt_Translation(item->endPose);
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y), std::min(lo.z, s.z)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y), std::max(hi.z, s.z)};
            builtLo = {std::min(builtLo.x, e.x), std::min(builtLo.y, e.y),
                       std::min(builtLo.z, e.z)};
            builtHi = {std::max(builtHi.x, e.x), std::max(builtHi.y, e.y),
                       std::max(builtHi.z, e.z)};
        }
        pileCentre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        const float extent = std::max(std::max(hi.x - lo.x, hi.z - lo.z), 0.1f);
        // 0x6000 is 135 degrees, whose sine is about 0.707. A pile 2 wide gets 1.41, the half
        // diagonal of a square with that side, and the minimum extent of 0.1 keeps the radius
        // above zero.
        pileRadius = extent * QoSinAng(0x6000);
        builtCentre = {(builtLo.x + builtHi.x) * 0.5f, (builtLo.y + builtHi.y) * 0.5f,
                       (builtLo.z + builtHi.z) * 0.5f};
    }
    // The option follows the heading on every Init, so a value loaded for this bit does not count.
    // A heading of 0 means a hop straight up.
    options = uint16_t(bounceHeading ? (options | kBuildItSidewaysHop)
                                     : (options & ~kBuildItSidewaysHop));
    state = kBuildItUnbuilt;
    placed = 0;
    if (world) {
        // Cleared first, so a pile outside the scene's zones, or in a world without a level scene,
        // ends with -1.
        zone = -1;
        if (world->levelScene) {
            const uint16_t z = QoSceneFindZone(world->levelScene, &position);
            zone = z == kQoNoZone ? int16_t(-1) : int16_t(z);
        }
    }
    if (Builder_ModeWord() != 0) {
        const float r1 = QoRandFloat();
        const float r2 = QoRandFloat();
        // With random values between 0 and 1 the wait is between 0 and 7 seconds, so the looping
        // previews do not all start together.
        pieceTimer = r2 * 5.0f + (1.0f - r1) * 2.0f;
    }
}

int GizmoBuildIt::LoadData(WorldInfo* world, int v) {
    if (v < 13) {
        // One byte longer than the field and zeroed, so a name that fills all 16 bytes still ends
        // in a zero.
        char oldName[kGizmoBuildItOldName + 1] = {};
        BinFileRead(oldName, kGizmoBuildItOldName);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, oldName, sizeof oldName);
        BinFileReadVec(&position);
    }
    // The pieces' record is read (and without a set of pieces passed over)
    // whatever the gizmo has: the fields after it follow it in the file.
    if (GameAnimSet_Load(pieces, world, nullptr, nullptr, "GizBuildit", name) < 0)
        QoWarning("GizBuildit %s: its pieces' record is damaged\n", name);
    sourceName[0] = 0;
    // A failed read may leave part of a name behind, so it is emptied; PostLoad then looks for no
    // source.
    if (v >= 12 && GizRead_String(sourceName, int32_t(sizeof sourceName)) < 0)
        sourceName[0] = 0;
    wobbleHeight = BinFileReadFloat();
    hopHeight = v >= 14 ? BinFileReadFloat() : 1.0f;
    // The oldest records hold a float here that is no longer kept. It is read to stay in step with
    // the fields after it.
    if (v <= 6)
        (void)BinFileReadFloat();
    coinValue = BinFileReadUShort();
    bounceHeading = BinFileReadUShort();
    groupSize = BinFileReadByte();
    reachPercent = BinFileReadByte();
    spareValue = v >= 10 ? BinFileReadFloat() : 1.0f;
    if (v >= 6)
        outlineValue = BinFileReadFloat();
    // Present in version 7 alone; other versions read nothing here and get 0xFFFF.
    legacyWord = v == 7 ? BinFileReadUShort() : uint16_t(0xFFFF);
    if (v >= 8) {
        // Read just to move past it; the contents are dropped.
        char reserved[256];
        (void)GizRead_String(reserved, int32_t(sizeof reserved));
    }
    if (v >= 7) {
        coinPitch = BinFileReadUShort();
        coinHeading = BinFileReadUShort();
        BinFileReadVec(&finishOffset);
    }
    reach = v >= 9 ? BinFileReadFloat() : GizmoBuildIt_defaultReach(world);
    if (v >= 4) {
        options = BinFileReadUShort();
    } else {
        // The earliest records keep the options in one signed byte and two of them in bytes of
        // their own. The version test stands before each read, so a byte that the record does not
        // have is not consumed.
        options = uint16_t(int16_t(BinFileReadChar()));
        if (v >= 2 && BinFileReadByte())
            options |= kBuildItAutoBuild;
        if (v >= 3 && BinFileReadByte())
            options |= kBuildItHurts;
    }
    if (v >= 5) {
        angleY = BinFileReadUShort();
        // A non-zero byte announces the reserved block, which is skipped whole. Leaving it unread
        // would shift everything that follows in the file.
        if (BinFileReadByte())
            BinFileSkip(kGizmoBuildItReservedBlock);
    }
    return v > 10 ? 1 : 0;
}

int GizmoBuildIt::SaveData(GizSaveContext*) {
    // The order must match what LoadData reads for the newest version. Name and position are left
    // out because LoadData takes them from this record only below version 13.
    GameAnimSet_Save(pieces, nullptr, nullptr);
    // The linked gizmo's present name wins over the loaded one, so renaming it is picked up. If
    // the link was not found, the loaded name is written back and not lost.
    GizWrite_String(source ? source->name : (sourceName[0] ? sourceName : nullptr));
    GizWrite_Float(wobbleHeight);
    GizWrite_Float(hopHeight);
    GizWrite_UShort(coinValue);
    GizWrite_UShort(bounceHeading);
    GizWrite_UChar(groupSize);
    GizWrite_UChar(reachPercent);
    GizWrite_Float(spareValue);
    GizWrite_Float(outlineValue);
    GizWrite_UChar(0);  // the reserved string, empty
    GizWrite_UShort(coinPitch);
    GizWrite_UShort(coinHeading);
    GizWrite_Vec3(&finishOffset);
    GizWrite_Float(reach);
    GizWrite_UShort(options);
    GizWrite_UShort(angleY);
    GizWrite_UChar(0);  // no reserved block
    return 1;
}

void GizmoBuildIt::UpdatePlacement() {
    GizmoBase* root = GetRootTemplate();
    auto* templ = GizmoBuildIt_From(root);
    // Applies to instances of another build-it; a pile that is its own template or has none keeps
    // its pieces where they are.
    if (!templ || templ == this)
        return;
    QoVec from = root->position;
    // The instances are moved relative to the middle of the template's pieces. If no centre can be
    // had, the template's position is used.
    if (!GameAnimSet_GetCentre(templ->pieces, &from, 2, 1, 1, 16))
        from = root->position;
    GameAnimSet_MoveInstances(pieces, &from, &position, angleY);
    if (Builder_ModeWord() == 1) {
        // The pieces have moved, so the poses and centres are worked out again. Init also sets the
        // visible flag, which has to go for the builder's own drawing to pick the pile up.
        Init(Gizmo_GetWorld(this));
        flags &= uint16_t(~kGizmoVisible);
    }
}

void* GizmoBuildIt::UpdateBuildItArray(WorldInfo* world, void* block, int mode) {
    auto* array = static_cast<GizBuildItArray*>(block);
    GizmoBase* from = source;
    // For an instance, the template's source is the wrong object to use. The copy of that source
    // placed in the instance's own group is looked up, and without a group the pile falls back on
    // its own pieces.
    if (templateGizmo) {
        auto* templ = GizmoBuildIt_From(templateGizmo);
        if (templ && templ->source) {
            GizmoGroup* group = GizmoGroup_Of(this);
            from = group ? group->FindPlacedOf(templ->source) : nullptr;
        }
    }
    if (from && from != this)
        return from->UpdateBuildItArray(world, array, 0);
    int32_t n = 0;
    // An auto-built pile counts every node, any other pile only the nodes with an animated object,
    // since the start and end of the animation give the two poses.
    for (GameAnimObj* node = pieces ? pieces->head : nullptr; node; node = node->next)
        if ((options & kBuildItAutoBuild) ||
            (node->special && (node->special->flags & kZuboSpecialAnimated)))
            ++n;
    // An array of the right size is used again, which keeps each piece's wobble state. Otherwise
    // it is replaced, and callers must go on with the returned pointer.
    if (array && array->count != n) {
        delete array;
        array = nullptr;
    }
    if (n == 0)
        return array;
    if (!array) {
        array = GizBuildItArray::Create(n);
        if (!array)
            return nullptr;
    }
    // Any mode but 1 lets the level's objects show the pieces; mode 1 has the manager's Draw do it
    // from the poses.
    array->flags = uint16_t(mode != 1 ? (array->flags | kGizBuildItObjectDriven)
                                      : (array->flags & ~kGizBuildItObjectDriven));
    array->owner = this;
    int32_t i = 0;
    for (GameAnimObj* node = pieces->head; node && i < n; node = node->next) {
        // The same test as in the count above. If the two drift apart, pieces are left out or
        // array entries stay unfilled.
        if (!(options & kBuildItAutoBuild) &&
            !(node->special && (node->special->flags & kZuboSpecialAnimated)))
            continue;
        GizBuildItItem* item = array->items[i++];
        item->object = node->special;
        item->node = node;
        // Identity remains for a node without an object, which an auto-built pile may contain.
        QoMtxSetIdentity(&item->startPose);
        QoMtxSetIdentity(&item->endPose);
        if (ZuboSpecial* o = node->special) {
            // If the animation cannot be evaluated, the object's present matrix is used. When both
            // calls fail, start and end are equal and the piece does not travel.
            if (!o->EvalAnimMatrix(node->start, &item->startPose, 1, 0, 1))
                item->startPose = *o->GetWorldMatrix();
            if (!o->EvalAnimMatrix(node->end, &item->endPose, 1, 0, 1))
                item->endPose = *o->GetWorldMatrix();
        }
        item->currentPose = item->startPose;
    }
    if (mode == 1) {
        for (i = 0; i < array->count; ++i) {
            GizBuildItItem* item = array->items[i];
            // In this mode the start of the animation is the built place, and the loose piece lies
            // below it by half its upper bound: with hi.y at 2, it is lowered by 1.
            item->endPose = item->startPose;
            if (const QoHSpecial* handle = item->object ? item->object->GetHandle() : nullptr) {
                QoVec lo = {}, hi = {};
                QoSpecialGetBounds(handle, &lo, &hi);
                item->startPose.m[3][1] -= hi.y * 0.5f;
            }
            item->currentPose = item->startPose;
        }
    }
    return array;
}

int GizmoBuildIt::GetFocusPosition(QoVec* out) {
    if (!out)
        return 1;
    if (!GameAnimSet_GetCentre(pieces, out, 2, 1, 1, 16))
        *out = position;
    return 1;
}

void GizmoBuildIt::SetHiddenByCutscene(int on) { GameAnimSet_SetObjectParam(pieces, uint32_t(on)); }

// ---------------------------------------------------------------------------
// The manager

void GizmoBuildItManager::Update(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        // Both marks hold for one frame. Whoever is near or building has to set them again before
        // PostUpdate; if beingBuilt stays clear there, the current flight starts over.
        b->stateBits &= uint16_t(~kBuildItPlayerNear);
        b->beingBuilt = 0;
    }
}

void GizmoBuildItManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if (!(b->flags & kGizmoVisible) || (b->flags & kGizmoCutsceneHidden) ||
            !Level_ZoneVisible(b->zone))
            continue;
        // A hook that answers 1 has drawn the piece in flight itself.
        const int32_t flightDrawn =
            BuildHook_Draw ? BuildHook_Draw(nullptr, b, (b->options & kBuildItOutline) ? 1 : 0) : 0;
        // Object-driven pieces are shown by their own level objects; drawing them here as well
        // would show them twice.
        if (b->items && !b->items->ObjectDriven())
            for (int32_t i = 0; i < b->items->count; ++i) {
                if (flightDrawn && i == b->placed)
                    continue;
                if (const ZuboSpecial* o = b->items->items[i]->object)
                    if (const QoHSpecial* handle = o->GetHandle())
                        QoSpecialDraw(handle, &b->items->items[i]->currentPose, 0);
            }
    }
}

namespace {

// The order is shared with the table of defaults in GizmoBuildIt_ResetProgress, and the last entry
// is the number of arrays. A new entry goes before it and needs a default of its own.
enum : int32_t {
    kGizmoBuildItProgressState,
    kGizmoBuildItProgressActive,
    kGizmoBuildItProgressVisible,
    kGizmoBuildItProgressPaid,
    kGizmoBuildItProgressPlaced,
    kGizmoBuildItProgressArrays,
};

}  // namespace

void* GizmoBuildItManager::CreateProgress(WorldInfo*) {
    // One slot for each pile, found again by its position in the list. Storing and restoring must
    // therefore meet the piles in the same order.
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    auto* record = new GizmoProgress(kGizmoBuildItProgressArrays);
    if (!record)
        return nullptr;
    for (int32_t a = 0; a < kGizmoBuildItProgressArrays; ++a)
        if (GizmoProgressItem* item = record->Item(a)) {
            // State and placed count hold more than yes or no and need a byte each; the other
            // three arrays are single bits.
            const bool bytes = a == kGizmoBuildItProgressState || a == kGizmoBuildItProgressPlaced;
            if (!(bytes ? item->AllocateBytes(n) : item->Allocate(n))) {
                // If one array cannot be had, the whole record is given up, so callers get a
                // complete record or null.
                delete record;
                return nullptr;
            }
        }
    return record;
}

void GizmoBuildIt_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // In the order of the enum: state 0, active, visible, reward not paid, no pieces placed.
    const int32_t values[kGizmoBuildItProgressArrays] = {0, 1, 1, 0, 0};
    for (int32_t a = 0; a < kGizmoBuildItProgressArrays; ++a)
        if (GizmoProgressItem* item = record->Item(a))
            item->SetAll(values[a]);
}

void GizmoBuildItManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Defaults go in first, so slots beyond the present piles do not keep old values.
    GizmoBuildIt_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const auto* b = static_cast<GizmoBuildIt*>(g);
        if (GizmoProgressItem* a = record->Item(kGizmoBuildItProgressState))
            a->SetByte(i, b->state);
        if (GizmoProgressItem* a = record->Item(kGizmoBuildItProgressActive))
            a->SetBit(i, (b->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* a = record->Item(kGizmoBuildItProgressVisible))
            a->SetBit(i, (b->flags & kGizmoVisible) ? 1 : 0);
        if (GizmoProgressItem* a = record->Item(kGizmoBuildItProgressPaid))
            a->SetBit(i, (b->stateBits & kBuildItRewardPaid) ? 1 : 0);
        if (GizmoProgressItem* a = record->Item(kGizmoBuildItProgressPlaced))
            a->SetByte(i, b->placed);
    }
}

void GizmoBuildItManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        // Comes before the stored values, because Init resets state, flags, paid bit and placed
        // count. Without a record the piles are simply left in this fresh state.
        b->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i);
        };
        // A stored value above kBuildItFinished is lowered to it, so no pile gets a state the
        // sequence does not know.
        if (const GizmoProgressItem* a = record->Item(kGizmoBuildItProgressState))
            b->state = uint8_t(std::min(a->GetByte(i), int32_t(kBuildItFinished)));
        b->flags = uint16_t((b->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (bit(kGizmoBuildItProgressActive) ? kGizmoActive : 0) |
                            (bit(kGizmoBuildItProgressVisible) ? kGizmoVisible : 0));
        b->stateBits = uint16_t((b->stateBits & ~kBuildItRewardPaid) |
                                (bit(kGizmoBuildItProgressPaid) ? kBuildItRewardPaid : 0));
        if (const GizmoProgressItem* a = record->Item(kGizmoBuildItProgressPlaced)) {
            // A saved count past the pile's pieces is kept within them.
            const int32_t count = b->items ? b->items->count : 0;
            b->placed = uint8_t(std::clamp(a->GetByte(i), 0, count));
        }
    }
}

int GizmoBuildItManager::GetSectionVersion() { return kBuildItSectionVersion; }

void GizmoBuildItManager::PostLoad(WorldInfo* world) {
    // Links are made in a pass of their own, before any Init: building the array follows the
    // source. Instances of a template are left out because UpdateBuildItArray finds their source
    // through the group.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if (!b->templateGizmo && b->sourceName[0]) {
            b->source = Gizmos_FindObjectByName(world ? world->gizmos : nullptr, -1, b->sourceName);
            if (b->source == b) {
                QoWarning("GizBuildit %s names itself as its source\n", b->name);
                b->source = nullptr;
            }
        }
    }
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        g->Init(world);
}

void GizmoBuildItManager::AfterLevelLoad(WorldInfo*) {}

void GizmoBuildItManager::OnGizmoRemoved(GizmoBase* gizmo) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if (b == gizmo)
            continue;
        // Besides the link, the array filled by the removed gizmo has to go, as its items point at
        // that gizmo's objects and nodes. A later Init builds a new one.
        if (b->source == gizmo) {
            b->source = nullptr;
            if (b->items && b->items->owner == gizmo) {
                delete b->items;
                b->items = nullptr;
            }
        } else if (b->items && b->items->owner == gizmo) {
            delete b->items;
            b->items = nullptr;
        }
    }
    GizmoManager::OnGizmoRemoved(gizmo);
}

void GizmoBuildItManager::OnGizmoDeleted(GizmoBase*) {}

GizmoBase* GizmoBuildItManager::CreateGizmo(WorldInfo* world, const QoVec*, uint16_t) {
    auto* b = new GizmoBuildIt();
    if (!b)
        return nullptr;
    b->pieces = GameAnimSet_Create(world ? world : GetWorld(), 0);
    b->reach = GizmoBuildIt_defaultReach(world);
    return b;
}

GizmoBase* GizmoBuildItManager::CloneGizmo(WorldInfo* world, GizmoBase* from, const QoVec* position,
                                           uint16_t, uint16_t yaw, uint16_t, void*) {
    auto* src = GizmoBuildIt_From(from);
    if (!world || !src)
        return nullptr;
    auto* b = GizmoBuildIt_From(AddGizmo(world, position, yaw, 0));
    if (!b)
        return nullptr;
    b->source = src->source;
    std::memcpy(b->sourceName, src->sourceName, sizeof b->sourceName);
    b->pileCentre = src->pileCentre;
    b->builtCentre = src->builtCentre;
    b->pileRadius = src->pileRadius;
    b->pieceTimer = src->pieceTimer;
    b->pieceDuration = src->pieceDuration;
    b->wobbleHeight = src->wobbleHeight;
    b->hopHeight = src->hopHeight;
    b->outlineValue = src->outlineValue;
    b->spareValue = src->spareValue;
    b->bounceHeading = src->bounceHeading;
    b->coinValue = src->coinValue;
    b->coinPitch = src->coinPitch;
    b->coinHeading = src->coinHeading;
    b->finishOffset = src->finishOffset;
    b->reach = src->reach;
    b->state = src->state;
    b->beingBuilt = src->beingBuilt;
    b->placed = src->placed;
    b->groupSize = src->groupSize;
    b->reachPercent = src->reachPercent;
    b->options = src->options;
    b->zone = src->zone;
    b->legacyWord = src->legacyWord;
    // Takes over the low six bits and leaves the higher ones clear in the copy.
    b->stateBits = uint16_t(src->stateBits & 0x3F);
    GameAnimSet_Copy(src->pieces, b->pieces, GameAnimSys_Of(world));
    // Built from the clone's own set and not copied, because the items hold pointers into the set.
    // The options and the pieces must be in place by now, since they decide which nodes are
    // counted.
    b->items = static_cast<GizBuildItArray*>(b->UpdateBuildItArray(world, nullptr, 0));
    return b;
}

int GizmoBuildItManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                     uint16_t yaw, uint16_t angleZ, float scale, uint32_t colour) {
    auto* b = GizmoBuildIt_From(gizmo);
    if (!b || !position)
        return 0;
    QoVec from = b->position;
    if (!GameAnimSet_GetCentre(b->pieces, &from, 2, 1, 1, 16))
        from = b->position;
    // The top byte of the colour gives the opacity: 0x80 becomes 128 / 255, about 0.5.
    return GameAnimSet_DrawTransformed(b->pieces, &from, position, angleX, yaw, angleZ, scale, 2,
                                       float(colour >> 24) / 255.0f)
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// The descriptor and the operations other code calls

GizmoManager* GizmoBuildItManager_Create(WorldInfo* world) {
    const int32_t kind = Gizmo_LinkedKindIndex[1];
    // A kind outside the table becomes 0, which keeps the conversion to an unsigned value from
    // turning -1 into a huge index.
    return new GizmoBuildItManager(world,
                                   uint16_t(kind >= 0 && kind < kGizTypeMaxKinds ? kind : 0));
}

void GizmoBuildIt_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizBuildit";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoBuildItManager_Create;
    desc->callbacks.progressDefaults = GizmoBuildIt_ResetProgress;
    desc->callbacks.flags = 0x380;
    // The checked cast, the manager lookup and the creation above all read this entry, so the type
    // has to be described before they are of use.
    Gizmo_LinkedKindIndex[1] = kind;
}

GizmoBuildIt* GizmoBuildIt_From(void* gizmo) {
    auto* g = static_cast<GIZMO*>(gizmo);
    const int32_t kind = Gizmo_LinkedKindIndex[1];
    // The checked way from an unknown gizmo to a build-it: null, an unregistered kind, an unset
    // class flag or another kind all give null. The pointer itself must still point to a GIZMO, as
    // its fields are read.
    if (!g || kind < 0 || !g->classFlag || g->kindIndex != kind)
        return nullptr;
    return static_cast<GizmoBuildIt*>(static_cast<GizmoBase*>(g));
}

GizmoBuildItManager* GizmoBuildItManager_Of(const WorldInfo* world) {
    return static_cast<GizmoBuildItManager*>(
        Gizmos_GetManager(world ? world->gizmos : nullptr, Gizmo_LinkedKindIndex[1]));
}

GizmoBuildIt* GizmoBuildIt_FindByName(const WorldInfo* world, const char* name) {
    GizmoBuildItManager* m = GizmoBuildItManager_Of(world);
    // A missing manager or name leaves the loop empty and gives null; of several piles with the
    // same name, the first in the list is returned.
    for (GizmoBase* g = m && name ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return static_cast<GizmoBuildIt*>(g);
    return nullptr;
}

int32_t GizmoBuildIt_GetPlacedCount(const GizmoBuildIt* gizmo) { return gizmo ? gizmo->placed : 0; }

void GizmoBuildIt_SetPlacedCount(GizmoBuildIt* gizmo, int32_t placed) {
    if (gizmo)
        gizmo->placed = uint8_t(std::clamp(placed, 0, 255));
}

int32_t GizmoBuildIt_GetState(const GizmoBuildIt* gizmo) { return gizmo ? gizmo->state : 0; }

void GizmoBuildIt_SetState(GizmoBuildIt* gizmo, int32_t state) {
    if (gizmo)
        gizmo->state = uint8_t(std::clamp(state, 0, int32_t(kBuildItFinished)));
}

void GizmoBuildIt_SetPlayerNear(GizmoBuildIt* gizmo, int32_t on) {
    if (gizmo)
        gizmo->stateBits = uint16_t(on ? (gizmo->stateBits | kBuildItPlayerNear)
                                       : (gizmo->stateBits & ~kBuildItPlayerNear));
}

int32_t GizmoBuildIt_IsPlayerNear(const GizmoBuildIt* gizmo) {
    return gizmo && (gizmo->stateBits & kBuildItPlayerNear) ? 1 : 0;
}

int32_t GizmoBuildIt_IsFinished(const GizmoBuildIt* gizmo) {
    return gizmo && gizmo->state == kBuildItFinished ? 1 : 0;
}

int32_t GizmoBuildIt_IsUntouched(const GizmoBuildIt* gizmo) {
    return gizmo && gizmo->placed == 0 && !gizmo->beingBuilt ? 1 : 0;
}

void GizmoBuildIt_Hide(GizmoBuildIt* gizmo) {
    if (!gizmo)
        return;
    GameAnimSet_SetVisible(gizmo->pieces, 0);
    // The flag goes together with the objects, so the per-frame update passes the pile over and
    // does not show a piece again.
    gizmo->flags &= uint16_t(~kGizmoVisible);
}

int32_t GizmoBuildIt_TotalCoinValue(const WorldInfo* world) {
    int32_t total = 0;
    GizmoBuildItManager* m = GizmoBuildItManager_Of(world);
    // Adds up each pile's coin value whatever its state, finished and hidden ones included. Hearts
    // are not part of it.
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        total += static_cast<GizmoBuildIt*>(g)->coinValue;
    return total;
}

namespace {

int32_t GizmoBuildIt_blink(FlyingPart* part) { return Parts_BlinkVisible(part); }

}  // namespace

void GizmoBuildIt_BurstPieces(GizmoBuildIt* gizmo) {
    if (!gizmo || !gizmo->items)
        return;
    // Throws out a copy of each piece's model from its built place. The pile keeps its state and
    // its objects, so hiding it is left to the caller.
    for (int32_t i = 0; i < gizmo->items->count; ++i) {
        const GizBuildItItem* item = gizmo->items->items[i];
        if (!item->object)
            continue;
        const QoVec at = GizBuildIt_Translation(item->endPose);
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        // Points at a local of this loop pass, which is valid for the Parts_Spawn call below but
        // not beyond it.
        q.position = &at;
        q.radius = 0.2f;
        q.radius2 = 0.2f;  // the touch radius
        q.gravity = -4.0f;
        q.model = item->object->GetHandle();
        q.flags = 144;
        q.callbacks.drawFilter = GizmoBuildIt_blink;
        // A random life between 7 and 9 seconds, so the parts do not all vanish at the same
        // moment.
        q.life = 7.0f + 2.0f * (float(Rand16()) / 65535.0f);
        Parts_Spawn(&q, 0);
    }
}
