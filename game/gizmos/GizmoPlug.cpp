/*
 * Runs plugs, which record in a mask which of their accepted ids have been put in. PlugIn, Unplug
 * and Eject change that mask together with the item type and the held item, and the outputs, glow,
 * drawing and progress read what they leave. An item points back at its plug, which keeps it from
 * being plugged twice. The manager's passes work out each active plug's seat with GetPlugMatrix,
 * which also moves attached plugs along. GizmoPlug_Describe has to run before a manager can be
 * made, because it sets the kind index.
 */
#include "game/gizmos/GizmoPlug.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamemaths.h"

#include <cstdio>
#include <cstring>

namespace {

// The record's items are, in order: active bits, visible bits, plugged masks, placed-item slots
// and type indexes. Create, store, restore and reset all rely on this order.
constexpr int32_t kPlugProgressItems = 5;
constexpr float kPlugGlowRate = 3.0f;  // a full fade in a third of a second
constexpr float kPlugDefaultRadius = 0.5f;
constexpr int32_t kPlugOldNameSize = 16;
constexpr uint16_t kPlugQuarterTurn = 0x4000;
// Placed-item slots are 7 bits.
constexpr int32_t kPlugSlotMask = 0x7F;
// Read back as a signed 16-bit number this is -1, which is how RestoreProgress tells it from a
// real slot or index.
constexpr int32_t kPlugNoEntry = 0xFFFF;

// The order must follow the indexes that GetOutput answers.
const char* const kPlugOutputNames[kPlugOutputCount] = {"Plugged", "ID1", "ID2",       "ID3",
                                                        "ID4",     "ID5", "NotPlugged"};

// One flag for all plugs of all worlds. PostUpdate clears it at its end, so it holds for one pass
// unless set again.
uint8_t g_plugGlowSuppressed = 0;

uint16_t GizmoPlug_idsOf(const GizItem* item) { return GizItem_GetPlugIds(item); }

void GizmoPlug_setFlag(uint16_t* word, uint16_t bit, bool on) {
    *word = uint16_t(on ? (*word | bit) : (*word & ~bit));
}

void GizmoPlug_setOption(uint8_t* word, uint8_t bit, bool on) {
    *word = uint8_t(on ? (*word | bit) : (*word & ~bit));
}

// The type's plug sound at the plug, else the plug sound of the game.
void GizmoPlug_playSound(const GizmoPlug* plug, const GizItemType* type) {
    // A negative sound id, or no type at all, means the type has no sound of its own.
    const int32_t own = type ? type->sounds[kGizItemSfxPlug] : -1;
    if (own >= 0)
        Sfx_PlayRaw(own, &plug->position, 0);
    else
        Sfx_Play(kPlugSfx, &plug->position, 0);
}

// An old record's 16-byte name, given its terminating zero.
void GizmoPlug_readOldName(char* name) {
    std::memset(name, 0, kGizmoNameSize);
    BinFileRead(name, kPlugOldNameSize);
    // The 16 bytes read may fill the name without a zero, so this write needs kGizmoNameSize to be
    // at least 17.
    name[kPlugOldNameSize] = 0;
}

// A core string: the length byte (characters and the zero), then them.
// Capacity bytes of it are kept (always terminated); the rest is skipped.
void GizmoPlug_readString(char* buffer, int32_t capacity) {
    std::memset(buffer, 0, size_t(capacity));
    // With no bytes left the cleared buffer stands as an empty string and nothing is read.
    if (GizLoad_BytesLeft() < 1)
        return;
    GizRead_String(buffer, capacity);
}

// Another item of the level that has this plug as its home.
bool GizmoPlug_hasHomeItem(WorldInfo* world, const GizmoPlug* plug) {
    GizItemManager* items = GizItems_GetManager(world);
    for (GizmoBase* g = items ? items->gizmos.Head() : nullptr; g; g = g->Next())
        if (static_cast<GizItem*>(g)->plug == plug)
            return true;
    return false;
}

// The placed item of the level with that slot; null for none.
GizItem* GizmoPlug_findPlaced(WorldInfo* world, int32_t slot) {
    GizItemManager* items = GizItems_GetManager(world);
    if (!items || !world)
        return nullptr;
    // The key is cut to the placement's field widths, 9 bits of level and 7 of slot, so slot 0x85
    // would look for slot 5.
    GizItemPlacement key;
    key.SetPlaced(true);
    key.SetLevelIndex(uint16_t(world->levelIndex & 0x1FF));
    key.SetSlot(uint16_t(slot & kPlugSlotMask));
    for (GizmoBase* g = items->gizmos.Head(); g; g = g->Next()) {
        auto* item = static_cast<GizItem*>(g);
        if (item->placement.Matches(key))
            return item;
    }
    return nullptr;
}

// Whether a character could put something into the plug now: a
// super-carried item that fits while carried, or carried items that fit,
// unless the character is doing it already.
bool GizmoPlug_characterOffers(const GizmoPlug* plug, const GameObject* ch) {
    // An interaction already aimed at this plug, of the matching kind, makes the answer false, so
    // the plug does not glow for something under way.
    const void* at = ch->interaction;
    const int32_t kind = ch->interactionKind;
    // Super-carrying decides alone: when that item does not fit, or its phase is not one of the
    // four, the items carried otherwise are not looked at.
    if (SuperCarry_IsCarryingItem(ch, nullptr)) {
        const SuperCarryBlock* b = SuperCarry_Block(ch);
        const uint8_t phase = b->phase;
        if ((GizmoPlug_idsOf(b->item) & plug->acceptMask) &&
            (phase == 2 || phase == 3 || phase == 6 || phase == 7))
            return !(at == plug && kind == kGlowPlugSuperCarryItem);
        return false;
    }
    if (Char_GetCarriedPlugIds(ch) & plug->acceptMask)
        return !(at == plug && (kind == kGlowPlugItem || kind == kGlowThrowPlug));
    return false;
}

float GizmoPlug_glowTarget(const GizmoPlug* plug) {
    // A filled plug that does not keep its item can take nothing more, so it fades out whoever
    // stands near.
    if (plug->pluggedMask && !plug->Has(kPlugKeepsItem))
        return 0.0f;
    float target = 0.0f;
    // One character with a fitting item is enough, so the loop ends once the target reaches 1.
    // Empty player slots and inactive characters are passed over.
    for (int32_t i = 0; i < kPlayerSlots && target < 1.0f; ++i) {
        const GameObject* ch = PlayerCharacters[i];
        if (!ch || !(ch->charFlags & kCharFlagActive))
            continue;
        if (GizmoPlug_characterOffers(plug, ch))
            target = 1.0f;
    }
    // Suppression touches only plugs that are filled and keep their item; an empty plug still
    // glows.
    if (plug->pluggedMask && plug->Has(kPlugKeepsItem) && g_plugGlowSuppressed)
        target = 0.0f;
    return target;
}

// The model of the type's level object; null for none.
const QoHSpecial* GizmoPlug_typeModel(WorldInfo* world, const GizItemType* type) {
    // One byte longer than the stored name and cleared first, so a name that fills its whole field
    // still ends in a zero.
    char objectName[kGizItemTypeNameSize + 1] = {};
    std::memcpy(objectName, type->objectName, kGizItemTypeNameSize);
    const ZuboSpecial* definition =
        objectName[0] ? Level_FindSpecial(nullptr, world, objectName) : nullptr;
    return definition ? definition->GetHandle() : nullptr;
}

void GizmoPlug_itemHook(ItemEffectsHook hook, const GizmoPlug* plug, const QoMtx* seat) {
    if (hook)
        hook(nullptr, nullptr, nullptr, nullptr, seat, kPlugNoDistance, plug->spareWord);
}

}  // namespace

// ---------------------------------------------------------------------------
// The plug

GizmoPlug* GizmoPlug_From(GizmoBase* gizmo) {
    // The kind index is compared before the cast, because any gizmo may be passed in. While the
    // kind is still negative, no gizmo counts as a plug.
    if (!gizmo || GizKind_Plug < 0 || gizmo->kindIndex != GizKind_Plug)
        return nullptr;
    return static_cast<GizmoPlug*>(gizmo);
}

int GizmoPlug::GetOutputCount() { return kPlugOutputCount; }

// With a plugged mask of 0x5, outputs 0, 1 and 3 give 1 and output 6 gives 0. Mask bits above the
// fifth show only in outputs 0 and 6: 0x20 makes output 0 give 1 while outputs 1 to 5 stay 0.
int GizmoPlug::GetOutput(int index, int) {
    if (index == 0)
        return pluggedMask ? 1 : 0;
    if (index >= 1 && index <= 5)
        return (pluggedMask >> (index - 1)) & 1;
    if (index == 6)
        return pluggedMask ? 0 : 1;
    return 0;
}

const char* GizmoPlug::GetOutputName(int index) {
    return index >= 0 && index < kPlugOutputCount ? kPlugOutputNames[index] : nullptr;
}

int GizmoPlug::SetActive(int on) {
    // The result is the whole flag word from before the call, not just the active bit.
    const int before = flags;
    // Only the step from off to on empties the mask; switching on an active plug leaves it as it
    // is.
    if (!(flags & kGizmoActive) && on)
        pluggedMask = 0;
    GizmoPlug_setFlag(&flags, kGizmoActive, on != 0);
    return before;
}

int GizmoPlug::SetFinished(int finished, int testFlags) {
    // Bit 0 of testFlags only asks: the answer is non-zero when setting this state would change
    // the active flag, and nothing is written.
    if (testFlags & 1)
        return (flags & kGizmoActive) ? finished : !finished;
    // Finished is the opposite of active here. The flag is written directly, so unlike SetActive
    // this keeps the plugged mask.
    GizmoPlug_setFlag(&flags, kGizmoActive, !finished);
    return 1;
}

void GizmoPlug::SetVisible(int on) { GizmoPlug_setFlag(&flags, kGizmoVisible, on != 0); }

// Brings the plug to its start state, at the beginning and again from RestoreProgress before
// stored values are laid over it. The mask, type and held item are cleared first, because PlugIn
// adds to the mask it finds.
void GizmoPlug::Init(WorldInfo* world) {
    glow = 0.0f;
    flags |= kGizmoVisible | kGizmoActive;
    pluggedMask = 0;
    itemType = nullptr;
    heldItem = nullptr;
    // An item that already has this plug as its home stops a second one from being spawned when
    // Init runs again.
    if (!startItemType || GizmoPlug_hasHomeItem(world, this))
        return;
    GizItem* item = GizItems_Spawn(world, startItemType, nullptr, 0, &position);
    if (!item)
        return;
    // The plug is its home: it starts seated there.
    PlugIn(this, GizmoPlug_idsOf(item), item, nullptr);
}

// Reads one record in the layout of its version. Fields missing from older layouts keep the
// defaults set before the branches, and each branch must read exactly the bytes its version wrote,
// or whatever is read next starts in the wrong place. Versions up to 6 return 0, later ones 1.
int GizmoPlug::LoadData(WorldInfo* world, int version) {
    options = uint8_t(options & ~kPlugShowItem);
    angleZ = 0;
    if (version <= 0)
        return 0;
    radius = kPlugDefaultRadius;
    options = uint8_t(options & ~(kPlugSkipAimRayTest | kPlugNotThrowTarget));
    if (version <= 7) {
        // The name and place are in the record (version 7 reads the common
        // part after it all the same).
        GizmoPlug_readOldName(name);
        BinFileReadVec(&position);
        angleX = BinFileReadUShort();
        angleY = BinFileReadUShort();
        if (version <= 2) {
            const int8_t id = BinFileReadChar();
            // The oldest records hold one id instead of a mask: id 3 becomes bit 0x4, id 16
            // becomes 0x8000, and an id outside 1 to 16 accepts nothing.
            acceptMask = uint16_t(id > 0 && id <= 16 ? 1u << (id - 1) : 0u);
            if (version == 2)
                angleZ = BinFileReadUShort();
        } else {
            acceptMask = BinFileReadUShort();
            if (version >= 5) {
                const uint16_t b = BinFileReadUShort();
                GizmoPlug_setOption(&options, kPlugSkipAimRayTest, (b & 1) != 0);
                GizmoPlug_setOption(&options, kPlugNotThrowTarget, (b & 2) != 0);
            }
            angleZ = BinFileReadUShort();
            if (version >= 4)
                GizmoPlug_setOption(&options, kPlugShowItem, (BinFileReadByte() & 1) != 0);
            // Versions below 6 have no radius and keep the default of 0.5.
            if (version >= 6)
                radius = BinFileReadFloat();
        }
        return version <= 6 ? 0 : 1;
    }
    if (version == 8) {
        angleX = BinFileReadUShort();
        angleY = BinFileReadUShort();
        acceptMask = BinFileReadUShort();
        const uint16_t b = BinFileReadUShort();
        GizmoPlug_setOption(&options, kPlugSkipAimRayTest, (b & 1) != 0);
        GizmoPlug_setOption(&options, kPlugNotThrowTarget, (b & 2) != 0);
        angleZ = BinFileReadUShort();
        GizmoPlug_setOption(&options, kPlugShowItem, (BinFileReadByte() & 1) != 0);
        radius = BinFileReadFloat();
        return 1;
    }
    angleX = BinFileReadUShort();
    angleY = BinFileReadUShort();
    angleZ = BinFileReadUShort();
    acceptMask = BinFileReadUShort();
    if (version <= 11) {
        const uint16_t b = BinFileReadUShort();
        // In versions 9 to 11 these two options sit one bit higher than in version 8, at 2 and 4
        // instead of 1 and 2, so the branches cannot share this code.
        GizmoPlug_setOption(&options, kPlugSkipAimRayTest, (b & 2) != 0);
        GizmoPlug_setOption(&options, kPlugNotThrowTarget, (b & 4) != 0);
        GizmoPlug_setOption(&options, kPlugShowItem, (BinFileReadByte() & 1) != 0);
        radius = BinFileReadFloat();
        // Only version 10 carries this extra string. It is read and thrown away to keep the file
        // position right.
        if (version == 10) {
            char dropped[kGizmoNameSize];
            GizmoPlug_readString(dropped, sizeof dropped);
        }
        return 1;
    }
    const uint8_t byte = BinFileReadByte();
    options = uint8_t(options & 0x01);
    GizmoPlug_setOption(&options, kPlugShowItem, (byte & 0x01) != 0);
    GizmoPlug_setOption(&options, kPlugNeedsLineOfSight, (byte & 0x40) != 0);
    // Five options move up two places together: a byte of 0x22 sets option bits 0x88. The first
    // option and the line-of-sight option do not fit that shift and are set singly above.
    options = uint8_t(options | ((byte & 0x3E) << 2));
    radius = BinFileReadFloat();
    startItemType = nullptr;
    // The type name is in the record only when both options are set, the same condition under
    // which SaveData writes it.
    if (Has(kPlugHasStartItem) && Has(kPlugKeepsItem)) {
        char typeName[kGizmoNameSize];
        GizmoPlug_readString(typeName, sizeof typeName);
        if (typeName[0])
            startItemType = GizItemTypes_FindByName(world, typeName);
    }
    return 1;
}

// Writes the newest layout, field for field in the order in which LoadData's last branch reads it.
// A change here needs a new section version and a matching branch there.
int GizmoPlug::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleX);
    GizWrite_UShort(angleY);
    GizWrite_UShort(angleZ);
    GizWrite_UShort(acceptMask);
    const bool start = Has(kPlugHasStartItem) && Has(kPlugKeepsItem);
    uint8_t byte = uint8_t(options & kPlugShowItem ? 0x01 : 0);
    byte = uint8_t(byte | (Has(kPlugSkipAimRayTest) ? 0x02 : 0) |
                   (Has(kPlugNotThrowTarget) ? 0x04 : 0) | (Has(kPlugKeepsItem) ? 0x08 : 0) |
                   (start ? 0x10 : 0) | (Has(kPlugBreakEffects) ? 0x20 : 0) |
                   (Has(kPlugNeedsLineOfSight) ? 0x40 : 0));
    GizWrite_UChar(byte);
    GizWrite_Float(radius);
    // The string is written even without a start type, as an empty name, because the reader goes
    // by the option bits alone and expects a string there.
    if (start) {
        char typeName[kGizItemTypeNameSize + 1] = {};
        if (startItemType)
            std::memcpy(typeName, startItemType->name, kGizItemTypeNameSize);
        GizWrite_String(typeName);
    }
    return 1;
}

// Copies the plug's own fields and leaves the base part alone, so CloneGizmo can use it without
// losing the new gizmo's position and yaw. Pointers are copied, not what they point to.
void GizmoPlug::CopyPlugFields(const GizmoPlug& s) {
    acceptMask = s.acceptMask;
    options = s.options;
    pluggedMask = s.pluggedMask;
    glow = s.glow;
    radius = s.radius;
    startItemType = s.startItemType;
    itemType = s.itemType;
    heldItem = s.heldItem;
    plugHandle = s.plugHandle;
}

void GizmoPlug::Assign(const GizmoPlug& source) {
    if (this == &source)
        return;
    GizmoBase::operator=(source);
    CopyPlugFields(source);
}

// Fills the plug with an item, or with just a type when item is null; an item's own type replaces
// the one passed in. Returns 0 with nothing changed for a null plug, an empty mask or an item that
// already has a plug.
int32_t GizmoPlug::PlugIn(GizmoPlug* plug, uint16_t mask, GizItem* item, GizItemType* type) {
    if (!plug || !mask)
        return 0;
    // An item that is plugged already is refused before anything changes.
    if (item && item->plug)
        return 0;
    // Ids the plug does not accept are dropped and earlier ones stay: accepting 0x5, a mask of 0x6
    // adds only 0x4.
    plug->pluggedMask = uint16_t(plug->pluggedMask | (plug->acceptMask & mask));
    if (item) {
        type = item->type;
        plug->heldItem = nullptr;
        // An item with its own object is held even by a plug that does not keep items, though
        // Unplug will not give it back from there.
        if (plug->Has(kPlugKeepsItem) || (item->flagsA & kGizItemOwnObject)) {
            plug->heldItem = item;
            plug->itemType = type;  // kept with its type from here on
            // The item (and its model object) moves to the seat.
            QoMtx seat;
            // The type has to be set by now, since GetPlugMatrix reads it to decide on the quarter
            // turn.
            GetPlugMatrix(plug, &seat);
            item->SetMatrix(&seat);
        }
        item->SetActive(0);
        // A seated item stays shown; otherwise it goes out of sight.
        if (!plug->Has(kPlugShowItem))
            item->SetVisible(0);
        // This link makes a later PlugIn refuse the item until Unplug clears it.
        item->plug = plug;
    } else {
        plug->heldItem = nullptr;
    }
    plug->itemType = type;
    if (GameCam_RecordsOn()) {
        char line[128];
        std::snprintf(line, sizeof line, "plug: %s takes %s, plugged 0x%x\n", plug->name,
                      item ? item->name : "an item type", unsigned(plug->pluggedMask));
        QoDebugPrint(line);
    }
    GizmoPlug_playSound(plug, type);
    if (plug->Has(kPlugBreakEffects) && (item || type))
        GizItem_PlayDestroyEffects(item, type, &plug->position);
    return 1;
}

// Takes the held item out and makes it active again; null when the plug does not keep its item or
// holds none.
GizItem* GizmoPlug::Unplug(GizmoPlug* plug) {
    if (!plug || !plug->Has(kPlugKeepsItem) || !plug->heldItem)
        return nullptr;
    GizItem* item = plug->heldItem;
    // The sound comes first because it needs the type that is cleared below.
    GizmoPlug_playSound(plug, plug->itemType);
    plug->heldItem = nullptr;
    plug->itemType = nullptr;
    // Only this item's ids leave the mask: 0x7 without an item of 0x2 is 0x5.
    plug->pluggedMask = uint16_t(plug->pluggedMask & ~GizmoPlug_idsOf(item));
    item->SetActive(1);
    // The link is cleared only if it still names this plug, so a link to another plug survives.
    if (item->plug == plug)
        item->plug = nullptr;
    return item;
}

GizItem* GizmoPlug::Eject(GizmoPlug* plug) {
    if (!plug || !plug->Has(kPlugKeepsItem) || !plug->pluggedMask || !plug->heldItem)
        return nullptr;
    // The test above already rules out the cases in which Unplug returns null, so the item can be
    // used unchecked.
    GizItem* item = Unplug(plug);
    QoMtx seat;
    GetPlugMatrix(plug, &seat);
    // A random heading over the full 16-bit turn. Sine and cosine of the same angle keep the
    // sideways speed at kPlugEjectSpeed in whatever direction, with the same speed upward.
    const int32_t r = QoRand16() & 0xFFFF;
    const QoVec velocity = {kPlugEjectSpeed * QoSinAng(r), kPlugEjectSpeed,
                            kPlugEjectSpeed * QoCosAng(r)};
    // The two flags become bits 1 and 2 of the launch word, so an item with both gives 3.
    const int32_t launch = ((item->flagsB & kGizItemAvailable) ? 1 : 0) |
                           ((item->flagsB & kGizItemLaunchHigh) ? 2 : 0);
    ItemFlight_Launch(nullptr, nullptr, item, &seat, &velocity, launch, nullptr, item->life);
    return item;
}

// Works out where a seated item stands: the plug's angles, a further quarter turn for types that
// ask for it, then the position. For an attached plug this also moves the plug itself, so it is
// more than a plain query. A null plug gives the identity.
void GizmoPlug::GetPlugMatrix(GizmoPlug* plug, QoMtx* out) {
    if (!out)
        return;
    if (!plug) {
        QoMtxSetIdentity(out);
        return;
    }
    QoMtx turn;
    Gizmo_MtxFromAngles(&turn, plug->angleX, plug->angleY, plug->angleZ);
    if (plug->itemType && (plug->itemType->flags & kPlugQuarterTurnFlag))
        QoMtxPreRotateX(&turn, kPlugQuarterTurn);
    *out = turn;
    const GizmoAttachment* a = plug->GetAttachment();
    if (a && (a->flags & kGizmoAttachMade) && a->target) {
        QoVec at = plug->position;
        // The plug's turn is combined with the target's matrix, and the resulting translation is
        // stored as the plug's position.
        plug->ApplyAttachment(out, &at, 0);
        const QoVec moved = {out->m[3][0], out->m[3][1], out->m[3][2]};
        plug->SetPosition(&moved);
        return;
    }
    QoMtxAddTrans(out, &plug->position);  // the turn has no translation
}

int32_t GizmoPlug::IsOpen(const GizmoPlug* plug) {
    if (!plug || !plug->IsShownAndActive())
        return 0;
    // A plug that keeps its item counts as open even while filled; others are open only while
    // empty.
    return !plug->pluggedMask || plug->Has(kPlugKeepsItem) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The manager

GizmoPlugManager::GizmoPlugManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {
    if (w)
        w->plugManager = this;
}

GizmoPlugManager::~GizmoPlugManager() {
    // The world may point to a newer manager by now, and that one must not be cleared.
    if (world && world->plugManager == this)
        world->plugManager = nullptr;
}

void GizmoPlugManager::Update(WorldInfo*, float) {}

void GizmoPlugManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* plug = static_cast<GizmoPlug*>(g);
        if (!plug->IsShownAndActive())
            continue;
        QoMtx seat;
        // Done for empty plugs too, because it carries attached plugs along before the glow is
        // drawn at their position.
        GizmoPlug::GetPlugMatrix(plug, &seat);
        if (plug->pluggedMask && plug->itemType)
            GizmoPlug_itemHook(ItemSlot_SoundAndLight, plug, &seat);
        const float target = GizmoPlug_glowTarget(plug);
        // At a time step of 1/30 the fade step is 0.1.
        if (target != plug->glow)
            plug->glow = SeekValue(plug->glow, target, dt * kPlugGlowRate);
        if (plug->glow > 0.0f)
            Gizmo_DrawGlow(&plug->position, plug->glow);
    }
    g_plugGlowSuppressed = 0;
}

void GizmoPlugManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* plug = static_cast<GizmoPlug*>(g);
        if (!plug->IsShownAndActive() || !plug->pluggedMask || !plug->Has(kPlugShowItem) ||
            !plug->itemType)
            continue;
        QoMtx seat;
        GizmoPlug::GetPlugMatrix(plug, &seat);
        // A held item with its own object is only moved to the seat; otherwise the type's model is
        // drawn there, if the level has one.
        if (plug->heldItem && plug->heldItem->object) {
            plug->heldItem->object->SetSceneMatrix(&seat);
        } else if (const QoHSpecial* model = GizmoPlug_typeModel(world, plug->itemType)) {
            QoSpecialDraw(model, &seat, 0);
        }
        GizmoPlug_itemHook(ItemSlot_Particles, plug, &seat);
    }
}

void* GizmoPlugManager::CreateProgress(WorldInfo*) {
    // Without plugs there is no record, and storing, restoring and resetting all accept null for
    // it.
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    auto* record = new GizmoProgress(kPlugProgressItems);
    if (!record)
        return nullptr;
    for (int32_t i = 0; i < kPlugProgressItems; ++i)
        if (GizmoProgressItem* item = record->Item(i)) {
            // The active and visible items need one bit per plug, the other three a 16-bit entry.
            if (i < 2)
                item->Allocate(n);
            else
                item->AllocateEntries(n, 2);
        }
    return record;
}

void GizmoPlugManager::StoreProgress(WorldInfo* w, void* progress) {
    // The defaults go in first, then each plug writes its own entries. These are found by place in
    // the list, so RestoreProgress must meet the plugs in the same order.
    GizmoPlug_ResetProgress(w, progress);
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    const int32_t level = w ? (w->levelIndex & 0x1FF) : -1;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const auto* plug = static_cast<const GizmoPlug*>(g);
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (plug->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (plug->flags & kGizmoVisible) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(2))
            item->SetShort(i, plug->pluggedMask);
        const GizItem* kept = plug->heldItem;
        // An item placed in this level is stored by its slot, anything else by its type. A held
        // item in slot 5 stores 5 and no type; a plug filled by type alone stores no slot.
        const bool placed =
            kept && kept->placement.IsPlaced() && kept->placement.LevelIndex() == level;
        if (GizmoProgressItem* item = record->Item(3))
            item->SetShort(i, placed ? kept->placement.Slot() & kPlugSlotMask : kPlugNoEntry);
        if (GizmoProgressItem* item = record->Item(4))
            item->SetShort(i, plug->itemType && !placed ? plug->itemType->typeIndex : kPlugNoEntry);
    }
}

void GizmoPlugManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        auto* plug = static_cast<GizmoPlug*>(g);
        // Init runs even without a record, which then leaves each plug in its start state.
        plug->Init(w);
        if (!record)
            continue;
        if (GizmoProgressItem* item = record->Item(0))
            GizmoPlug_setFlag(&plug->flags, kGizmoActive, item->GetBit(i) != 0);
        if (GizmoProgressItem* item = record->Item(1))
            GizmoPlug_setFlag(&plug->flags, kGizmoVisible, item->GetBit(i) != 0);
        if (GizmoProgressItem* item = record->Item(2))
            plug->pluggedMask = uint16_t(item->GetShort(i));
        const GizmoProgressItem* placedItem = record->Item(3);
        const GizmoProgressItem* typeItem = record->Item(4);
        // The cast turns the 0xFFFF of an empty entry into -1, so the tests below need only ask
        // for 0 or more. A missing progress item reads the same way.
        const int16_t slot = int16_t(placedItem ? placedItem->GetShort(i) : kPlugNoEntry);
        const int16_t type = int16_t(typeItem ? typeItem->GetShort(i) : kPlugNoEntry);
        if (slot >= 0) {
            plug->heldItem = GizmoPlug_findPlaced(w, slot);
            plug->itemType = plug->heldItem ? plug->heldItem->type : nullptr;
            // The back link is set directly instead of through PlugIn, which would play the sound
            // and any break effects again.
            if (plug->heldItem)
                plug->heldItem->plug = plug;
        } else if (type >= 0) {
            plug->itemType = GizItemTypes_FindByIndex(w, type);
        }
    }
}

int GizmoPlugManager::PlaceGizmo(GizmoBase*, const QoVec*, int, int, int, float, int, int, float) {
    return 0;
}

int GizmoPlugManager::GetSectionVersion() { return kPlugSectionVersion; }

void GizmoPlugManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    Sfx_AddUniqueEngineId(kPlugSfx, list, count, max);
}

GizmoBase* GizmoPlugManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoPlug;
}

GizmoBase* GizmoPlugManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                        uint16_t, uint16_t yaw, uint16_t, void*) {
    const GizmoPlug* from = GizmoPlug_From(source);
    if (!w || !from)
        return nullptr;
    GizmoPlug* plug = GizmoPlug_From(AddGizmo(w, position, yaw, 0));
    if (plug)
        plug->CopyPlugFields(*from);
    return plug;
}

// Finds the closest plug that passes the filters asked for. Distances are squared: offsets of 1, 2
// and 2 give 9. With a null point or no match the result is null and outDistSq receives
// kPlugNoDistance.
GizmoPlug* GizmoPlugManager::FindNearestPlug(const QoVec* point, float* outDistSq,
                                             int32_t needActiveVisible, int32_t useMask,
                                             uint16_t mask, int32_t needFree, int32_t needKeepsItem,
                                             const GizmoPlug* onlyThis) {
    float best = kPlugNoDistance;
    GizmoPlug* found = nullptr;
    for (GizmoBase* g = point ? gizmos.Head() : nullptr; g; g = g->Next()) {
        auto* plug = static_cast<GizmoPlug*>(g);
        if (onlyThis && plug != onlyThis)
            continue;
        if ((needActiveVisible && !plug->IsShownAndActive()) || (needFree && plug->pluggedMask) ||
            (needKeepsItem && !plug->Has(kPlugKeepsItem)) ||
            (useMask && !(plug->acceptMask & mask)))
            continue;
        const float dx = plug->position.x - point->x, dy = plug->position.y - point->y,
                    dz = plug->position.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        // At equal distance the earlier plug in the list stays. Testing this first also spares the
        // ray cast for plugs that are too far away.
        if (d >= best)
            continue;
        if (plug->Has(kPlugNeedsLineOfSight)) {
            QoVec ray = {dx, dy, dz};
            // Something hit between the point and the plug rules it out, so a farther plug in view
            // can win.
            if (WorldRayCast(point, &ray, 0.0f, nullptr, 31, 0xFFFF) != kWorldRayMiss)
                continue;
        }
        best = d;
        found = plug;
    }
    if (outDistSq)
        *outDistSq = best;
    return found;
}

GizmoPlug* GizmoPlugManager::FindByHeldItem(WorldInfo* world, const GizItem* item) {
    GizmoPlugManager* m = GizmoPlugs_GetManager(world);
    for (GizmoBase* g = m && item ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        auto* plug = static_cast<GizmoPlug*>(g);
        // The mask is tested too, so a plug emptied by SetActive does not count even if its held
        // item is still set.
        if (plug->pluggedMask && plug->heldItem == item)
            return plug;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoPlug_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    for (int32_t i = 0; i < kPlugProgressItems; ++i)
        if (GizmoProgressItem* item = record->Item(i))
            item->FillBytes(i == 2 ? 0 : 0xFF);
}

GizmoManager* GizmoPlug_CreateManager(WorldInfo* world) {
    // Checked before the cast below, which would turn -1 into 0xFFFF.
    if (GizKind_Plug < 0 || GizKind_Plug >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoPlugManager(world, uint16_t(GizKind_Plug));
}

void GizmoPlug_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Plug";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPlug_CreateManager;
    desc->callbacks.progressDefaults = GizmoPlug_ResetProgress;
    desc->callbacks.flags = 0x69C2;
    // From here on GizmoPlug_From recognises plugs and GizmoPlug_CreateManager can succeed,
    // provided the kind is in range.
    GizKind_Plug = kind;
}

GizmoPlugManager* GizmoPlugs_GetManager(const WorldInfo* world) {
    return world ? static_cast<GizmoPlugManager*>(world->plugManager) : nullptr;
}

void GizmoPlugs_SetGlowSuppressed(uint8_t on) { g_plugGlowSuppressed = on; }

uint8_t GizmoPlugs_IsGlowSuppressed() { return g_plugGlowSuppressed; }

void GizmoPlugResetForTests() { g_plugGlowSuppressed = 0; }
