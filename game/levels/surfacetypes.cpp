/*
 * Holds the live surface and layer tables, answers questions about their rows and lets a level
 * replace them. The data passes through three stages: the live tables are copied to boot copies,
 * the level's terrain text edits a private copy of those, and the level start writes the result
 * back over the live tables. So Surfaces_SaveOriginals must run before a level's section can be
 * read or applied. The lookups, the slip and climb tests and the friction scaling read the live
 * tables, and so see the level's edits only after Surfaces_ApplyLevel.
 */
#include "game/levels/surfacetypes.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/ai/TerrainRegistrySeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/Phobia.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelText.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The compiled-in rows: name, friction, flags, debris type, phobia keys.
#define SURFACE_TYPE_ROWS                                                                      \
    {"default", 1.0f, 0x0, -1, 0}, {"kill", 1.0f, 0x41, -1, 0}, {"reflect", 1.0f, 0x2, -1, 0}, \
        {"unused1", 1.0f, 0x0, -1, 0}, {"climb", 1.0f, 0x10000, -1, 0},                        \
        {"magnet", 1.0f, 0x10400, -1, 0}, {"pegs", 1.0f, 0x0, -1, 0},                          \
        {"deflecto", 1.0f, 0x800, -1, 0}, {"alwaysterrain", 1.0f, 0x0, -1, 0},                 \
        {"trampoline", 1.0f, 0x40000, -1, 0}, {"misc2", 1.0f, 0x0, -1, 0},                     \
        {"killreflect", 1.0f, 0x43, -1, 0}, {"spark", 1.0f, 0x10, -1, 0},                      \
        {"hot", 1.0f, 0x60, -1, 0}, {"misc1", 1.0f, 0x0, -1, 0},                               \
        {"phobiakill", 1.0f, 0x80040, -1, 0}, {"slippy", 0.1f, 0x440, -1, 0},                  \
        {"pushslippy", 0.2f, 0x20002, -1, 0}, {"shield", 1.0f, 0x51, -1, 0},                   \
        {"grabber", 1.0f, 0x200, -1, 0}, {"nowallshuffle", 1.0f, 0x800000, -1, 0},             \
        {"grabberreflect", 1.0f, 0x202, -1, 0}, {"unsafe", 1.0f, 0x40, -1, 0},                 \
        {"damage", 1.0f, 0xC0, -1, 0}, {"misc3", 1.0f, 0x0, -1, 0},                            \
        {"detonator", 1.0f, 0x1040, -1, 0}, {"endhover", 1.0f, 0x0, -1, 0},                    \
        {"detonatorslippy", 1.0f, 0x1440, -1, 0}, {"conveyor", 1.0f, 0x100, -1, 0},            \
        {"unsafeconveyor", 1.0f, 0x140, -1, 0}, {"spinforwards", 1.0f, 0x40, -1, 0},           \
        {"spinbackwards", 1.0f, 0x40, -1, 0},

// A row's position is its type index, so the order must match the layer constants in the header:
// "water" is row 1, "mudkill" row 6, "hover" row 7, "swamp" row 9 and "hover2" row 16.
#define LAYER_TYPE_ROWS                                                                            \
    {"default", 1.0f, 0x0, -1, 0}, {"water", 2.0f, 0x8, -1, 0},                                    \
        {"ignoreweapons", 2.0f, 0x0, -1, 0}, {"kill", 1.0f, 0x1, -1, 0},                           \
        {"snow", 1.0f, 0x0, -1, 0}, {"upkill", 1.0f, 0x0, -1, 0}, {"mudkill", 1.0f, 0x1, -1, 0},   \
        {"hover", 1.0f, 0x0, -1, 0}, {"push", 1.0f, 0x20000, -1, 0}, {"swamp", 1.0f, 0x0, -1, 0},  \
        {"misc1", 1.0f, 0x0, -1, 0}, {"misc2", 1.0f, 0x0, -1, 0}, {"phobia4", 1.0f, 0x0, -1, 0x8}, \
        {"phobia1", 1.0f, 0x0, -1, 0x1}, {"phobia2", 1.0f, 0x0, -1, 0x2},                          \
        {"phobia3", 1.0f, 0x0, -1, 0x4}, {"hover2", 1.0f, 0x0, -1, 0},

namespace {

// Constant twins of the live tables, expanded from the same macros so the two cannot drift apart.
// SurfaceTypesResetForTests restores from them.
constexpr SurfaceType kDefaultSurfaces[kSurfaceTypeCount] = {SURFACE_TYPE_ROWS};
constexpr SurfaceType kDefaultLayers[kLayerTypeCount] = {LAYER_TYPE_ROWS};

// Linear search without regard to case. The first match wins, so the second of two rows with one
// name could not be found.
int32_t Surfaces_findRow(const SurfaceType* rows, int32_t count, const char* name) {
    if (!name)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (QoStrICmp(rows[i].name, name) == 0)
            return i;
    return -1;
}

// The words of the flag bits ("push" and "pushslippy" name one bit).
struct SurfaceFlagWord {
    const char* word;
    uint32_t bit;
};
// Searched from the top by Surfaces_FlagForName. The word "pushslippy" gives the push bit 0x20000
// alone; a line that also wants the slippy bit 0x400 has to turn on "slippy" as well.
constexpr SurfaceFlagWord kFlagWords[] = {
    {"kill", kSurfaceFlagKill},
    {"reflect", kSurfaceFlagReflect},
    {"dust", kSurfaceFlagDust},
    {"water", kSurfaceFlagWater},
    {"ripple", kSurfaceFlagRipple},
    {"hot", kSurfaceFlagHot},
    {"unsafe", kSurfaceFlagUnsafe},
    {"damage", kSurfaceFlagDamage},
    {"conveyor", kSurfaceFlagConveyor},
    {"grabber", kSurfaceFlagGrabber},
    {"slippy", kSurfaceFlagSlippy},
    {"deflecto", kSurfaceFlagDeflecto},
    {"detonator", kSurfaceFlagDetonator},
    {"instantpush", kSurfaceFlagInstantPush},
    {"killnonmekors", kSurfaceFlagKillNonMekors},
    {"killnonparty", kSurfaceFlagKillNonParty},
    {"climb", kSurfaceFlagClimb},
    {"push", kSurfaceFlagPush},
    {"pushslippy", kSurfaceFlagPush},
    {"trampoline", kSurfaceFlagTrampoline},
    {"phobiakill", kSurfaceFlagPhobiaKill},
    {"deep", kSurfaceFlagDeep},
    {"nowallshuffle", kSurfaceFlagNoWallShuffle},
    {"shop", kSurfaceFlagShop},
    {"customiser", kSurfaceFlagCustomiser},
    {"missions", kSurfaceFlagMissions},
    {"levels", kSurfaceFlagLevels},
    {"characters", kSurfaceFlagCharacters},
    {"cutscenes", kSurfaceFlagCutscenes},
    {"extras", kSurfaceFlagExtras},
    {"codes", kSurfaceFlagCodes},
};

// 32 rows of 28 bytes make 896, and the 17 layer rows make 476. The copies are made with memcpy,
// so a row must stay plain data without pointers to itself.
constexpr size_t kSurfaceTableBytes = sizeof(SurfaceType) * kSurfaceTypeCount;  // 896
constexpr size_t kLayerTableBytes = sizeof(SurfaceType) * kLayerTypeCount;
// Names and words of the terrain section are read up to this many characters.
constexpr int32_t kTerrainWordChars = 31;
constexpr int32_t kAITerrainKind = 3;
constexpr float kAITerrainCost = 0.0f;
constexpr int32_t kAILayerTypeCount = 16;

// The boot copies in the permanent region; null until Surfaces_SaveOriginals.
constinit const SurfaceType* g_bootSurfaces = nullptr;
// Set as a pair once both copies are filled, and cleared as a pair.
constinit const SurfaceType* g_bootLayers = nullptr;

// One of the two tables as the terrain section sees it.
struct TerrainTable {
    const SurfaceType* boot;
    int32_t rows;
    size_t bytes;
    // A pointer to the WorldInfo member that holds the level's copy, so that one function can
    // serve both tables.
    SurfaceType* WorldInfo::*copy;
};

// The edits of a terrain line.
enum class TerrainEdit { None, TurnOn, TurnOff, PhobiaOn, PhobiaOff, Friction, Debris };

// An unknown word gives None, and the caller then drops that word alone. In "foo kill turn_on hot"
// both "foo" and "kill" are passed over, and the hot flag is still set.
TerrainEdit Surfaces_editFor(const char* word) {
    struct Entry {
        const char* word;
        TerrainEdit edit;
    };
    static constexpr Entry kEdits[] = {
        {"turn_on", TerrainEdit::TurnOn},     {"turn_off", TerrainEdit::TurnOff},
        {"phobia_on", TerrainEdit::PhobiaOn}, {"phobia_off", TerrainEdit::PhobiaOff},
        {"friction", TerrainEdit::Friction},  {"debris", TerrainEdit::Debris},
    };
    for (const Entry& e : kEdits)
        if (QoStrICmp(word, e.word) == 0)
            return e.edit;
    return TerrainEdit::None;
}

// The next word of the line, cut to kTerrainWordChars; null at the line's end.
const char* Surfaces_nextWord(QoFPar* reader, char (&scratch)[kTerrainWordChars + 1]) {
    if (!QoFParGetWord(reader))
        return nullptr;
    // The extra character leaves room for the closing NUL. Callers pass the same buffer again for
    // the next word, so they must be done with one word before they ask for another.
    return QoFParWordText(reader, scratch, kTerrainWordChars + 1);
}

// A whole word that is a finite number.
bool Surfaces_parseNumber(const char* word, float* out) {
    char* end = nullptr;
    const float value = std::strtof(word, &end);
    // Three cases fail: no number at all, text left over as in "0.5x", and infinity or NaN. The
    // output is left unwritten then.
    if (end == word || *end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// The rest of a terrain line: its edits, in order, on the row.
void Surfaces_editRow(QoFPar* reader, SurfaceType* row) {
    char scratch[kTerrainWordChars + 1];
    // Worked example: "surface slippy turn_off slippy friction -0.5" on the compiled-in row takes
    // the flags from 0x440 to 0x40 and the friction from 0.1 to 0.5.
    while (const char* word = Surfaces_nextWord(reader, scratch)) {
        // The word is turned into an edit before the argument is read, because the argument reuses
        // the scratch buffer.
        const TerrainEdit edit = Surfaces_editFor(word);
        if (edit == TerrainEdit::None)
            continue;
        const char* argument = Surfaces_nextWord(reader, scratch);
        if (!argument)
            return;
        switch (edit) {
            case TerrainEdit::TurnOn:
                // An unknown flag word gives 0, which adds no bit here and clears no bit in the
                // turn_off case.
                row->flags |= Surfaces_FlagForName(argument);
                break;
            case TerrainEdit::TurnOff:
                row->flags &= ~Surfaces_FlagForName(argument);
                break;
            case TerrainEdit::PhobiaOn:
                row->phobiaKeys |= Phobia_KeyForName(argument);
                break;
            case TerrainEdit::PhobiaOff:
                // The complement is computed as an int, so the cast brings it back to the width of
                // the field. A key of 0x4 gives the mask 0xFB, which clears that one bit.
                row->phobiaKeys &= uint8_t(~Phobia_KeyForName(argument));
                break;
            case TerrainEdit::Friction: {
                // When the argument fails to parse, the row keeps the friction it had and the rest
                // of the line is still read.
                float friction = 0.0f;
                if (Surfaces_parseNumber(argument, &friction))
                    row->friction = std::fabs(friction);
                else
                    QO_WARNING("terrain: friction \"%s\" of %s is not a number", argument,
                               row->name);
                break;
            }
            case TerrainEdit::Debris: {
                const int32_t type = Particles_FindTypeSafe(argument);
                // The field has 16 bits, so a larger index is stored as -1 rather than wrapped:
                // 40000 would otherwise turn into -25536.
                row->debris = type >= 0 && type <= INT16_MAX ? int16_t(type) : int16_t(-1);
                break;
            }
            case TerrainEdit::None:
                break;
        }
    }
}

// The row of a "surface" or "layer" line in the level's copy of its table,
// the copy made from the boot copy on the table's first line; null (the line
// is skipped) for an unknown name or no room in the arena.
SurfaceType* Surfaces_levelRow(WorldInfo* world, const TerrainTable& table, const char* name) {
    // The name is looked up before any room is reserved, so a line with an unknown name costs the
    // level no arena space.
    const int32_t index = name ? Surfaces_findRow(table.boot, table.rows, name) : -1;
    if (index < 0)
        return nullptr;
    // A reference to the member itself, so the assignment below also records the copy in the world
    // info for later lines and for Surfaces_ApplyLevel.
    SurfaceType*& copy = world->*table.copy;
    if (!copy) {
        // On failure the member stays null, so the next line for this table tries again.
        void* at = QoArenaReserve(&world->arenaCursor, world->arenaEnd, table.bytes, 4);
        if (!at) {
            QO_WARNING("terrain: no room in the level arena for its %s rows", name);
            return nullptr;
        }
        // The whole table is copied, not just the named row, because Surfaces_ApplyLevel copies
        // back all rows. Rows the level does not mention keep their boot values.
        std::memcpy(at, table.boot, table.bytes);
        copy = static_cast<SurfaceType*>(at);
    }
    return &copy[index];
}

// False for a null character and for a type without data, so both are treated as able to slip.
// Index 3 is the fourth flag word.
bool Surfaces_typeNeverSlips(const GameObject* character) {
    const CharTypeData* data = character ? CharType_Data(character->type) : nullptr;
    return data && (data->flagWords[3] & kCharTypeNoSlide);
}

}  // namespace

// The live tables. They are overwritten in place, so the address of a row stays good from one
// level to the next.
constinit SurfaceType SurfaceTypeTable[kSurfaceTypeCount] = {SURFACE_TYPE_ROWS};
constinit SurfaceType LayerTypeTable[kLayerTypeCount] = {LAYER_TYPE_ROWS};

// With the compiled-in rows, "slippy" (row 16, flags 0x440) answers 1, while "pushslippy" (row 17,
// flags 0x20002) answers 0 because it lacks bit 0x400.
int32_t Surfaces_IsSlippyFor(int32_t surface, const GameObject* character) {
    if (Surfaces_typeNeverSlips(character))
        return 0;
    if (surface < 0 || surface >= kSurfaceTypeCount ||
        !(SurfaceTypeTable[surface].flags & kSurfaceFlagSlippy))
        return 0;
    // The hook is asked with the character, or null when none is given.
    if (surface == kSurfaceMagnet && CharHook_MagnetVeto && CharHook_MagnetVeto(character))
        return 0;
    return 1;
}

// Searches the live table, whereas the terrain section looks its names up in the boot copies.
int32_t Surfaces_FindSurface(const char* name) {
    return Surfaces_findRow(SurfaceTypeTable, kSurfaceTypeCount, name);
}

int32_t Surfaces_FindLayer(const char* name) {
    return Surfaces_findRow(LayerTypeTable, kLayerTypeCount, name);
}

uint32_t Surfaces_FlagForName(const char* word) {
    if (!word)
        return 0;
    for (const SurfaceFlagWord& f : kFlagWords)
        if (QoStrICmp(word, f.word) == 0)
            return f.bit;
    return 0;
}

// Copies the tables as they stand, so it has to run before the first Surfaces_ApplyLevel with
// level copies; otherwise one level's edits would become the boot state of the next.
void Surfaces_SaveOriginals(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return;
    // Kept so that the room taken for the surfaces is given back when the layers do not fit.
    // Either both copies exist or the cursor has not moved.
    const uintptr_t start = *cursor;
    void* surfaces = QoArenaReserve(cursor, *end, kSurfaceTableBytes, 4);
    void* layers = surfaces ? QoArenaReserve(cursor, *end, kLayerTableBytes, 4) : nullptr;
    if (!layers) {
        *cursor = start;
        QO_WARNING("terrain: no room for the boot copies of the surface tables");
        return;
    }
    std::memcpy(surfaces, SurfaceTypeTable, kSurfaceTableBytes);
    std::memcpy(layers, LayerTypeTable, kLayerTableBytes);
    // Published last, after both copies are filled, since the other functions take a non-null
    // pointer to mean that the rows can be read.
    g_bootSurfaces = static_cast<const SurfaceType*>(surfaces);
    g_bootLayers = static_cast<const SurfaceType*>(layers);
}

constinit uint32_t Surfaces_DustMask = 0;
constinit uint32_t Surfaces_OtherMask = 0;

// The masks describe the surface table as it stands at this call. No compiled-in row has the dust
// bit, so from those rows Surfaces_DustMask is 0 and Surfaces_OtherMask is 0xFFFFFFFF.
void Surfaces_Register() {
    AITerrain_Clear();
    AITerrain_SetLayerTypeCount(kAILayerTypeCount);
    Surfaces_DustMask = Surfaces_OtherMask = 0;
    for (int32_t i = 0; i < kSurfaceTypeCount; ++i) {
        // Both branches are variables, so the reference binds to the chosen mask itself. Each row
        // lands in exactly one of the two.
        uint32_t& mask =
            SurfaceTypeTable[i].flags & kSurfaceFlagDust ? Surfaces_DustMask : Surfaces_OtherMask;
        // The 32 rows just fill the 32 bits; a larger table would need wider masks.
        mask |= 1u << i;
    }
    for (int32_t i = 0; i < kSurfaceTypeCount; ++i)
        AITerrain_Register(i, &SurfaceTypeTable[i], kAITerrainKind, kAITerrainCost);
}

void Surfaces_ReadTerrainSection(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    // Cleared before the early returns below, so a level without a terrain section cannot pick up
    // copies left from an earlier load.
    world->surfaceCopy = world->layerCopy = nullptr;
    if (!g_bootSurfaces || !g_bootLayers)
        return;
    QoFPar* reader = LevelText_OpenSection("terrain", levelText, world->levelTextLength);
    if (!reader)
        return;
    const TerrainTable surfaces = {g_bootSurfaces, kSurfaceTypeCount, kSurfaceTableBytes,
                                   &WorldInfo::surfaceCopy};
    const TerrainTable layers = {g_bootLayers, kLayerTypeCount, kLayerTableBytes,
                                 &WorldInfo::layerCopy};
    char scratch[kTerrainWordChars + 1];
    while (QoFParGetLine(reader)) {
        const char* word = Surfaces_nextWord(reader, scratch);
        const TerrainTable* table = !word                             ? nullptr
                                    : QoStrICmp(word, "surface") == 0 ? &surfaces
                                    : QoStrICmp(word, "layer") == 0   ? &layers
                                                                      : nullptr;
        // Blank lines and lines that start with another word end up here.
        if (!table)
            continue;
        // The table was chosen above, before this call reuses the scratch buffer for the row's
        // name. A null row skips the rest of the line.
        if (SurfaceType* row = Surfaces_levelRow(world, *table, Surfaces_nextWord(reader, scratch)))
            Surfaces_editRow(reader, row);
    }
    // The loop has no early return, so an opened reader always reaches this close.
    QoFParClose(reader);
}

// Each table is chosen on its own, so a level that edited surfaces alone gets the boot layers. A
// null world restores both boot tables.
void Surfaces_ApplyLevel(const WorldInfo* world) {
    if (!g_bootSurfaces || !g_bootLayers)
        return;
    const SurfaceType* surfaces = world && world->surfaceCopy ? world->surfaceCopy : g_bootSurfaces;
    const SurfaceType* layers = world && world->layerCopy ? world->layerCopy : g_bootLayers;
    // All rows are replaced, which also removes whatever the previous level had changed.
    std::memcpy(SurfaceTypeTable, surfaces, kSurfaceTableBytes);
    std::memcpy(LayerTypeTable, layers, kLayerTableBytes);
}

void Surfaces_ScaleByFriction(const GameObject* character, QoVec* velocity) {
    if (!character || !velocity || !character->onGround ||
        character->surfaceType >= kSurfaceTypeCount || (character->moveFlags5 & kCharMoveInMud) ||
        Surfaces_typeNeverSlips(character))
        return;
    // On the compiled-in "slippy" row an x of 2 and a z of 4 become 0.2 and 0.4.
    float friction = SurfaceTypeTable[character->surfaceType].friction;
    // The cheat replaces the row's friction rather than multiplying it, so an already slippery
    // floor gets the same 0.05 as a normal one.
    if (!Area_IsVehicle && Cheats_FlagMask(kCheatSlipperyFloors, 0) &&
        !(character->moveFlags5 & kCharMoveKeepsFriction))
        friction = kSurfaceCheatFriction;
    if (friction == 1.0f)
        return;
    velocity->x *= friction;
    velocity->z *= friction;
}

// The range is tested first, so an index outside the table is never used to read a row.
bool Surface_IsClimbable(int32_t surface) {
    return surface >= 0 && surface < kSurfaceTypeCount &&
           (SurfaceTypeTable[surface].flags & kSurfaceFlagClimb) != 0;
}

void SurfaceTypesResetForTests() {
    for (int32_t i = 0; i < kSurfaceTypeCount; ++i)
        SurfaceTypeTable[i] = kDefaultSurfaces[i];
    for (int32_t i = 0; i < kLayerTypeCount; ++i)
        LayerTypeTable[i] = kDefaultLayers[i];
    // With these null, Surfaces_ApplyLevel does nothing and the terrain section makes no copies
    // until Surfaces_SaveOriginals runs again.
    g_bootSurfaces = g_bootLayers = nullptr;
    Surfaces_DustMask = Surfaces_OtherMask = 0;
}

#undef LAYER_TYPE_ROWS
#undef SURFACE_TYPE_ROWS
