/*
 * Holds the builder state that the game's top level reads and stands in for the builder's steps,
 * which only note themselves in the seam log. The level test is the one answer worked out from
 * live game data. The rest comes from globals that start out neutral and that
 * BuilderSeamsResetForTests puts back.
 */
#include "game/builder/BuilderSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

constinit BuilderTestRecord* Builder_TestRecord = nullptr;
constinit int32_t Builder_SaveSwitch = 0;
constinit int32_t Builder_EditMode = 0;

bool Builder_LevelAllowsBuilder(LevelData* level) {
    // A null level falls back to the current world's; with no world either it stays null and the
    // answer is false.
    if (!level && WorldInfo_Current)
        level = WorldInfo_Current->level;
    // The area is asked only once the level is known and has the flag.
    return level && (level->flags & kLevelFlagHub) && Areas_CurrentAllowsBuilder();
}

constinit float Builder_ColourFade[2] = {};
constinit int32_t Builder_TestWord = 0;
constinit BuilderAdventure* Builder_Adventure = nullptr;

void BuilderEditor_Update() { QoSeamCall("BuilderEditor_Update"); }
void BuilderEditor_PostUpdate() { QoSeamCall("BuilderEditor_PostUpdate"); }
void Builder_Step(WorldInfo*) { QoSeamCall("Builder_Step"); }
void Builder_RefreshView() { QoSeamCall("Builder_RefreshView"); }
void Builder_ResetView() { QoSeamCall("Builder_ResetView"); }

constinit BuilderCameraLimits Builder_CameraLimits = {0, -1000.0f, 1000.0f};

void LoadDefaultBuilderScene(uintptr_t*, uintptr_t*) { QoSeamCall("LoadDefaultBuilderScene"); }

QoScene* Builder_SharedScene() { return nullptr; }

constinit GizObstacle* Builder_LastObstacle = nullptr;

void Builder_TakeObstacle(GizObstacle* obstacle) {
    QoSeamCall("Builder_TakeObstacle");
    // Each call replaces the obstacle kept before.
    Builder_LastObstacle = obstacle;
}

void BuilderSeamsResetForTests() {
    // Repeats the starting values given at the definition, so a change to one must be made in
    // both.
    Builder_CameraLimits = {0, -1000.0f, 1000.0f};
    Builder_TestRecord = nullptr;
    Builder_SaveSwitch = 0;
    Builder_EditMode = 0;
    Builder_ColourFade[0] = Builder_ColourFade[1] = 0.0f;
    Builder_TestWord = 0;
    Builder_Adventure = nullptr;
    Builder_LastObstacle = nullptr;
    Builder_EditingCharacter = nullptr;
}

void BuilderEditor_PrepareWorld(WorldInfo*) { QoSeamCall("BuilderEditor_PrepareWorld"); }
const uint8_t* BuilderEditor_SlotRecord(WorldInfo*) {
    QoSeamCall("BuilderEditor_SlotRecord");
    // Null tells the caller that this world has no record.
    return nullptr;
}
void BuilderEditor_ConfigurePieces(WorldInfo*, int32_t) {
    QoSeamCall("BuilderEditor_ConfigurePieces");
}
void BuilderEditor_LevelSetup(WorldInfo*) { QoSeamCall("BuilderEditor_LevelSetup"); }

const GameObject* Builder_EditingCharacter = nullptr;

bool Builder_IsEditing(const GameObject* character) {
    // Builder_EditingCharacter is null by default, so without the first test a null character
    // would count as editing.
    return character && character == Builder_EditingCharacter;
}

void Builder_CharacterHook(GameObject*, float) { QoSeamCall("Builder_CharacterHook"); }
