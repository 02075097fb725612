// The VFX library: every visual-effect script of the game, read once at boot
// from the VFX data file ("stuff\vfx\vfx.cfg") together with the VFX scene of
// effect models ("stuff\vfx\vfx.gsc").
//
// A definition is a named list of at most 32 timed commands, each fired at
// its start time and offset by its matrix from the effect's origin: particle
// effects, part spawners, sounds, nested effects, scene specials, game
// parameters and game callbacks. Definitions are found by name without
// regard to case; a name that does not resolve when read is kept in the
// library's name pool and looked up again after each level load.
//
// The data file is read through the keyword-file reader:
//   Begin <name> ... End            a definition (150 at most, names unique)
//   Particle <name> <n> <priority> <duration>
//   PART <name> <n> <duration> [<style index>]
//   SFX <name> <volume>      VFX <name> <n>
//   Special <name> <duration> <fade in> <fade out> <opacity> [20 floats, 3 ints]
//   Param <name> <value>     Callback <name> <value>
//   Flags <n>  (the next command only)   Wait <s>   WaitUntil <s>
//   Move <x y z>   MoveTo <x y z>   Matrix <16 floats>
//   BEAM_BEGIN <name> ... BEAM_END  beam definitions (BeamDefs.h)
// Full tables, a full name pool and a duplicate name drop lines; a missing
// file leaves an empty library.
#pragma once

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/PartSpawners.h"

#include <cstdint>

struct QoScene;

constexpr int32_t kVfxDefMax = 150;
constexpr int32_t kVfxCommandMax = 32;
constexpr int32_t kVfxSpecialMax = 350;
constexpr int32_t kVfxNamePoolBytes = 10240;
constexpr int32_t kVfxDefNameSize = 32;

// Command kinds, by their keyword.
enum : int32_t {
    kVfxCmdParticle = 0,  // "Particle"
    kVfxCmdPart = 1,      // "PART"
    kVfxCmdSfx = 2,       // "SFX"
    kVfxCmdVfx = 3,       // "VFX"
    kVfxCmdSpecial = 4,   // "Special"
    kVfxCmdParam = 5,     // "Param"
    kVfxCmdCallback = 6,  // "Callback"
};

// Command flags.
enum : uint16_t {
    kVfxCmdPreviewSkip = 0x0001,
    kVfxCmdBillboard = 0x0004,       // the special faces the camera
    kVfxCmdNoFade = 0x0020,          // the special draws plainly (set by the reader)
    kVfxCmdBillboardY = 0x0040,      // the special faces the camera about the vertical only
    kVfxCmdStoredTint = 0x0080,      // the part spawner takes the stored tint
    kVfxCmdEmitterMatrixA = 0x0100,  // the emitter takes the matrix as its placement
};

struct VfxSpecialParams {
    float scaleFrom, scaleTo;
    float rotXFrom, rotXTo, rotYFrom, rotYTo, rotZFrom, rotZTo;  // degrees
    float offXFrom, offXTo, offYFrom, offYTo, offZFrom, offZTo;
    float scaleXFrom, scaleXTo, scaleYFrom, scaleYTo, scaleZFrom, scaleZTo;
    int32_t easing;           // 0 linear, 1 ease-in, 2 ease-out
    int32_t pass;             // the draw pass, 0 to 4
    int32_t defaultLighting;  // 1: the default light rig
};

// A callback command's function: called with the command's world matrix.
using VfxCallbackFn = void (*)(const QoMtx* world);

struct VfxCommand {
    QoMtx matrix;  // offset from the effect's origin
    int32_t kind = kVfxCmdParam;
    uint16_t flags = 0;
    // By kind: particle type, part definition, sample, definition, special
    // handle index, parameter id, or callback (a pointer-sized value); -1 or
    // 0 when not resolved.
    intptr_t target = -1;
    float value = 0.0f;  // duration, volume or value
    // Priority (Particle), style index (PART, -1 none) or opacity (Special).
    union {
        int32_t extra = 0;
        float opacity;
    };
    float fadeIn = 0.0f, fadeOut = 0.0f;
    float start = 0.0f;
    const char* pendingName = nullptr;  // in the name pool
    float tint[3] = {};
    VfxSpecialParams* params = nullptr;
};

struct VfxDef {
    VfxCommand* commands = nullptr;
    char name[kVfxDefNameSize] = {};
    int8_t commandCount = 0;
    float length = 0.0f;  // where the last command ends
    uint32_t flags = 0;
};

// A count function and a get function of the game's parameter and callback
// names: count() entries, get(index) fills the name and id.
using VfxLookupCountFn = int32_t (*)();
using VfxLookupGetFn = void (*)(int32_t index, const char** name, intptr_t* id);
enum : int32_t {
    kVfxLookupParamCount = 0,
    kVfxLookupParamGet = 1,
    kVfxLookupCallbackCount = 2,
    kVfxLookupCallbackGet = 3,
};

// One entry of the game's table of part styles: a name and the callback
// block a PART command's spawner gets.
struct VfxPartStyle {
    const char* name;
    PartSpawnerCallbacks block;
};

struct VfxLibrary {
    char fileName[128];
    VfxDef* defs;
    int16_t defCount;
    QoHSpecial specials[kVfxSpecialMax];
    int16_t specialCount;
    VfxSpecialParams* params;
    int16_t paramCount;
    QoScene* scene;
    uintptr_t sceneStart, sceneSize;
    char* namePool;
    char* nameCursor;
    uint8_t flags;  // bit 0: kept editable (scratch sizes, no compaction)
    uint8_t keepAliveFrames;
    VfxLookupCountFn paramCountFn, callbackCountFn;
    VfxLookupGetFn paramGetFn, callbackGetFn;
    const VfxPartStyle* partStyles;
    int32_t partStyleCount;
};

// The loaded library, null when none.
extern VfxLibrary* g_vfxLibrary;

// ---- Life
// Loads the scene and the data file named by the framework's defaults once;
// 0 when a library is loaded already, else the load count.
int32_t Vfx_LoadData();
// A zeroed library with its name pool; registers the four animation hooks.
void Vfx_InitData(int32_t keepEditable);
// Loads the VFX scene into the framework pool's free region.
void Vfx_LoadScene(const char* fileName);
// Reads the data file; the load count.
int32_t Vfx_ReadDataFile(const char* fileName, int32_t keepEditable);
// Drops a load; the last frees the scene, the arrays, the pool and the
// library.
void Vfx_FreeData();
// Writes the library in the data file's format (null: its own file name),
// moving an older file to "<name>.bak" first. 1, or 0 without a library or
// when the file does not open.
int32_t Vfx_SaveDataFile(const char* fileName);

// ---- Look-ups (-1, 0 or null without a library or out of range)
int32_t Vfx_FindByName(const char* name);
int32_t Vfx_GetDefCount();
VfxDef* Vfx_GetDef(int32_t index);
const char* Vfx_GetDefName(int32_t index);
float Vfx_GetDefLength(int32_t index);
float Vfx_CommandDuration(const VfxCommand* command);
const char* Vfx_GetCommandTargetName(const VfxCommand* command);
// Looks every pending name up again (particle types, part definitions,
// samples and definitions).
void Vfx_ResolveNames();
void Vfx_ResolveCommandName(VfxCommand* command);
// Slots 0 to 3 as above; others are ignored. The function pointers are
// taken as the slot's kind.
void Vfx_SetLookup(int32_t slot, void* function);
const char* Vfx_FindParamName(intptr_t id);
const char* Vfx_FindCallbackName(intptr_t id);
void Vfx_SetKeepAliveFrames(int32_t frames);
// The game's table of part styles and its length; a PART command's style
// index outside [0, count) is taken as none.
void Vfx_SetPartStyles(const VfxPartStyle* table, int32_t count);
// The style block of an index, null outside the table.
const PartSpawnerCallbacks* Vfx_GetPartStyle(int32_t index);
void Vfx_MarkDefSoundsUsed(int32_t index);
// For tools: the last definition moves into the slot.
void Vfx_DeleteDef(int32_t index);
// The special handle a Special command refers to, null when none.
const QoHSpecial* Vfx_CommandSpecial(const VfxCommand* command);

// Reads the text as the data file (a library made first when none).
int32_t Vfx_ReadDataTextForTests(const char* text, int32_t keepEditable);
// Frees everything and zeroes the load count.
void VfxLibraryResetForTests();

// The staging of the VFX text files: lines gather in a 10,240-byte buffer
// written out whenever it holds more than 9,216 bytes, and at the end.
class VfxTextStage {
public:
    // Opens the file for writing; Ok() false when it did not open.
    explicit VfxTextStage(const char* fileName);
    // Writes what is left and closes the file.
    ~VfxTextStage();
    VfxTextStage(const VfxTextStage&) = delete;
    VfxTextStage& operator=(const VfxTextStage&) = delete;
    bool Ok() const { return handle != 0; }
    // A formatted piece of a line (cut at 1,024 bytes).
    void Put(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void Flush();
    int32_t handle = 0;
    int32_t used = 0;
    char text[kVfxNamePoolBytes];
};
