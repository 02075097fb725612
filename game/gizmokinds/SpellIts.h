// The spell-it gizmo kind ("GizSpellIt"): a word whose letters (the animated
// objects of an animation set) lie about the level as loose physics objects
// until a player character casts it. While the caster holds the cast (the
// character state "SpellIt") the letters rise into a swirl and fly one
// after another to their places in the word; placed, the word settles, the
// gizmo reports "Finished" and the letters rest in their end poses.
// Blow-up gizmos may hold the letters back until they are destroyed (their
// links to the word, game/levels/WordPieces.h).
//
// States: 0 idle (letters hop about), 1 casting, 2 completing (0.6 s), 3
// complete. Progress: two byte items per gizmo (complete, active, visible
// and saved bits; the placed count).
//
// Gizmo, manager and letters come from the framework pool. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/WordPieces.h"

#include <cstdint>

class GameAnimObj;
class GameAnimSet;
struct CharStateRecord;
struct GameObject;
struct GizmoTypeDesc;
struct HintRecord;
struct PadInput;
struct QoHSpecial;

enum : int32_t {
    kSpellItIdle = 0,
    kSpellItCasting = 1,
    kSpellItCompleting = 2,
    kSpellItComplete = 3,
};

// GizmoSpellIt::options.
enum : uint16_t {
    kSpellItHideWhenComplete = 0x1,
    kSpellItSwirlAtEnd = 0x2,      // the swirl centre becomes the end point at Init
    kSpellItOwnStartPoses = 0x8,   // else the letters' centre is moved to the start point
    kSpellItOwnEndPoses = 0x10,    // else the letters' centre is moved to the end point
    kSpellItHovering = 0x20,       // the word hovers about the float point, drops on completion
    kSpellItClearSaved = 0x200,    // switched on, the saved flag is cleared
    kSpellItLooseAtHome = 0x1000,  // loose letters start at their home poses
};

constexpr int32_t kSpellItSectionVersion = 3;
constexpr int32_t kSpellItInteractionKind = 32;
constexpr int32_t kSpellItEffectSlots = 7;
// The hints of the kind (variant 1's hint list).
constexpr int32_t kSpellItHintPos = 9;
constexpr int32_t kSpellItHintNeg = 10;
// The game's named special of the marker model (game/levels/LevelObjectNames.h).
extern const char* const kSpellItMarkerName;

// One letter of a word: its poses and motion. Letter i belongs to entry i of
// the gizmo's letter record.
struct GizmoSpellItLetter {
    QoMtx home;     // where it is or waits
    QoMtx target;   // its place in the word
    QoMtx start;    // its animation at its start time
    QoMtx end;      // at its end time
    QoMtx rest;     // its settled pose
    QoMtx current;  // the pose shown this frame
    QoVec4 restVelocity;
    QoVec4 velocity;
    GameAnimObj* node;
    ZuboSpecial* special;
};

class GizmoSpellIt : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpellIt, g_frameworkPool)
    GizmoSpellIt() = default;
    // Frees the letters and the animation set, ties every loose letter again
    // and unlinks every blow-up link of the record.
    ~GizmoSpellIt() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void Init(WorldInfo* world) override;
    // Versions 2 and 3; version 2 sets the manager's migrate flag.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 3.
    int SaveData(GizSaveContext* context) override;
    void* GetSpellItRecord() override;
    void SetHiddenByCutscene(int on) override;

    virtual void SetDefaults(WorldInfo* world);

    // The letters from the animation set (at the end of every load).
    void BuildLetters();
    void FreeLetters();
    // Every letter at its target (below the placed count) or its home, at
    // rest.
    void SettleLetters();
    // One frame while visible and active with letters: the state, the
    // letters' motion, the sounds and the effects.
    void Update(float dt);
    void UpdateState();
    GameObject* FindCaster() const;
    // placed count >= int(letters x 0.4 + 0.5).
    bool CastIsSelfSustaining() const;

    // The letters' motion, sounds and effects of the state.
    void MoveLetters(float dt);
    void PlaySounds(float dt);
    void EmitEffects(float dt);
    // A cast broke off: placed letters are flung out, all fall back.
    void DropLetters();
    void HopLetters(float dt);
    void SwirlAndFly(float dt);
    void FlyLettersDirect(float dt);
    void UpdateFloatFrame();
    void BobWord();
    void DropWord();
    float LeadTime() const;
    float GatherTime() const;
    float LetterDuration() const;
    float LetterDelay(int32_t i) const;
    float HopChance() const;
    QoVec SwirlMidPoint() const;
    // The letter's place in the word (through the float frame when hovering).
    QoVec TargetPosition(int32_t i) const;
    // The gizmo's effect id of a slot, taken from the game's table on first
    // use; -1 none.
    int32_t EffectId(int32_t slot);

    // The character side.
    void LookAtNextLetter(GameObject* character);
    // The camera's point while the gizmo has a caster: null (nothing
    // written) without one.
    const GizmoSpellIt* GetCameraPoint(QoVec* outPoint, float* outFactor) const;
    // The character's current gizmo's next letter's place: the letter count,
    // 0 (out untouched) without letters.
    static int32_t GetNextLetterTarget(const GameObject* character, int32_t unused, QoVec* out);
    int32_t LetterCount() const { return letterCount; }
    bool IsOn() const { return (flags & kGizmoVisible) && (flags & kGizmoActive); }

    SpellItWord record;
    GizmoSpellItLetter* letters = nullptr;
    int32_t letterCount = 0;
    int32_t letterCapacity = 0;
    GameAnimSet* animSet = nullptr;
    int32_t effectIds[kSpellItEffectSlots] = {-1, -1, -1, -1, -1, -1, -1};
    int16_t storedWord = 0;
    int32_t state = kSpellItIdle;
    QoVec4 castPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 startPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 endPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 swirlCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 floatPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    QoMtx floatFrame = {};
    float time = 0.0f;
    float completionTime = 0.6f;
    float hopBias = 1.0f;
    float markerFade = 0.0f;
    float swirlTopHeight = 1.3f;
    float swirlBottomHeight = 0.7f;
    float swirlTopRadius = 0.5f;
    float swirlBottomRadius = 0.01f;
    float reachRadius = 0.7f;
    float storedFloatA = 1.0f;
    float spellDuration = 10.0f;
    float leadFraction = 0.4f;
    float gatherFraction = 0.8f;
    float storedFloatB = 0.0f;
    float cameraFactor = 1.0f;
    int16_t coinAmount = 1000;
    uint16_t coinAngleX = 0;
    uint16_t coinAngleY = 0;
    QoVec coinOffset = {};
    float coinThrow = 1.75f;
    uint8_t placedCount = 0;
    uint8_t storedByte = 100;
    uint16_t options = 0xF8;
    uint8_t saved = 0;
    uint16_t releasedCount = 0;
    uint8_t timed = 1;
    float overlap = 0.0f;
    uint8_t dropRequest = 0;
    uint8_t landed = 0;
    QoVec4 lettersStartCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 lettersEndCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t soundPhase = -1;
    int32_t tickCount = 0;
    float soundTimer = 0.0f;
};

class GizmoSpellItManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpellItManager, g_frameworkPool)
    GizmoSpellItManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void PostUpdate(WorldInfo* world, float dt) override;
    // The marker over every active word not complete (fading out once
    // complete).
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // The marker special; a migrated file's gizmos move to their cast points.
    void PostLoad(WorldInfo* world) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    int32_t Contains(const GizmoBase* gizmo) const;
    // The nearest word the character reaches: mode 2 every word; else
    // visible and active words with animated objects, and mode 1 also skips
    // complete words and those another character casts at.
    GizmoSpellIt* FindNearest(const GameObject* character, int32_t mode);

    const QoHSpecial* marker = nullptr;
    float markerHeight = 0.0f;
    float markerRadius = 0.0f;
    int32_t migrate = 0;
};

extern int32_t GizKind_SpellIt;

void SpellIt_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* SpellIt_CreateManager(WorldInfo* world);
// Item 0 all 6 (active, visible), item 1 all 0.
void SpellIt_ResetProgress(WorldInfo* world, void* progress);
GizmoSpellItManager* SpellIts_GetManager(const WorldInfo* world);
// The gizmo as a spell-it word; null for anything else.
GizmoSpellIt* GizmoSpellIt_From(void* gizmo);

// The character side: the per-character step, the state's control, the
// release, the hint condition and the interaction target.
int32_t SpellIt_CanCast(GameObject* character);
void SpellIt_UpdateCharacter(GameObject* character);
int32_t SpellIt_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                             float* rates);
void SpellIt_ReleaseCharacter(GameObject* character);
int32_t SpellIt_HintTest(HintRecord* hint);
// The character's interaction target when it is a word it may cast at (see
// the .cpp); a target that is not is dropped.
GizmoSpellIt* Char_GetSpellItTarget(GameObject* character);
// The camera's record of a caster (installed for the state's row when the
// kind registers): the word's camera point and factor; false when the
// character's gizmo has no caster.
bool SpellIt_CameraRecord(const GameObject* character, CharStateRecord* out);

void SpellItsResetForTests();
