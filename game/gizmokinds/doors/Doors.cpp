/*
 * Moves characters through doors: it tests each character step against a level's door rectangles
 * and turns an accepted crossing into a teleport, a level-select menu or a pending level.
 * CheckCharacter tries the doors in list order until one handles the step; Door_Enter does the
 * move and leaves arrival data in theDoorSystem. Network doors also notice a player standing on a
 * patch of ground beside them, and need a selection on the network display before they lead
 * anywhere. Corners, normal and network are cached by ComputeFrame, so they must be rebuilt after
 * a door's placement or size changes. Once nextLevel is set, further character checks and door
 * uses are ignored.
 */
#include "game/gizmokinds/doors/Doors.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoplane.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/builder/BuilderLevelSeams.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneStart.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/hud/HudLevelSeams.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// A one-shot request: SetUpForLevel clears it when a door has exactly this name, case included.
// While no door matches, it stays set for the next set-up.
constinit const char* Doors_RequestedStartName = nullptr;
constinit int32_t Doors_MasksOn = 1;
// A mask equal to this value is saved as the count -1 instead of a list of names, and a count of
// -1 loads as this value again.
constinit uint64_t Doors_DefaultMask = ~uint64_t(0);
// Set by Door_Enter's last steps only. A same-level teleport, a cutscene started at the door and a
// refused use all return before it.
constinit int32_t Doors_DoorUsed = 0;
constinit int32_t Doors_ChoiceKeepCharacter = 0;
constinit int32_t Doors_ChoicePlayer = 0;
// Row numbers 0 to 63 are the bit numbers of characterMask. While this is null, loading still
// reads the saved names past but sets no bits for them, and saving writes no names.
const char* (*Doors_RosterName)(int32_t row) = nullptr;

namespace {

// Compared with squared distances, so searches that start from it find nothing beyond about 31,600
// units.
constexpr float kDoorsFar = 1e9f;
// A squared distance: the reach is about 1.41 units.
constexpr float kDoorsWithinSq = 2.0f;
constexpr float kDoorsBounce = 10.0f;
constexpr float kDoorsBounceSlope = 0.5f;  // the sine of 0x1555
constexpr float kDoorsLocatorRadius = 0.25f;
constexpr float kDoorsLinkDepth = 1000.0f;
constexpr int32_t kDoorsLevelFreePlay = 59;  // "freeplay_level"
constexpr int32_t kDoorsCannotSound = 71;

// The world's start door, kept with the world it was set up for.
constinit const WorldInfo* g_doorsStartWorld = nullptr;
// Read through Doors_StartDoor, which compares the world first, so one world's start door is never
// returned for another.
constinit GizmoDoor* g_doorsStartDoor = nullptr;

// The unchecked cast relies on the door manager's list holding nothing but GizmoDoor objects,
// which is what CreateGizmo makes.
GizmoDoor* Doors_of(GizmoBase* g) { return static_cast<GizmoDoor*>(g); }

const LevelData* Doors_currentLevel(const WorldInfo* world) {
    return world ? world->level : nullptr;
}
int32_t Doors_currentIndex(const WorldInfo* world) {
    const LevelData* l = Doors_currentLevel(world);
    return l ? l->index : -1;
}
bool Doors_levelHas(const LevelData* level, int32_t bit) {
    return level && LevelData_HasFlag(level, bit);
}
// Gives -1 for an unknown level and for a level without an area. Callers comparing two areas must
// rule out -1 first, or two levels without areas would seem to share one.
int32_t Doors_areaOf(int32_t levelIndex) {
    const LevelData* l = levelIndex >= 0 ? Levels_Get(levelIndex) : nullptr;
    return l && l->area ? l->area->index : -1;
}
bool Doors_completed(int32_t levelIndex) {
    return LevelProgress_Table && levelIndex >= 0 && levelIndex < LevelProgress_Count &&
           (LevelProgress_Table[levelIndex].flags & kLevelProgressCompleted) != 0;
}

bool Doors_isPlayer(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled) != 0;
}
bool Doors_twoPlayers() {
    return Doors_isPlayer(PlayerCharacters[0]) && Doors_isPlayer(PlayerCharacters[1]);
}
// From a "freeplay_level" in the player-made adventure a door to a
// "hub_new_level" leads nowhere.
bool Doors_adventureBlocked(const LevelData* current, int32_t levelIndex, bool modeTwoOnly) {
    // CheckCrossing asks with modeTwoOnly false, so any nonzero mode blocks; Door_Enter asks with
    // it true, so only mode 2 does. In mode 1 a door picked from the menu can therefore work where
    // walking through it does not.
    const int32_t mode = Music_Words.adventureMode;
    if (modeTwoOnly ? mode != 2 : mode == 0)
        return false;
    const LevelData* target = levelIndex >= 0 ? Levels_Get(levelIndex) : nullptr;
    return Doors_levelHas(current, kDoorsLevelFreePlay) && Doors_levelHas(target, kLevelBitHubNew);
}

// Whether p lies in triangle (a, b, c) seen along the normal n (edges
// included; a degenerate triangle holds nothing).
bool Doors_inTriangle(const QoVec& p, const QoVec& a, const QoVec& b, const QoVec& c,
                      const QoVec& n) {
    QoVec ab, ac, cross;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ac, &c, &a);
    QoVecCross(&cross, &ab, &ac);
    // The sign gives the winding as seen along n, so corners may be listed either way round. For a
    // (0,0,0), b (2,0,0), c (0,2,0) and n (0,0,1) it is 4. Point (1,0.5,0) gives sides 1, 1 and 2
    // and is inside; (2,2,0) gives -4 on the edge from b to c and is outside.
    const float area = QoVecDot(&cross, &n);
    if (area == 0.0f)
        return false;
    const QoVec* v[3] = {&a, &b, &c};
    for (int32_t i = 0; i < 3; ++i) {
        QoVec e, q, x;
        QoVecSub(&e, v[(i + 1) % 3], v[i]);
        QoVecSub(&q, &p, v[i]);
        QoVecCross(&x, &e, &q);
        const float side = QoVecDot(&x, &n);
        if ((area > 0.0f && side < 0.0f) || (area < 0.0f && side > 0.0f))
            return false;
    }
    return true;
}

// Splits the quad along the diagonal from c[1] to c[3], so the corners must run in a loop round
// the edge and the shape must be convex.
bool Doors_inQuad(const QoVec& p, const QoVec c[4], const QoVec& n) {
    return Doors_inTriangle(p, c[0], c[1], c[3], n) || Doors_inTriangle(p, c[1], c[2], c[3], n);
}

float Doors_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A fixed-size name of the file, always terminated.
void Doors_readName(char (&out)[kDoorNameSize]) {
    // Always consumes the whole field, which keeps the reader in step. A name that fills the field
    // loses its last character to the terminator.
    BinFileRead(out, kDoorNameSize);
    out[kDoorNameSize - 1] = 0;
}
void Doors_writeName(const char* name) {
    // The zeroed field pads short names, and copying one character less than its size keeps the
    // terminator.
    char field[kDoorNameSize] = {};
    if (name)
        std::strncpy(field, name, kDoorNameSize - 1);
    GizWrite_Bytes(field, kDoorNameSize);
}
const char* Doors_levelName(int32_t index) {
    const LevelData* l = index >= 0 ? Levels_Get(index) : nullptr;
    return l ? l->file : "";
}
// An empty name and a name no level has both give the fallback, so the caller decides what a
// missing level means.
int16_t Doors_findLevel(const char* name, int16_t fallback) {
    int32_t index = -1;
    if (!name[0] || !Levels_FindByName(name, &index) || index < 0)
        return fallback;
    return int16_t(index);
}

}  // namespace

GizmoDoorManager* Doors_Manager(const WorldInfo* world) {
    if (!world || GizKind_Door < 0)
        return nullptr;
    return static_cast<GizmoDoorManager*>(Gizmos_GetManager(world->gizmos, GizKind_Door));
}

GizmoDoor* Doors_StartDoor(const WorldInfo* world) {
    return world && world == g_doorsStartWorld ? g_doorsStartDoor : nullptr;
}

// ---- The gizmo --------------------------------------------------------------------

int GizmoDoor::GetOutputCount() { return 3; }

int GizmoDoor::GetOutput(int index, int) {
    switch (index) {
        case 0:
            return (flags & kGizmoVisible) && (flags & kGizmoActive) ? 1 : 0;
        case 1:
            return wasUsed;
        case 2:
            // Set when a player's crossing is accepted, and cleared each time the door is tested
            // for a crossing by any character, so it does not last like Was Used.
            return triggered & 1;
        default:
            return 0;
    }
}

const char* GizmoDoor::GetOutputName(int index) {
    switch (index) {
        case 0:
            return "Active";
        case 1:
            return "Was Used";
        case 2:
            return "Triggered";
        default:
            return "Unknown!";
    }
}

int GizmoDoor::SetActive(int on) {
    if (on) {
        flags |= kGizmoActive;
        // Switching on also rebuilds the cached frame and network. SetFinished changes the flag
        // alone.
        Init(Gizmo_GetWorld(this));
        return 1;
    }
    flags &= uint16_t(~kGizmoActive);
    return 0;
}

int GizmoDoor::SetFinished(int finished, int testOnly) {
    // Test mode changes nothing and answers whether the call would make a difference: finishing an
    // active door or reopening an inactive one gives nonzero. Finished here means not active.
    if (testOnly & 1)
        return IsActive() ? finished : (finished == 0 ? 1 : 0);
    if (finished == 0)
        flags |= kGizmoActive;
    else
        flags &= uint16_t(~kGizmoActive);
    return 1;
}

void GizmoDoor::Init(WorldInfo*) { ComputeFrame(); }

// Every slot of the entry array is moved to the door's own position, whatever entryCount says, so
// separately placed entries are lost.
void GizmoDoor::UpdatePlacement() {
    for (DoorEntry& e : entries)
        e.position = position;
}

void GizmoDoor::ComputeFrame() {
    // Position is the centre of the rectangle. Shape 1 uses width by height and shape 0 is a
    // square of size; the vectors stay zero for any other value, which leads to the zero-size case
    // below.
    QoVec a = {}, b = {};
    if (shape == 1) {
        a = {width, height, 0.0f};
        b = {width, -height, 0.0f};
    } else if (shape == 0) {
        a = {size, size, 0.0f};
        b = {size, -size, 0.0f};
    }
    QoVec half[4] = {{a.x * 0.5f, a.y * 0.5f, 0.0f}, {b.x * 0.5f, b.y * 0.5f, 0.0f}, {}, {}};
    half[2] = {-half[0].x, -half[0].y, 0.0f};  // c
    half[3] = {-half[1].x, -half[1].y, 0.0f};  // d
    QoVec turned[4];
    // Tilt about X must come before the turn about Y. The other way round, the door would tilt
    // about a world axis instead of its own width. The mask turns a negative tilt into the same
    // 16-bit angle: -0x1000 becomes 0xF000.
    for (int32_t i = 0; i < 4; ++i) {
        QoVec t;
        QoVecRotateX(&t, &half[i], tilt & 0xFFFF);
        QoVecRotateY(&turned[i], &t, angleY);
    }
    // c, d, a, b: a loop round the rectangle.
    const QoVec* order[4] = {&turned[2], &turned[3], &turned[0], &turned[1]};
    // Untilted and unturned, a door 2 wide and 3 high gets the offsets (-1,-1.5), (-1,1.5),
    // (1,1.5), (1,-1.5). Doors_inQuad needs this loop order, and it also decides which way the
    // normal faces.
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = {position.x + order[i]->x, position.y + order[i]->y, position.z + order[i]->z};
    QoVec e1, e2, n;
    QoVecSub(&e1, &corners[1], &corners[0]);
    QoVecSub(&e2, &corners[3], &corners[0]);
    QoVecCross(&n, &e1, &e2);
    const float len = std::sqrt(QoVecDot(&n, &n));
    if (len > 0.0f) {
        normal = {n.x / len, n.y / len, n.z / len};
    } else {
        // A doorway of zero size: its normal still faces along the heading.
        const QoVec ahead = {0.0f, 0.0f, 1.0f};
        QoVecRotateY(&normal, &ahead, angleY);
    }
    // The plane holds the normal and minus its dot product with a corner, so a point's dot product
    // plus the last term is its signed distance from the doorway.
    plane = {normal.x, normal.y, normal.z, -QoVecDot(&normal, &corners[0])};
    // The lookup result is kept, and CheckTouch, EntryArea, SetStartPlaces and Door_Enter all go
    // by it. A change to the networks reaches a door only when its frame is computed again.
    network = DoorNetwork_FindForDoor(this);
}

int GizmoDoor::LoadData(WorldInfo* world, int version) {
    // Records before version 6 carry their own 16-byte name and position. Later ones start
    // straight at the height, which is the layout SaveData writes.
    if (version < 6) {
        char legacy[16];
        BinFileRead(legacy, sizeof legacy);
        legacy[sizeof legacy - 1] = 0;
        std::memcpy(name, legacy, sizeof legacy);
        BinFileReadVec(&position);
    }
    height = BinFileReadFloat();
    width = BinFileReadFloat();
    size = BinFileReadFloat();
    shape = BinFileReadByte() ? 1 : 0;
    angleY = BinFileReadUShort();
    tilt = BinFileReadShort();
    // At most 32 entries are kept; the rest are read past by their size.
    const int32_t count = BinFileReadInt();
    entryCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Checked before each entry, so a count larger than the remaining data ends the load with
        // 0. A negative count simply reads no entries.
        if (GizLoad_BytesLeft() < 18)
            return 0;
        DoorEntry e;
        e.id = BinFileReadShort();
        BinFileReadVec(&e.position);
        e.heading = BinFileReadShort();
        // Entries past the limit are read and dropped so that the next field starts at the right
        // byte. The next save leaves them out.
        if (i < kDoorEntriesMax)
            entries[entryCount++] = e;
    }
    const int16_t current = int16_t(Doors_currentIndex(world));
    // Version 1 names no destination: its three values are skipped and the door leads to the level
    // it stands in.
    if (version == 1) {
        for (int32_t i = 0; i < 3; ++i)
            BinFileReadShort();
        level = current;
        completedLevel = freePlayLevel = -1;
    } else {
        char text[kDoorNameSize];
        Doors_readName(text);
        level = Doors_findLevel(text, 0);
        Doors_readName(text);
        completedLevel = Doors_findLevel(text, 0);
        Doors_readName(text);
        // A free-play name that is empty, unknown or resolves to level 0 becomes the door's own
        // level. With level 12 and no free-play name this stores 12, so outside story mode the
        // door still leads to 12.
        const int16_t f = Doors_findLevel(text, level);
        freePlayLevel = f == 0 ? level : f;
    }
    useEntryHeading = BinFileReadByte() ? 1 : 0;
    arrivalMode = BinFileReadChar();
    doorFlags = BinFileReadUShort();
    cutsceneName[0] = 0;
    if (version >= 4)
        Doors_readName(cutsceneName);
    // Versions before 5 store no character list and keep this value.
    characterMask = Doors_MasksOn ? Doors_DefaultMask : 0;
    if (version >= 5) {
        // Three cases: -1 keeps the default mask, 0 allows no one, and a positive count builds the
        // mask from names. Names found at roster rows 2 and 5 give 0x24.
        const int16_t n = BinFileReadShort();
        if (n == 0)
            characterMask = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (i == 0)
                characterMask = 0;
            char text[kDoorNameSize];
            Doors_readName(text);
            // There is no early exit, so a name held by several rows sets all their bits. A name
            // the roster does not have is read and adds nothing.
            for (int32_t row = 0; Doors_RosterName && row < 64; ++row) {
                const char* type = Doors_RosterName(row);
                if (type && std::strcmp(type, text) == 0)
                    characterMask |= uint64_t(1) << row;
            }
        }
    }
    // Done after the names are read, so turning masks off does not change how many bytes the
    // record takes.
    if (!Doors_MasksOn)
        characterMask = 0;
    wasUsed = 0;
    // Versions 1 and 2 are read in full but still return 0, as does a record that ran past the end
    // of its data.
    return version > 2 && GizLoad_BytesLeft() >= 0 ? 1 : 0;
}

// The order and width of the fields must match what LoadData reads for version 6 and up, since the
// data has no field markers.
int GizmoDoor::SaveData(GizSaveContext*) {
    GizWrite_Float(height);
    GizWrite_Float(width);
    GizWrite_Float(size);
    GizWrite_UChar(shape ? 1 : 0);
    GizWrite_UShort(angleY);
    GizWrite_Short(int16_t(tilt));
    const int32_t count = entryCount < 0 ? 0 : entryCount;
    GizWrite_Int(count);
    // LoadData caps entryCount at the array size; code that sets it elsewhere has to keep to the
    // same limit, as this loop indexes the array by it.
    for (int32_t i = 0; i < count; ++i) {
        GizWrite_Short(entries[i].id);
        GizWrite_Vec3(&entries[i].position);
        GizWrite_Short(int16_t(entries[i].heading));
    }
    // A level of -1 (only a version-1 record gives one) saves an empty name.
    Doors_writeName(Doors_levelName(level));
    Doors_writeName(Doors_levelName(completedLevel));
    Doors_writeName(Doors_levelName(freePlayLevel));
    GizWrite_UChar(useEntryHeading ? 1 : 0);
    GizWrite_Char(arrivalMode);
    GizWrite_UShort(doorFlags);
    // An empty name is saved as "None" and loads back as that text, which is why Door_Enter treats
    // both as no cutscene.
    Doors_writeName(cutsceneName[0] ? cutsceneName : "None");
    if (characterMask == Doors_DefaultMask) {
        GizWrite_Short(-1);
        return 1;
    }
    // The names are gathered first because their count is written ahead of them. Rows without a
    // name are left out of both, so the count and the list agree.
    const char* names[64];
    int16_t n = 0;
    for (int32_t row = 0; row < 64; ++row)
        if ((characterMask >> row) & 1)
            if (const char* type = Doors_RosterName ? Doors_RosterName(row) : nullptr)
                names[n++] = type;
    GizWrite_Short(n);
    for (int32_t i = 0; i < n; ++i)
        Doors_writeName(names[i]);
    return 1;
}

int32_t GizmoDoor::GetDestinationLevel() const {
    // A level-select door ignores the game mode: it leads to its own level until that is
    // completed, then to the free-play level.
    if (doorFlags & kDoorLevelSelect)
        return LevelProgress_Table && freePlayLevel >= 0 && Doors_completed(level) ? freePlayLevel
                                                                                   : level;
    if (!Game_IsStoryMode() && freePlayLevel >= 0)
        return freePlayLevel;
    // The follow-up level counts only within the same area. With level 5 completed and
    // completedLevel 9, the result is 9 if both are in area 2, and 5 if level 9 belongs to another
    // area.
    if (completedLevel >= 0) {
        const int32_t area = Doors_areaOf(level);
        if (area != -1 && area == Doors_areaOf(completedLevel) && Doors_completed(level))
            return completedLevel;
    }
    return level;
}

// True when the player has a real choice between the two levels; Door_Enter then opens the
// level-select menu instead of picking a destination.
bool GizmoDoor::IsBothCompleted() const {
    return (doorFlags & kDoorLevelSelect) && LevelProgress_Table && level >= 0 &&
           freePlayLevel >= 0 && Doors_completed(level) && Doors_completed(freePlayLevel);
}

void GizmoDoor::EntryArea(QoVec c[4], QoVec* centre) const {
    // The patch lies on the side the normal points away from, closer to the door for a mode 1
    // network.
    const float back = network && network->mode == 1 ? 0.3f : 0.6f;
    QoVec at = {position.x - normal.x * back, position.y - normal.y * back,
                position.z - normal.z * back};
    // Raises the probe's starting point from the door's centre, so that the search for ground
    // starts above the floor and not inside or below it. Without ground, the patch stays at this
    // height.
    at.y += shape == 1 ? height * 0.5f : size;
    const float ground = ProbeGroundHeight(nullptr, &at, 100.0f, -1);
    if (ground != kGameObjectNoGround)
        at.y = ground + 0.002f;
    const QoVec reversed = {-normal.x, -normal.y, -normal.z};
    const QoVec up = {0.0f, 1.0f, 0.0f};
    QoVec side;
    // For an upright door the patch is 0.75 wide and 0.4 deep. The side vector is not normalised,
    // so a tilted door gets a narrower one.
    QoVecCross(&side, &reversed, &up);
    const QoVec f = {reversed.x * 0.2f, reversed.y * 0.2f, reversed.z * 0.2f};
    const QoVec s = {side.x * 0.375f, side.y * 0.375f, side.z * 0.375f};
    c[0] = {at.x - f.x - s.x, at.y - f.y - s.y, at.z - f.z - s.z};
    c[1] = {at.x - f.x + s.x, at.y - f.y + s.y, at.z - f.z + s.z};
    c[2] = {at.x + f.x + s.x, at.y + f.y + s.y, at.z + f.z + s.z};
    c[3] = {at.x + f.x - s.x, at.y + f.y - s.y, at.z + f.z - s.z};
    if (centre)
        *centre = at;
}

void GizmoDoor::SetStartPlaces() {
    if (network) {
        // Static because StartPlaces keeps pointers to these corners after the call. There is one
        // set for all doors, so the latest network door to set the start places owns them.
        static QoVec areaCorners[4];
        EntryArea(areaCorners, nullptr);
        for (int32_t i = 0; i < kStartPlaceRows; ++i) {
            StartPlaces[i].position = &areaCorners[i % 4];
            // The heading is the door's angle negated: 0x1000 becomes -4096. Entry headings
            // further down are used as they are.
            StartPlaces[i].heading = int16_t(-int32_t(angleY));
        }
        return;
    }
    // A door with neither network nor entries leaves the start places as they were.
    if (entryCount <= 0)
        return;
    for (int32_t i = 0; i < kStartPlaceRows; ++i) {
        // Rows wrap round the entries: with 3 entries, row 4 uses entry 1. The rows point into
        // this door's own array, so the door must outlive their use.
        const DoorEntry& e = entries[i % entryCount];
        StartPlaces[i].position = &e.position;
        StartPlaces[i].heading = int16_t(e.heading);
    }
}

int32_t GizmoDoor::CheckTouch(GameObject* c) {
    // Bit 0 means already touched since the last Update, so the first player on the patch takes
    // the touch and a second one goes on to the crossing test.
    if (!network || !Doors_isPlayer(c) || (touchBits & 1))
        return 0;
    // Contact in either this frame or the one before is enough, so a single frame off the ground
    // does not lose the touch.
    if (c->onGround == 0 && c->prevOnGround == 0)
        return 0;
    QoVec area[4];
    EntryArea(area, nullptr);
    const QoVec up = {0.0f, 1.0f, 0.0f};
    // Height is dropped from both the patch and the character, so only the position seen from
    // above matters.
    QoVec flat[4];
    for (int32_t i = 0; i < 4; ++i)
        flat[i] = {area[i].x, 0.0f, area[i].z};
    const QoVec p = {c->pos.x, 0.0f, c->pos.z};
    if (!Doors_inQuad(p, flat, up))
        return 0;
    touchBits |= 1;
    return 1;
}

// Returns 1 when the crossing is dealt with, by passing or by being refused, which ends the search
// for this character. 0 lets the next door be tried.
int32_t GizmoDoor::CheckCrossing(GameObject* c, int32_t canEnter, const QoVec* from,
                                 const QoVec* to) {
    const bool twoPlayers = Doors_twoPlayers();
    triggered = 0;
    WorldInfo* world = Gizmo_GetWorld(this);
    if ((doorFlags & kDoorDisabled) || !IsActive())
        return 0;
    // During an active mission only doors that lead to the current level work.
    if (Mission_GetActive() && level != Doors_currentIndex(world))
        return 0;
    if (Doors_adventureBlocked(Doors_currentLevel(world), level, false))
        return 0;
    QoVec fa, fb;
    QoVecSub(&fa, from, &position);
    QoVecSub(&fb, to, &position);
    // Signed distances along the normal before and after the step. Zero counts as the normal's
    // side, so a step ending exactly on the door crosses once and is not counted again on the next
    // frame.
    const float dA = QoVecDot(&normal, &fa);
    const float dB = QoVecDot(&normal, &fb);
    int32_t side;
    if (dA < 0.0f && dB >= 0.0f)
        side = 0;
    else if (dA >= 0.0f && dB < 0.0f)
        side = 1;
    else
        return 0;
    // A one-way door can be crossed only in the direction of its normal. The other way it is
    // ignored altogether, so it does not push back.
    if (side == 1 && (doorFlags & kDoorOneWay))
        return 0;
    // The fraction of the step at which the plane is met: from -0.3 to 0.1 gives 0.3 / 0.4 = 0.75.
    // The two signs differ, so the sum cannot be zero.
    const float t = std::fabs(dA) / (std::fabs(dA) + std::fabs(dB));
    const QoVec p = {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t,
                     from->z + (to->z - from->z) * t};
    if (!Doors_inQuad(p, corners, normal))
        return 0;
    // Players depend on canEnter and kDoorCharacterPass characters go through regardless. Everyone
    // else may only use same-level doors outside a network, and a both-players door only while two
    // players are in control.
    bool through;
    if (Doors_isPlayer(c))
        through = canEnter == 1;
    else if (c->charFlags & kDoorCharacterPass)
        through = true;
    else
        through = (doorFlags & kDoorSameLevel) && !network &&
                  (!(doorFlags & kDoorBothPlayers) || twoPlayers);
    if (through) {
        if (Doors_isPlayer(c))
            triggered = 1;
        Door_Enter(this, world, c, 1, 0, 0);
        return 1;
    }
    // A character without a player index, or a door leaning far back like a hatch, gets no push.
    // The crossing still counts as handled.
    if (c->playerIndex < 0 || std::fabs(normal.y) >= kDoorsBounceSlope)
        return 1;
    // The push goes back to the side the character came from. With normal (0,0,1) and side 0,
    // moving along +z, vel.z drops by 10; from side 1 it rises by 10.
    const float sign = side == 1 ? -1.0f : 1.0f;
    // A copy, so the target stays fixed even if the warp writes the character's previous position.
    const QoVec back = c->prevPos;
    Char_Warp(c, &back);
    c->vel.x -= kDoorsBounce * normal.x * sign;
    c->vel.z -= kDoorsBounce * normal.z * sign;
    return 1;
}

// ---- The manager ------------------------------------------------------------------

void GizmoDoorManager::Update(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        // Moves this frame's touch into bit 1 and clears bit 0: 1 and 3 become 2, and 2 becomes 0.
        // It must run once a frame before the character checks, or Doors_FindTouched cannot tell a
        // new touch from a held one.
        d->touchBits = (d->touchBits << 1) & 2;
    }
}

void GizmoDoorManager::PostUpdate(WorldInfo*, float) {}

void GizmoDoorManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Doors_DrawNetworkDoor(Doors_of(g));
}

void* GizmoDoorManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    // Two bit arrays, active then visible, with one bit for each door. A level without doors has
    // no record, and storing and restoring both accept null.
    return n > 0 ? GizmoProgress_CreateArrays(2, n) : nullptr;
}

void GizmoDoorManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    Door_ResetProgress(world, record);
    GizmoProgressItem* active = record->Item(0);
    GizmoProgressItem* visible = record->Item(1);
    int32_t i = 0;
    // A door's bit is its place in the list, so the list must have the same order when the record
    // is restored.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (active)
            active->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (visible)
            visible->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoDoorManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    const GizmoProgressItem* active = record ? record->Item(0) : nullptr;
    const GizmoProgressItem* visible = record ? record->Item(1) : nullptr;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Runs even without a record, so the frames are rebuilt on every restore. Flags whose
        // array is missing keep their present value.
        g->Init(world);
        if (active)
            g->flags = uint16_t(active->GetBit(i) ? (g->flags | kGizmoActive)
                                                  : (g->flags & ~kGizmoActive));
        if (visible)
            g->flags = uint16_t(visible->GetBit(i) ? (g->flags | kGizmoVisible)
                                                   : (g->flags & ~kGizmoVisible));
    }
}

int GizmoDoorManager::PlaceGizmo(GizmoBase* gizmo, const QoVec*, int, int, int, float, int, int,
                                 float) {
    return gizmo ? 1 : 0;
}

int GizmoDoorManager::GetSectionVersion() { return kDoorSectionVersion; }

void GizmoDoorManager::SaveHeader(GizSaveContext*, int) {}

void GizmoDoorManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    WorldInfo* w = GetWorld();
    if (!ai || !w)
        return;
    const int32_t current = Doors_currentIndex(w);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        // Only doors that lead back into this level, and so have both ends here, can be given to
        // the AI as a route.
        if (d->entryCount <= 0 || d->GetDestinationLevel() != current)
            continue;
        const VuVec a(d->position);
        const VuVec b(d->entries[0].position);
        VuVec down(QoVec{0.0f, -kDoorsLinkDepth, 0.0f});
        // Both ends need a navigation node within 1000 units below them; otherwise the door is
        // left out rather than linked at one end.
        if (!ai->FindNodeBelow(a, down) || !ai->FindNodeBelow(b, down))
            continue;
        char nameA[kGizmoNameSize + 3], nameB[kGizmoNameSize + 3];
        std::snprintf(nameA, sizeof nameA, "%s_a", d->name);
        std::snprintf(nameB, sizeof nameB, "%s_b", d->name);
        AIConvexLocator* la = ai->AddLocator(a, kDoorsLocatorRadius, 0.0f, 0, nameA, 0);
        AIConvexLocator* lb = ai->AddLocator(b, kDoorsLocatorRadius, 0.0f, 0, nameB, 0);
        if (!la || !lb)
            continue;
        // One link each way, both carrying the door. For a door named "gate" they join "gate_a" at
        // the door and "gate_b" at its first entry.
        ai->AddLocatorLink(la, lb, 0, 0.0f, d);
        ai->AddLocatorLink(lb, la, 0, 0.0f, d);
    }
}

GizmoBase* GizmoDoorManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoDoor;
}

GizmoBase* GizmoDoorManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                        uint16_t, uint16_t yaw, uint16_t, void*) {
    if (!world || !source)
        return nullptr;
    auto* from = Doors_of(source);
    auto* d = static_cast<GizmoDoor*>(AddGizmo(world, position, yaw, 0));
    if (!d)
        return nullptr;
    d->shape = from->shape;
    d->size = from->size;
    d->width = from->width;
    d->height = from->height;
    d->characterMask = from->characterMask;
    d->entryCount = from->entryCount;
    for (int32_t i = 0; i < kDoorEntriesMax; ++i) {
        d->entries[i].id = from->entries[i].id;
        d->entries[i].heading = from->entries[i].heading;
        d->entries[i].position = from->position;
    }
    d->level = from->level;
    d->completedLevel = from->completedLevel;
    d->freePlayLevel = from->freePlayLevel;
    d->useEntryHeading = from->useEntryHeading;
    d->arrivalMode = from->arrivalMode;
    d->doorFlags = from->doorFlags;
    std::memcpy(d->cutsceneName, from->cutsceneName, sizeof d->cutsceneName);
    // Has to come last: AddGizmo made the door before its shape and size were copied, and the
    // frame depends on them.
    d->Init(world);
    return d;
}

void GizmoDoorManager::SetUpForLevel(WorldInfo* w) {
    world = w;
    g_doorsStartWorld = w;
    g_doorsStartDoor = nullptr;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        d->ComputeFrame();
        // The first door flagged as a start wins, unless a later one has the requested name. After
        // that, further flagged doors cannot replace it.
        if (!g_doorsStartDoor && (d->doorFlags & kDoorStart))
            g_doorsStartDoor = d;
        if (Doors_RequestedStartName && std::strcmp(Doors_RequestedStartName, d->name) == 0) {
            g_doorsStartDoor = d;
            Doors_RequestedStartName = nullptr;
        }
    }
}

void GizmoDoorManager::CheckCharacter(GameObject* c) {
    if (!c || nextLevel)
        return;
    // With a menu open or the character's block bit set, doors are still tested, so a player is
    // pushed back instead of slipping through unnoticed.
    const int32_t canEnter = ApiMenu_IsOpen() || (c->doorBlock & 1) ? 0 : 1;
    // Half-way between the character's top and bottom, scaled: offsets 1.8 and 0 at scale 1 give
    // 0.9. Testing the middle of the body keeps feet at floor level from passing under the
    // doorway's lower edge.
    const float lift = 0.5f * (c->topOffset + c->bottomOffset) * c->scale;
    const QoVec from = {c->prevPos.x, c->prevPos.y + lift, c->prevPos.z};
    const QoVec to = {c->pos.x, c->pos.y + lift, c->pos.z};
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        if (d->CheckTouch(c) || d->CheckCrossing(c, canEnter, &from, &to))
            return;
    }
}

GizmoDoor* GizmoDoorManager::FindWithin(const QoVec* point) {
    GizmoDoor* found = nullptr;
    // Runs to the end of the list, so with several doors in reach the last one is returned, not
    // the nearest.
    for (GizmoBase* g = gizmos.Head(); point && g; g = g->Next())
        if (Doors_distSq(g->position, *point) <= kDoorsWithinSq)
            found = Doors_of(g);
    return found;
}

int32_t GizmoDoorManager::NearestEntry(const QoVec* point, float* outDistance) {
    // -3 means no entry was found, and outDistance is then left alone. Otherwise the result is an
    // index within its own door, and the distance is squared.
    int32_t best = -3;
    float bestSq = kDoorsFar;
    for (GizmoBase* g = gizmos.Head(); point && g; g = g->Next()) {
        const GizmoDoor* d = Doors_of(g);
        for (int32_t i = 0; i < d->entryCount; ++i) {
            const float sq = Doors_distSq(d->entries[i].position, *point);
            if (sq < bestSq) {
                bestSq = sq;
                best = i;
            }
        }
    }
    if (outDistance && best != -3)
        *outDistance = bestSq;
    return best;
}

// ---- Kind registration ----------------------------------------------------------

namespace {
void Doors_fill(int32_t kind, GizmoTypeDesc* desc, GizmoManager* (*create)(WorldInfo*)) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Door";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = create;
    desc->callbacks.progressDefaults = Door_ResetProgress;
    desc->callbacks.flags = 0x1C0;
    // Doors_Manager and the manager creation go by this index, so the kind must be described
    // before any door manager is made.
    GizKind_Door = kind;
}
GizmoManager* Doors_create(WorldInfo* world, uint32_t networked) {
    if (GizKind_Door < 0 || GizKind_Door >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoDoorManager(world, uint16_t(GizKind_Door));
    if (m)
        m->networked = networked;
    return m;
}
}  // namespace

void Door_Describe(int32_t kind, GizmoTypeDesc* desc) {
    Doors_fill(kind, desc, Door_CreateManager);
}
void Door_DescribeNetworked(int32_t kind, GizmoTypeDesc* desc) {
    Doors_fill(kind, desc, Door_CreateNetworkedManager);
}
GizmoManager* Door_CreateManager(WorldInfo* world) { return Doors_create(world, 0); }
GizmoManager* Door_CreateNetworkedManager(WorldInfo* world) { return Doors_create(world, 1); }

// Marks every door active and visible. StoreProgress runs it first as well, so bits not matched by
// a door stay 1.
void Door_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    for (int32_t i = 0; record && i < 2; ++i)
        if (GizmoProgressItem* bits = record->Item(i))
            bits->SetAll(1);
}

// ---- Queries ----------------------------------------------------------------------

GizmoDoor* Doors_FindByName(WorldInfo* world, const char* name) {
    GizmoDoorManager* m = Doors_Manager(world);
    for (GizmoBase* g = m && name ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (QoStrICmp(g->name, name) == 0)
            return Doors_of(g);
    return nullptr;
}

GizmoDoor* Doors_FindForLevel(WorldInfo* world, int32_t areaIndex, int32_t levelIndex,
                              const QoVec* point) {
    GizmoDoorManager* m = Doors_Manager(world);
    GizmoDoor* best = nullptr;
    float bestSq = 1000000.0f;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        if ((d->doorFlags & kDoorDisabled) || d->level < 0)
            continue;
        // The level is compared with the door's own level, but the area with its present
        // destination, which changes with progress. -1 turns a test off; with both off nothing is
        // found.
        const bool levelMatch = levelIndex != -1 && d->level == levelIndex;
        const bool areaMatch =
            areaIndex != -1 && Doors_areaOf(d->GetDestinationLevel()) == areaIndex;
        if (!levelMatch && !areaMatch)
            continue;
        // Without a point the first match will do. With one, the nearest match less than 1000
        // units away is returned.
        if (!point)
            return d;
        const float sq = Doors_distSq(d->position, *point);
        if (sq < bestSq) {
            bestSq = sq;
            best = d;
        }
    }
    return best;
}

GizmoDoor* Doors_FindByIndex(WorldInfo* world, int32_t n) {
    GizmoDoorManager* m = Doors_Manager(world);
    for (GizmoBase* g = m && n >= 0 ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (n-- == 0)
            return Doors_of(g);
    return nullptr;
}

int32_t Doors_FindTouched(WorldInfo* world, GizmoDoor** outDoor, int32_t newOnly) {
    GizmoDoorManager* m = Doors_Manager(world);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        // Bit 1 shows that the touch was there last frame too, so newOnly skips doors a player is
        // still standing at.
        if ((d->touchBits & 1) && (!newOnly || !(d->touchBits & 2))) {
            if (outDoor)
                *outDoor = d;
            return 1;
        }
    }
    return 0;
}

GizmoDoor* Doors_FindNearest(WorldInfo* world, const QoVec* point, float* outDistance) {
    GizmoDoorManager* m = Doors_Manager(world);
    GizmoDoor* best = nullptr;
    float bestSq = kDoorsFar;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        // The nearest door of any kind, disabled and inactive ones included. The distance handed
        // back is squared.
        const float sq = Doors_distSq(g->position, *point);
        if (sq < bestSq) {
            bestSq = sq;
            best = Doors_of(g);
        }
    }
    if (outDistance && best)
        *outDistance = bestSq;
    return best;
}

int32_t Door_DestinationLevel(const GizmoDoor* door) {
    return door ? door->GetDestinationLevel() : -1;
}

void Doors_SetUpForLevel(WorldInfo* world) {
    if (GizmoDoorManager* m = Doors_Manager(world))
        m->SetUpForLevel(world);
    else if (world) {
        // Without a door manager the start door is still cleared, so Doors_StartDoor returns null
        // for this world.
        g_doorsStartWorld = world;
        g_doorsStartDoor = nullptr;
    }
}

void Doors_CheckCharacter(GameObject* character) {
    if (GizmoDoorManager* m = Doors_Manager(WorldInfo_Current))
        m->CheckCharacter(character);
}

int32_t Doors_FindExitLevel(GizmoDoorManager* manager, const QoVec* point, float* outDistance,
                            int32_t* outLevel, DoorExitWeight weight) {
    // Set before the first return, so a failed search reports a huge distance and level -1.
    if (outDistance)
        *outDistance = kDoorsFar;
    if (outLevel)
        *outLevel = -1;
    WorldInfo* world = manager ? manager->GetWorld() : nullptr;
    if (!manager || !point)
        return 0;
    struct Candidate {
        GizmoDoor* door;
        float distSq;
        float weight;
        const LevelData* level;
        int32_t destination;
        bool live;
    };
    Candidate list[64];
    int32_t n = 0;
    const int32_t current = Doors_currentIndex(world);
    bool weighted = false;
    // Only the first 64 usable doors are considered.
    for (GizmoBase* g = manager->gizmos.Head(); g && n < 64; g = g->Next()) {
        GizmoDoor* d = Doors_of(g);
        if ((d->doorFlags & kDoorDisabled) || !d->IsActive())
            continue;
        const int32_t dest = d->GetDestinationLevel();
        const LevelData* l = dest >= 0 ? Levels_Get(dest) : nullptr;
        if (dest < 0 || dest == current || !l || (l->area && (l->area->flags & 0x20000000u)))
            continue;
        // An intro level is judged by the level it introduces. The destination reported to the
        // caller stays the intro itself.
        if (LevelData_HasFlag(l, kLevelBitIntro) && l->introLevel >= 0)
            if (const LevelData* linked = Levels_Get(l->introLevel))
                l = linked;
        const float w = weight ? weight(d) : 1.0f;
        weighted = weighted || w != 1.0f;
        // The weight scales the distance, hence its square here. A door 6 units away with weight
        // 0.5 scores 9, as if 3 away, and beats an unweighted one 4 away, which scores 16.
        list[n++] = {d, Doors_distSq(d->position, *point) * w * w, w, l, dest, true};
    }
    // An insertion sort that puts live candidates first and nearer ones ahead; equal ones keep
    // their order.
    const auto byDistance = [&list, n]() {
        for (int32_t i = 1; i < n; ++i)
            for (int32_t j = i; j > 0; --j) {
                const bool swap =
                    (!list[j - 1].live && list[j].live) ||
                    (list[j - 1].live == list[j].live && list[j].distSq < list[j - 1].distSq);
                if (!swap)
                    break;
                const Candidate t = list[j];
                list[j] = list[j - 1];
                list[j - 1] = t;
            }
    };
    // This first sort matters only to the pass over neighbouring doors below, which drops nothing
    // when all weights are equal.
    if (weighted)
        byDistance();
    const auto playable = [](const LevelData* l) {
        return LevelData_HasFlag(l, kDoorsLevelFreePlay) || LevelData_HasFlag(l, kLevelBitStory);
    };
    // One playable destination scoring within 10 units removes every candidate that is not
    // playable, however near.
    for (int32_t i = 0; i < n; ++i)
        if (list[i].live && playable(list[i].level) && list[i].distSq <= 100.0f)
            for (int32_t j = 0; j < n; ++j)
                if (j != i && !playable(list[j].level))
                    list[j].live = false;
    // Of two doors standing within 2 units of each other, the farther-scoring one is dropped if
    // its weight is larger. This uses real positions, not weighted distances.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; list[i].live && j < n; ++j)
            if (list[j].live &&
                Doors_distSq(list[i].door->position, list[j].door->position) <= 4.0f &&
                list[i].weight < list[j].weight)
                list[j].live = false;
    byDistance();
    if (n == 0 || !list[0].live)
        return 0;
    // The weighted squared distance, not the plain one.
    if (outDistance)
        *outDistance = list[0].distSq;
    if (outLevel)
        *outLevel = list[0].destination;
    return 1;
}

// ---- Using a door -----------------------------------------------------------------

namespace {
// Every character slot keeps its saved-flag byte and its health level (4
// for a dead character) for the next start of the level.
void Doors_carryOver() {
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        const GameObject* c = PlayerCharacters[i];
        if (!c)
            continue;
        // Any saved flag other than exactly 1 is stored as 0. Empty slots are skipped and keep
        // what was saved for them before.
        SavedChars[i].flag = c->savedFlag == 1 ? 1 : 0;
        SavedChars[i].healthLevel = c->deadKind != 0 ? 4 : c->healthLevel;
    }
}
}  // namespace

// A null character is allowed and rules out the teleport. A nonzero keepCutscene passes over the
// door's cutscene and, when the level changes, notes it for arrival; a nonzero useOwnLevel skips
// the level select and the progress-based destination.
void Door_Enter(GizmoDoor* door, WorldInfo* world, GameObject* character, int32_t,
                int32_t keepCutscene, int32_t useOwnLevel) {
    if (!door || nextLevel)
        return;
    // 1
    if ((door->doorFlags & kDoorBothPlayers) && !Doors_twoPlayers())
        return;
    const LevelData* current = Doors_currentLevel(world);
    const int32_t currentIndex = current ? current->index : -1;
    if (Doors_adventureBlocked(current, door->level, true))
        return;
    // 2, 3
    if (Doors_levelHas(current, kLevelBitHubNew))
        QoStrNCpy(theDoorSystem.hubDoorName, door->name, kDoorSystemNameSize);
    // Set before the later steps that can still give up, so a network door without a selection
    // counts as used. The refusals above do not.
    door->wasUsed = 1;
    QoPadStopAllRumble();
    // 4, 5
    const bool builder = Doors_levelHas(current, kLevelBitBuiltByBuilder);
    // The builder's handler takes over the whole move, so steps 6 to 12 are skipped; the closing
    // steps still look at any pending level.
    if (builder)
        Builder_HandleDoor(world, character, door);
    if (!builder && door->level != -1) {
        // 6: a same-level teleport; a door without entries does not teleport.
        if (character && door->level == currentIndex && (door->doorFlags & kDoorSameLevel)) {
            if (door->entryCount <= 0)
                return;
            const DoorEntry& e = door->entries[0];
            Char_Warp(character, &e.position);
            character->moveVelocity[0] = character->moveVelocity[1] = 0.0f;
            Char_UpdateCentre(character);
            const uint16_t heading =
                door->useEntryHeading ? uint16_t(e.heading) : uint16_t(Rand16());
            character->heading = heading;
            character->heading2 = heading;
            if (!(character->modeFlags & kModeFlagHeadingLocked))
                character->targetHeading = heading;
            if (door->useEntryHeading) {
                Char_ReleaseFromGizmos(character, 0);
                Char_ResetState(character);
                // Lowers the character only if it is above known ground. Without an entry heading
                // it is left in the air with no vertical speed instead.
                if (character->groundY != kGameObjectNoGround &&
                    character->pos.y > character->groundY)
                    Char_SnapToGround(character, 0, 1);
            } else {
                character->onGround = 0;
                character->vel.y = 0.0f;
            }
            GameCam_BlendFromCurrent(&GameCam_Main, 1.0f, 0.0f, 1);
            // A teleport ends here, so the arrival door, last party and last door recorded earlier
            // stay as they were.
            return;
        }
        // 7: a network door leads where the network map's selection says.
        GizmoDoor* placeDoor = door;
        if (door->network) {
            const DoorNetworkEntry* entry =
                DoorNetworkDisplay_GetEntry(theInteractiveDisplayManager.FindActive(nullptr));
            if (!entry || !entry->level)
                return;
            // Overwrites the door's own level, because the destination steps below read it from
            // the door.
            door->level = int16_t(entry->level->index);
            theDoorSystem.SetArrivalDoorName(entry->doorName);
            // A same-level entry naming no door of the level leaves no place
            // door: the start places stay as they are.
            placeDoor = entry->level->index == currentIndex
                            ? Doors_FindByName(world, entry->doorName)
                            : nullptr;
        } else {
            theDoorSystem.SetArrivalDoorName(door->name);
        }
        // 8
        if (DoorWeb_Present)
            DoorWeb_RecordDoor(door, character);
        LastParty_Record();
        // 9
        if (character && (character->charFlags & kDoorCharacterPass))
            return;
        // Characters with kDoorCharacterPass stop before this point: they can teleport and be
        // recorded, but never cause a level change or open the menu.
        bool opened = false;
        // 10
        if (door->IsBothCompleted() && !useOwnLevel) {
            QoStrNCpy(theDoorSystem.levelSelectDoorName, door->name, kDoorSystemNameSize);
            if (placeDoor)
                placeDoor->SetStartPlaces();
            Doors_OpenLevelSelect(world, door->level, door->freePlayLevel);
            opened = true;
        }
        // 11
        if (!opened) {
            const int32_t destination = useOwnLevel ? door->level : door->GetDestinationLevel();
            // A cutscene is also passed over when a hub door leads to its free-play level.
            const bool cutscene =
                door->cutsceneName[0] && QoStrICmp(door->cutsceneName, "None") != 0 &&
                !(destination == door->freePlayLevel && Doors_levelHas(current, kLevelBitHubNew)) &&
                Cutscene_Exists(world, door->cutsceneName);
            // Starting the cutscene ends this use with no level set. Going on to the destination
            // takes another call with keepCutscene set.
            if (cutscene && !keepCutscene) {
                Cutscene_StartNamed(world, door->cutsceneName);
                return;
            }
            if (destination != currentIndex) {
                if (keepCutscene)
                    theDoorSystem.cutsceneExit = 1;
                Doors_SetPendingLevel(destination);
            } else {
                // Re-entering the current level: the start places and carried-over health are set
                // here, since no pending level is chosen.
                if (placeDoor)
                    placeDoor->SetStartPlaces();
                Game_RequestLevelExit();
                Doors_carryOver();
                theDoorSystem.sameAreaEntry = 1;
                if (DoorWeb_Present)
                    DoorWeb_RecordDoor(door, character);
            }
        }
        // 12
        theDoorSystem.arrivalMode = door->arrivalMode;
        if (door->exitCameraName[0] || door->exitCamera)
            theDoorSystem.RecordExitCamera(door);
    }
    // 13
    Doors_DoorUsed = 1;
    // Also covers a pending level set by the builder's handler.
    if (nextLevel && nextLevel->index != currentIndex) {
        const AreaData* area = current ? current->area : nullptr;
        if (area && (area->flags & kAreaFlagHub) && !LevelData_HasFlag(nextLevel, kLevelBitHub)) {
            // Leaving a hub for a normal level may open a menu instead. The check can then take
            // the pending level away, and the index is reset with it. This path returns without
            // recording the last door.
            Doors_CheckAreaLevelSelect(world, door, &nextLevel);
            if (!nextLevel)
                nextLevelIndex = -1;
            return;
        }
        if (nextLevel->area && area && nextLevel->area == area)
            theDoorSystem.sameAreaEntry = 1;
    }
    theDoorSystem.lastDoor = door;
}

void Doors_ChooseFromMenu(ApiMenuPageState* menu) {
    if (!menu)
        return;
    WorldInfo* world = WorldInfo_Current;
    // Rows count from rowMin, so row 7 with rowMin 5 picks index 2, the third door in the list. A
    // row outside the list finds no door and closes the page.
    GizmoDoor* door = Doors_FindByIndex(world, int32_t(menu->row) - int32_t(menu->rowMin));
    if (!door || menu->back) {
        ApiMenu_PopPage();
        return;
    }
    if (!menu->accept)
        return;
    if ((door->doorFlags & kDoorSameLevel) && Doors_ChoiceKeepCharacter) {
        const int32_t slot = Doors_ChoicePlayer;
        GameObject* c = slot >= 0 && slot < kPlayerSlots ? PlayerCharacters[slot] : nullptr;
        // The teleport needs a character to move; an empty or invalid slot only plays the sound
        // and leaves the menu open.
        if (!c) {
            Sfx_Play(kDoorsCannotSound, nullptr, 0);
            return;
        }
        Door_Enter(door, world, c, 1, 0, 0);
        ApiMenu_Reset();
        Game_Unpause(0, 1);
        return;
    }
    // Without a character the teleport step cannot apply, so a door to the current level restarts
    // it through the normal exit.
    Door_Enter(door, world, nullptr, 1, 0, 0);
}

void GizmoDoorsResetForTests() {
    Doors_ChoiceKeepCharacter = 0;
    Doors_ChoicePlayer = 0;
    Doors_RequestedStartName = nullptr;
    Doors_MasksOn = 1;
    Doors_DefaultMask = ~uint64_t(0);
    Doors_RosterName = nullptr;
    Doors_DoorUsed = 0;
    g_doorsStartWorld = nullptr;
    g_doorsStartDoor = nullptr;
}
