// The mixer gizmo kind ("Mixer", shown as "Potion"): a cauldron that brews
// one potion of the potion table. Characters drop the potion's ingredient
// items in; once every ingredient is in the mixer is "Mixed", boils and
// sparks, and any character may drink from it and receive the potion's
// effect. An item the potion does not need stirs the cauldron up for a
// moment. The character side (walking onto the ring around the cauldron,
// depositing and drinking) is Char_UpdateMixer and MixerState_Control.
//
// States: 0 idle, 2 stirred up, 3 mixed (1 is what output "Filled" reports;
// nothing enters it). Progress: four arrays (active, visible, complete bits;
// burst counts). Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmokinds/MixerRecords.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GameObject;
class GizItem;
class GizmoBuildIt;
struct GameMessage;
struct QoCamera;
class ZuboSpecial;
struct GizmoTypeDesc;
struct PadInput;
struct WorldInfo;

// GizmoMixer::mixFlags.
enum : uint8_t {
    kMixerComplete = 0x01,     // every ingredient is in
    kMixerInUse = 0x04,        // a character uses it this frame
    kMixerZoneBound = 0x08,    // the drink's effect is tied to the mixer's area (file)
    kMixerEndsOutside = 0x10,  // leaving the area ends it (file)
    kMixerRenews = 0x20,       // inside the area its time is refilled (file)
    kMixerPlayerNear = 0x40,   // a player character is near
};

enum : int32_t {
    kMixerIdle = 0,
    kMixerFilled = 1,
    kMixerStirred = 2,
    kMixerMixed = 3,
};

constexpr int32_t kMixerSectionVersion = 6;
// The ring where characters stand to use a cauldron, and its square.
constexpr float kMixerRingRadius = 0.2518f;
constexpr float kMixerRingRadiusSq = 0.06340324f;
constexpr float kMixerNone = 1e9f;
// The interaction kind of a mixer offered to a character.
constexpr int32_t kMixerInteractKind = 41;
// The character animations and game sounds of depositing and drinking.
constexpr int32_t kMixerDepositAnim = 489;
constexpr int32_t kMixerDrinkAnim = 490;
constexpr int32_t kMixerPlopSound = 185;
constexpr int32_t kMixerLoopSound = 186;
// The item capability of an ingredient (an item type's first word).
constexpr uint32_t kMixerIngredientCap = 0x40000;
constexpr float kMixerDrinkTime = 3.5f;
// The phase of the item state in which a character drops an item in.
constexpr uint8_t kMixerDropPhase = 9;

struct MixerSlot {
    uint16_t typeIndex = 0xFFFF;  // item type of the ingredient; 0xFFFF none
    uint8_t deposited = 0;
};

class GizmoMixer : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMixer, g_frameworkPool)

    int GetOutputCount() override;  // 3
    // "Filled" (never), "Mixed", "Active"; other indices never.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    // The state at creation: no potion, everything cleared.
    void Reset();
    // The slots from the potion's ingredients (deposited 0).
    void FillSlots(WorldInfo* world);
    // The potion's required count of slot i (0 outside the potion).
    int32_t Required(int32_t i) const;
    // The sum of (required - deposited) over the potion's ingredients.
    int32_t Missing() const;

    bool Shown() const { return (flags & kGizmoVisible) != 0; }
    bool Active() const { return (flags & kGizmoActive) != 0; }

    QoMtx placement = {};
    QoVec usePoint = {};
    uint16_t groundTiltX = 0, groundTiltZ = 0;
    MixerSlot slots[kMixRecipeIngredients] = {};
    // The two models (run-time specials of the level's list, which owns
    // them; null where the level has no such special), their shown flags
    // and the world matrix the shown one wobbles with.
    ZuboSpecial* cauldron = nullptr;
    ZuboSpecial* boil = nullptr;
    uint8_t cauldronShown = 0;
    uint8_t boilShown = 0;
    QoMtx modelMatrix = {};
    float modelScale = 1.0f;
    float burstTimer = 0.0f;
    float depositPulse = 0.0f;
    int32_t lastDeposited = 0;
    int32_t body = -1;
    int8_t mode = 0;  // 1: the free-play potion station
    // The drink as the effects see it: the potion, the effect duration
    // (0: the potion's own), the area radius and point, the options.
    Mixture mix = {};
    uint8_t burstCount = 0;
    int32_t state = kMixerIdle;
    uint8_t mixFlags = 0;
    float stirA = 0.0f, stirB = 0.0f;
    float stirTimer = 0.0f;
    float panelFade = 0.0f;

    MixRecipe* Potion() const { return mix.recipe; }
};

class GizmoMixerManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMixerManager, g_frameworkPool)
    GizmoMixerManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    // The "x" ring markers of the incomplete mixers.
    void Draw(WorldInfo* world, float dt) override;
    // The ingredient panels: one message a frame for each mixer whose panel
    // shows, drawn by MixerPanel_Draw. Nothing without a render target.
    void DrawOverlay(void* target, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;  // 6
    // The shared specials looked up by name (a missing one stays null).
    void ResetForLoad(WorldInfo* world) override;
    // Every mixer's two models made in the level's special list.
    void PostLoad(WorldInfo* world) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    // Every mixer's static body of the game's mixer body kind (none for -1).
    void CreateBodies(WorldInfo* world);
    // The piece an auto-built pile is placing, drawn on its way out of the
    // mixer nearest the pile with a bolt from the mixer to it. Nothing
    // unless the pile is being built in state 0 and has pieces.
    void DrawBuildItPiece(GizmoBuildIt* build, int32_t flag);

    // "Cauldron", "CauldronBoil", "PotionCup" and the dark pair's cauldron
    // and boiling cauldron (a potion whose name holds "dark" boils in it).
    ZuboSpecial* shared[5] = {};
    // Set on every restore, always to 1.
    int32_t depositAllowed = 1;
    int32_t drinkAllowed = 1;
    int32_t ringPlacement = 1;
};

void GizmoMixer_Describe(int32_t kind, GizmoTypeDesc* desc);
// The draw callback of a mixer's panel message (the message's match object
// is the mixer): every item still missing as an icon of its type's model,
// one above the other from the message's screen point, turning once every
// 2.5 s of the game clock and faded by the panel's fade.
void MixerPanel_Draw(const QoCamera* camera, GameMessage* message, const QoVec* point, float size);
GizmoManager* GizmoMixer_CreateManager(WorldInfo* world);
// Items 0 and 1 all set, items 2 and 3 cleared.
void GizmoMixer_ResetProgress(WorldInfo* world, void* progress);
// The mixer a gizmo is; null for anything else.
GizmoMixer* GizmoMixer_From(void* gizmo);
// The world's mixer manager; null without one.
GizmoMixerManager* GizmoMixer_GetManager(WorldInfo* world);

// 1 when the first slot of the item's type is still short of its count; 0
// for no slot of that type, no item, no mixer or no potion.
int32_t GizmoMixer_NeedsItem(GizmoMixer* mixer, GizItem* item);
// A needed item goes in; the last one completes the mixer ("PotionDone").
void GizmoMixer_Deposit(GizmoMixer* mixer, GizItem* item);
// An unneeded item goes in: an idle mixer is stirred up.
void GizmoMixer_Splash(GizmoMixer* mixer, GizItem* item);
// Among the manager's mixers (with a character only visible, active ones)
// the one of the smallest measure: the squared distance to the point, or
// with a character and the ring on, |squared distance - 0.2518^2|. The
// measure (1e9 for none) into *distance when given.
GizmoMixer* GizmoMixers_FindNearest(GizmoMixerManager* manager, const QoVec* point,
                                    const GameObject* character, float* distance);
// Where things come out of and go into the mixer: its position raised by
// 1, written to out and returned; null for a null mixer or out.
QoVec* GizmoMixer_GetSourcePoint(const GizmoMixer* mixer, QoVec* out);
// The world's mixers' bodies (the level set-up, after the gizmos load).
void GizmoMixers_CreateBodies(WorldInfo* world);
// The game's mixer body kind (-1 none; the game sets 4 at start-up).
extern int32_t GizmoMixer_BodyKind;
// The shared angle of the ring markers.
extern uint16_t GizmoMixer_MarkerAngle;

// ---- The character side ----
// Per frame for every character: drinking, depositing, and for a free
// character the offer of the nearest mixer and the start of a deposit or a
// drink on a special press.
void Char_UpdateMixer(GizmoMixerManager* manager, GameObject* character);
// The control of "MixerDeposit", "MixerMix" and "MixerDrink": draws the
// character onto the ring at its nearest point; 1.
int32_t MixerState_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);
// The end of a drop into a mixer (the item state's phase 9): the item goes
// in, needed or splashed. The item code calls it once the drop is due.
void GizmoMixer_EndDrop(GameObject* character, GizmoMixer* mixer, GizItem* item);

void GizmoMixerResetForTests();
