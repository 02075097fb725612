// What the game's top level asks of the level builder before it exists:
// whether a level allows the builder, the builder's test record, and its
// steps of the level load.
#pragma once

#include <cstdint>

struct GameObject;
struct LevelData;

// True when the level (null: the current world's) has level flag 0x1000000
// and the current area may use the builder ("can_use_builder").
bool Builder_LevelAllowsBuilder(LevelData* level);

// The builder's test record while a built level is tried out; null when
// none is.
struct BuilderTestRecord {
    uint32_t flags;  // 0x20, 0x80, 0x20000 are read
};
constexpr uint32_t kBuilderTestAnimates = 0x20000;  // flow and counters run while testing
extern BuilderTestRecord* Builder_TestRecord;

// Whether the builder is editing with this character (its presses are the
// builder's): true only for Builder_EditingCharacter, which stays null (no
// character) until the builder exists.
bool Builder_IsEditing(const GameObject* character);
extern const GameObject* Builder_EditingCharacter;
// The builder's per-character hook with the frame time: noted in the seam log.
void Builder_CharacterHook(GameObject* character, float dt);

// The builder's save switch (on: a flow-box load keeps every link) and its
// mode word (1 editing, 2 and 3 its testing modes; non-zero: the level's flow
// graphs do not run); both 0 until the builder exists.
extern int32_t Builder_SaveSwitch;
extern int32_t Builder_EditMode;

// The builder's steps in the level update and the level flow: the builder
// editor's update and post-update, the builder's per-frame step with the
// world, the builder view's refresh and reset (noted in the seam log); the
// two colour-fade words, the builder-test word (non-zero while a builder test
// runs) and the player-made adventure (null while none is active).
struct WorldInfo;
void BuilderEditor_Update();
void BuilderEditor_PostUpdate();
void Builder_Step(WorldInfo* world);
void Builder_RefreshView();
void Builder_ResetView();
extern float Builder_ColourFade[2];
extern int32_t Builder_TestWord;
struct BuilderAdventure {
    LevelData* currentLevel;
    uint8_t chosenRelic = 0;  // the relic its intro and outro show (0 to 19)
};
extern BuilderAdventure* Builder_Adventure;

// The builder level's camera limits: the camera-angle setting (0 to 11) and
// the builder area's x range.
struct BuilderCameraLimits {
    int32_t angleSetting;
    float minX, maxX;
};
extern BuilderCameraLimits Builder_CameraLimits;

// The level load's builder steps: the world prepared for a builder-built
// level, the builder's record for a world (null: none yet), the pieces
// configured (with whether the packed level text is placed) and the level's
// set-up. Noted in the seam log.
void BuilderEditor_PrepareWorld(WorldInfo* world);
const uint8_t* BuilderEditor_SlotRecord(WorldInfo* world);
void BuilderEditor_ConfigurePieces(WorldInfo* world, int32_t archivePlaced);
void BuilderEditor_LevelSetup(WorldInfo* world);

// The builder's default scene, loaded with the permanent data (nothing
// carved yet).
void LoadDefaultBuilderScene(uintptr_t* cursor, uintptr_t* end);
// The shared scene data files call "builder" (the beam materials' specials
// among others): none until the builder's scene is loaded.
struct QoScene;
QoScene* Builder_SharedScene();

// An obstacle that was played, handed to the builder to take over: noted in
// the seam log and the obstacle kept.
struct GizObstacle;
void Builder_TakeObstacle(GizObstacle* obstacle);
extern GizObstacle* Builder_LastObstacle;

void BuilderSeamsResetForTests();
