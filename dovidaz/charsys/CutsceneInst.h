// Cutscene instances: the per-instance state of one playing copy of prepared
// cutscene data (CutsceneData.h), made by CutsceneInst_Create, its node,
// second-table, item and name-track tables, the per-update node and item
// passes, the control operations the cutscene player calls, and the hooks
// through which the game plugs its own behaviour in (every hook defaults to
// null and a missing hook skips its call).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/charsys/CutsceneData.h"

#include <cstddef>
#include <cstdint>

struct QoBgProcJob;
struct QoSceneInstanceInfo;
struct QoSkeleton;
class EdClassInterface;
class EdClassInterfaceList;

// Flag word A.
enum : uint32_t {
    kCutsceneStepping = 0x1,
    kCutsceneRunning = 0x2,
    kCutscenePaused = 0x4,
    kCutsceneLoop = 0x8,
    kCutscenePingPong = 0x10,
    kCutsceneHoldAtStart = 0x20,  // the same bit as kCutsceneModeA
    kCutsceneStartsOnItsOwn = 0x40,
    kCutsceneReversed = 0x40000,
    kCutsceneStampShift = 19,
    kCutsceneStampMask = 0xFFu << 19,
    kCutsceneModeA = 0x20,
    kCutsceneWorldCarried = 0x80,
    kCutsceneCullView = 0x100,
    kCutsceneCullDistance = 0x200,
    kCutsceneVisible = 0x400,
    kCutsceneSwitch = 0x800,
    kCutsceneDisabled = 0x800,  // the same bit as kCutsceneSwitch
    kCutsceneFinished = 0x1000,
    kCutsceneValueShift = 13,
    kCutsceneValueMask = 0x1Fu << 13,
    kCutsceneNextPartReady = 0x08000000,  // a streamed instance's next part is loaded
    kCutsceneBufferSelect = 0x10000000,
    kCutsceneBuffered = 0x20000000,
    kCutsceneCountdown = 0x40000000,  // a streamed instance waits for its countdown
};
// Flag word B.
enum : uint32_t {
    kCutsceneModeB = 0x40,
    kCutsceneSwapNeedsLeave = 0x80,
    kCutsceneJumpToEndAsked = 0x10,
    kCutsceneTriggerArmed = 0x20,  // the trigger box is armed
    kCutsceneHoldEnd = 0x40,
    kCutsceneCameraCut = 0x1000,
    kCutsceneFromPool = 0x2000,   // owns its allocations
    kCutsceneCustomEnd = 0x8000,  // the same bit as kCutsceneFlagB8000
    kCutsceneHeld = 0x4000,
    kCutsceneFlagB8000 = 0x8000,
    kCutsceneCountdownMask = 0x0F,   // the steps the countdown has left
    kCutscenePartBackwards = 0x400,  // a jump to the end waits for the last part
};

struct CutsceneMarker {
    int32_t a;
    float b;
    float c;
    int32_t d;
};
struct CutsceneWordTable {
    CutsceneMarker* markers;
    int32_t* words;  // one per entry of the data's word table
    int8_t markerMode;
    uint8_t markerCount;
    uint8_t markerCapacity;
};
// Per node: the special it moves, the object the node drives (preset or
// made by the creation hook), and its bytes.
struct CutsceneNodeState {
    QoHSpecial handle;
    void* object;
    uint8_t byHook;
    uint8_t mode;  // 2 for node flag bit 4, else node flag bit 0; then the visibility track
    uint8_t alpha;
    int32_t cursor;  // the visibility track's key
};
struct CutsceneItemState {
    int32_t state;
    int32_t handle;    // particle emitters and handle items: -1 none
    uint32_t* record;  // scene items six words, hooked items four
    int32_t cursor;    // the item's key cursor
};
struct CutsceneRecordState {
    int32_t value;
    void* runtime;  // the cutscene system's runtime record
    uint8_t bytes[2];
};
struct CutsceneNameTracks {
    QoSceneInstanceInfo* instances;  // the second context given at creation
    int32_t* cursors;                // one per entry of the data's name table
};

struct CutsceneInst;
using CutsceneCallback = void (*)(CutsceneInst* instance);

struct CutscenePool {
    void* (*alloc)(size_t size, void* user);
    void (*free)(void* block, size_t size, void* user);
    void* user;
};

// A cutscene camera evaluated at a frame: its placed matrix (axes
// normalised), focal length (35 when the data gives 0), the lens words
// (first and second aperture, never 0; fit mode), blur, focus (0 without a
// target), distance, target point and the frame aspect.
struct CutsceneEvalCamera {
    QoMtx matrix;
    float focalLength;
    float aperture[2];
    int32_t fitMode;
    float blur, focus, distance;
    QoVec target;
    int32_t hasTarget;
    float aspect;
};

struct CutsceneInst {
    CutsceneInst* next;
    CutsceneInst* prev;
    char name[16];
    QoMtx world;
    CutsceneData* data;    // current (changes with the double buffer)
    CutsceneData* source;  // as given at creation
    QoVec centre;
    float distanceLimit;
    uint32_t flagsA;
    uint32_t flagsB;
    float time;
    float stopTime;
    float rate;
    float previousTime;
    CutsceneWordTable* words;
    CutsceneNodeState* nodes;
    CutsceneRecordState* records;
    CutsceneItemState* items;
    CutsceneNameTracks* nameTracks;
    intptr_t userWord;
    CutsceneCallback callback;
    CutsceneData* buffers[2];
    QoScene* scene;
    QoSceneInstanceInfo* context;
    float timeOffset;
    float alpha;
    CutsceneData* pending;
    uint32_t bumpBytes;  // used in the caller's bump block
    void* sceneNode;     // the SceneNode registered for it, or null
    uint32_t poolBytes;  // the pool block's size (flag B 0x2000)
    int32_t list;        // 0 first list, 1 second
    // Playback (CutsceneInst_Play and CutsceneInst_Step): time is the
    // current frame, rate the frames added per step, previousTime the frame
    // at the previous step.
    float displayFrame;            // the frame last evaluated for drawing
    float evalFrame;               // -1 none
    float endFrame;                // a custom end frame, -1 none
    float stepFactor;              // the last step's
    CutsceneInst* child;           // the instance chained after this one
    CutsceneCallback endCallback;  // called once when it ends
    // The camera: the current camera (-1 none), the next switch key, and
    // what CutsceneInst_EvalCamera evaluated.
    int32_t camera;
    int32_t cameraSwitch;
    int32_t cameraEvent;  // the next camera event
    int32_t targetKey;    // the camera target track's key
    uint64_t blendMarks;  // bit c: camera c was marked for blending by an event
    CutsceneEvalCamera evalCamera;
    // The trigger box (the data's box at creation).
    QoVec boxMin, boxMax;
    // Streamed data: the part playing (0 the file itself), the last one it
    // may reach, the part loaded next (ready with kCutsceneNextPartReady)
    // and the one asked for, and the frames of the parts already played.
    uint8_t partIndex;
    uint8_t partLast;
    uint8_t readyPart;
    uint8_t pendingPart;
    float partTime;
    float partFrames;  // the frame count of the part playing
    CutsceneData* nextPart;
};

// ---- Creation ----------------------------------------------------------------

// Creates an instance of prepared data: from the bump block (aligned to 16;
// refused at its end) or, without one, from the cutscene pool (flag B
// 0x2000). Linked at the head of the first list when firstList is set, else
// of the second. With a registration name, a scene node named "%sCUT%d"
// (name, first free n from 1) is registered for it. The creation matrix is
// reset to the identity on every path. Null without data or memory.
CutsceneInst* CutsceneInst_Create(CutsceneData* data, QoScene* scene, QoSceneInstanceInfo* context,
                                  const char* name, CutsceneBump* bump, int32_t firstList,
                                  void* physics, void* hookArgument, const char* registration);
// Unlinks the instance, releases its hook-made node objects and returns a
// pool-taken instance to the pool (bump-taken ones go with their block).
void CutsceneInst_Free(CutsceneInst* instance);
// Stores the data, copies the name, builds the five tables from the bump
// block, sets the box centre and the frame rate 1.0. False when the block
// has no room.
bool CutsceneInst_InitTables(CutsceneBump* bump, CutsceneInst* instance, CutsceneData* data,
                             QoScene* scene, QoSceneInstanceInfo* context, const char* name,
                             void* physics, void* hookArgument);
// The bytes InitTables carves (with 16-byte alignment from an aligned start).
size_t CutsceneInst_TablesSize(const CutsceneData* data);

// After loading: stores the scenes (version 2 on), binds the nodes, runs the
// table hook over the second table (when it has records), resolves the kind
// names (particle types, registered kinds, handle items through the handle
// id hook, hooked and scene items through the name-id hook; 0xFFFF when
// unresolved) and binds the name tracks against the second scene.
void CutsceneInst_Bind(CutsceneData* data, QoScene* scene, QoScene* secondScene);
int32_t CutsceneInst_BindNodes(CutsceneData* data, QoScene* scene);
int32_t CutsceneInst_BindNewNodes(CutsceneData* data, QoScene* scene);
void CutsceneInst_BindNameTracks(CutsceneData* data, const QoSceneInstanceInfo* instances);

// Node objects: a placed physics object (a RigidObject with a body at the
// matrix, in the world the physics context names) and its removal.
void* CutsceneInst_CreateNodeObject(const char* name, const QoMtx* matrix, void* physics,
                                    void* hookArgument);
void CutsceneInst_RemoveNodeObject(void* object);
int32_t CutsceneInst_CreateNodeObjects(const CutsceneData* data, int32_t count, void** out,
                                       const QoMtx* matrix, void* physics, void* hookArgument);
void CutsceneInst_RemoveNodeObjects(int32_t count, void** objects);
void CutsceneInst_ReleaseNodeObjects(CutsceneInst* instance);
// Installs the creation and removal hooks above.
void CutsceneInst_InstallHooks();

// ---- Per-update passes ----------------------------------------------------------
// The matrix carried by the instance's world matrix while the instance is
// world-carried.
void CutsceneInst_Carry(const CutsceneInst* instance, QoMtx* m);
// Steps the data's key track at offset from *cursor to the time: true when
// the key's value changed (into *value).
bool CutsceneTrack_Step(const CutsceneData* d, uint32_t offset, int32_t* cursor, float time,
                        uint8_t* value);

void CutsceneInst_UpdateNodes(CutsceneInst* instance, float time, int32_t skipItems);
void CutsceneInst_DrawNodes(CutsceneInst* instance, float time, int32_t skipItems);
// Runs one item by its kind: particle, registered kind, handle item, hooked
// item or scene item; node is the node the item hangs on (or null).
void CutsceneInst_UpdateItem(CutsceneInst* instance, CutsceneItemState* states, uint32_t item,
                             float time, const QoMtx* nodeMatrix, const CutsceneNodeState* node,
                             int32_t skip);
void CutsceneInst_UpdateParticleItem(CutsceneInst* instance, uint32_t item, float time,
                                     const QoMtx* nodeMatrix);
void CutsceneInst_UpdateHandleItem(CutsceneInst* instance, uint32_t item, float time,
                                   const QoMtx* nodeMatrix, const CutsceneNodeState* node);
void CutsceneInst_ResetItems(const CutsceneData* data, CutsceneItemState* states);
void CutsceneInst_ResetItemStates(CutsceneItemState* states, const CutsceneData* data);
void CutsceneInst_RunItemHooks(CutsceneInst* instance);
// The plain draw of a node's special at its matrix with its previous
// matrix (QoSpecialDrawPrev); faded nodes draw with QoRndrDrawInstanceFaded.
extern int32_t (*Cutscene_DrawSpecial)(const QoHSpecial* handle, const QoMtx* matrix,
                                       const QoMtx* previous);
// The emitter mode of tracked particle items: 1 moves the emitter with its
// particles, 2 sets its matrix keeping its position, others set its matrix.
extern int32_t Cutscene_EmitterMode;

// ---- Playback ---------------------------------------------------------------------

// Plays from frame 1 (the first step does not advance); resets to the start
// and the first data; stops (keeping the frame); stops at the end frame;
// rewinds to frame 1; sets it to its end (running while held).
void CutsceneInst_Play(CutsceneInst* instance);
void CutsceneInst_Reset(CutsceneInst* instance);
void CutsceneInst_Stop(CutsceneInst* instance);
void CutsceneInst_StopAtEnd(CutsceneInst* instance);
void CutsceneInst_Rewind(CutsceneInst* instance);
void CutsceneInst_SetToEnd(CutsceneInst* instance, int32_t hold);
// Forward: a running instance plays forward, a stopped one not at its end
// plays from its start. Backward: a running instance plays backward, one at
// its end runs backward from its last frame.
void CutsceneInst_SetDirection(CutsceneInst* instance, int32_t forward);
void CutsceneInst_Freeze(CutsceneInst* instance);
// The repeat count (signed five bits) in flag word A.
void CutsceneInst_SetRepeats(CutsceneInst* instance, int32_t count);
int32_t CutsceneInst_Repeats(const CutsceneInst* instance);
// One step: advances a stepping, running instance by stepFactor x rate
// frames (unless noAdvance), handles its start, end, loop, ping-pong,
// repeats and chained child, and evaluates it at the new frame.
void CutsceneInst_Step(CutsceneInst* instance, int32_t noAdvance, int32_t allowPart,
                       float stepFactor);
// Steps every instance of the first list once this frame (the update stamp
// marks those already stepped).
void CutsceneInsts_StepAll(int32_t noAdvance, int32_t allowPart, float stepFactor);
// The frame's update stamp (1 to 255).
int32_t CutsceneInsts_Stamp();

// Plays from the start at the given frame, unpaused and forward, storing the
// value in CutsceneInst_JumpValue and raising CutsceneInst_JumpSwitch.
void CutsceneInst_JumpTo(CutsceneInst* instance, float frame, int32_t value);
extern int32_t CutsceneInst_JumpValue;
extern int32_t CutsceneInst_JumpSwitch;
// Places everything the instance evaluates by the matrix (sets the placed
// bit, kCutsceneWorldCarried).
void CutsceneInst_SetPlacement(CutsceneInst* instance, const QoMtx* matrix);
// Stops a running instance at its end, unlinks it and frees what it owns.
void CutsceneInst_Destroy(CutsceneInst* instance);
// Empties both lists; the creation placement becomes the identity.
void CutsceneInsts_Reset();
// Evaluates a running, enabled instance with steps enabled at its display
// frame for drawing (the actor draw hook per slot); the frame evaluated is
// kept in evalFrame.
void CutsceneInst_EvalForDraw(CutsceneInst* instance, int32_t flag);
// Evaluates everything again at the current frame.
void CutsceneInst_Refresh(CutsceneInst* instance, int32_t flag);
// Whether the instance has a camera whose current camera is not negative
// (data without a camera block: false).
bool CutsceneInst_HasCamera(const CutsceneInst* instance);
// Evaluates the camera at the (table) frame: the switch keys passed move the
// current camera (the camera-cut bit and CutsceneInst_CameraCutSwitch are
// raised when it changes); a switch to another camera less than one frame
// ahead pulls the display frame to its frame - 1 (at least 1); the current
// camera's record, or its channel of the camera animation when animated,
// gives instance->evalCamera. Below version 10 the record's one lens word is
// both apertures; an aperture of 0 reads 1.
void CutsceneInst_EvalCamera(CutsceneInst* instance, float frame);
// Raised by a camera cut, cleared by CutsceneInsts_StepAll.
extern int32_t CutsceneInst_CameraCutSwitch;
// Raised by a jump to the end in a step, cleared by CutsceneInsts_StepAll
// (as is CutsceneInst_JumpSwitch).
extern int32_t CutsceneInst_JumpDoneSwitch;
// While set, instances play on to frame count + 1 before their end.
extern int32_t CutsceneInst_PlayToLastSwitch;
// While set (the default), stopping at the end evaluates the tracks and
// places the actors at the end frame.
extern int32_t CutsceneInst_EndEvalSwitch;
// Raised by a step that may not load parts when a streamed instance is
// asked to jump to its end.
extern int32_t CutsceneInst_PartWaitSwitch;

// ---- Actors ------------------------------------------------------------------------------
// The pose of actor slot `slot` at the frame: its track node evaluated
// (version 4 on, a node without animation takes the animation of the object
// the slot carries), placed with the instance. False outside the slots.
bool CutsceneActor_EvalPose(const CutsceneInst* instance, int32_t slot, float frame, QoMtx* out);
// The head turn of an actor looking at another: the head joint's two
// offsets and the control's stepped value.
struct CutsceneHeadTurn {
    float yaw, pitch;
    float stepped;  // 0 to 3
};
// One evaluation: with the look value set and a target head (world
// position; null none), the direction to it in the actor's axes gives half
// its x as the yaw and half its y as the pitch (0 unless it lies more than
// 0.1 ahead), the yaw within 0.24 and the pitch within (cos yaw - 0.7) x 0.6;
// the offsets move an eighth of the way to the yaw and the negated pitch
// (back to 0 without a target). The stepped value rises by 30 x stepFactor
// to 3 while `second` is set, else falls by 10 x stepFactor to 0. Returns
// the frame of the actor's texture animation: the stepped value rounded, at
// least 1 while the pitch offset is below -0.15.
int32_t CutsceneActor_LookAt(CutsceneHeadTurn* turn, const QoMtx* actor, const QoVec* targetHead,
                             float look, float second, float stepFactor);

// ---- Parts of streamed data -------------------------------------------------------------
// Whether the instance plays data loaded in parts.
bool CutsceneInst_IsStreamed(const CutsceneInst* instance);
// The part service, once per frame on the main thread: a finished part load
// is handed to its instance (bound to the first part's scenes; a part that is
// missing or not laid out like the first ends the instance's parts there),
// then the waiting instance's next part is handed to the background runner
// (read whole into the part buffer no instance is playing from).
void CutsceneParts_Service();
// A part load not yet handed over writes over the data (it must not be
// evaluated).
bool CutsceneParts_Overwriting(const CutsceneData* data);
// A part load is running or waits to be handed over.
bool CutsceneParts_Loading();
// How a load reaches the background runner (bgProcPost; tests may run it
// at once). Returns 1 when it was taken.
extern int32_t (*CutsceneParts_Post)(QoBgProcJob* job);
// The part step of a jump to the end: holds at the end of the part playing
// and asks for the last part; once it is ready it becomes current at its
// last frame.
void CutsceneInst_StepPart(CutsceneInst* instance, float stepFactor);
// A step of a streamed instance with no part ready asks for its next part.
void CutsceneInst_AskNextPart(CutsceneInst* instance);
// The ready part becomes current at frame 1 plus the overflow.
void CutsceneInst_TakeNextPart(CutsceneInst* instance, float overflow);
// Back at the first part (play from the start, reset).
void CutsceneInst_RewindParts(CutsceneInst* instance);
// Waits (up to two seconds) for a running part load to finish writing into
// its buffer; its part is then dropped with its instance.
void CutsceneParts_Wait();
// The instance is gone: no part is loaded or handed to it.
void CutsceneParts_Forget(const CutsceneInst* instance);
void CutscenePartsResetForTests();
// The last step's steps: frames advanced / speed (0 at speed 0).
extern float CutsceneInst_StepCount;

// The game's hooks for the actors of the instances (null: not called).
struct CutsceneHookTable {
    void (*actorDraw)(int32_t slot, CutsceneInst* instance, float frame, int32_t flag);
    void (*actorPlace)(CutsceneInst* instance, CutsceneData* data, void* slotState, int32_t slot,
                       float frame);
    void (*actorSlotsBind)(CutsceneData* data);
    void (*actorReset)(CutsceneInst* instance);
    void (*actorModel)(int32_t slot, void** model);
    void (*specialReflection)();
    void (*dataFree)(CutsceneData* data);
    void (*triggerBox)(CutsceneInst* instance);
};
extern CutsceneHookTable Cutscene_Hooks;
// Binds the data to the scene and a second scene for lookups, then hands
// data with actor slots to the slots-bind hook.
void CutsceneData_Bind(CutsceneData* data, QoScene* scene, QoScene* secondScene);
// Calls the data-free hook.
void CutsceneData_Free(CutsceneData* data);

// ---- Control --------------------------------------------------------------------

int32_t CutsceneInst_IsFinished(const CutsceneInst* instance);
void CutsceneInst_Finish(CutsceneInst* instance);
void CutsceneInst_JumpToEnd(CutsceneInst* instance);
float CutsceneInst_TimeLeft(const CutsceneInst* instance);
float CutsceneInst_TimeToEnd(const CutsceneInst* instance);
float CutsceneInst_Duration(const CutsceneInst* instance);
void CutsceneInst_SetLoop(CutsceneInst* instance, int32_t on);
void CutsceneInst_SetSwitch(CutsceneInst* instance);
void CutsceneInst_ClearSwitch(CutsceneInst* instance);
void CutsceneInst_SetValue(CutsceneInst* instance, int32_t value);
void CutsceneInst_SetMode(CutsceneInst* instance, int32_t on);
void CutsceneInst_SetUserWord(CutsceneInst* instance, intptr_t value);
void CutsceneInst_SetCallback(CutsceneInst* instance, CutsceneCallback callback);
void CutsceneInst_MarkHeld(CutsceneInst* instance);
void CutsceneInst_AllocMarkers(CutsceneInst* instance, int32_t count, CutsceneBump* bump);
bool CutsceneInst_AddMarker(CutsceneInst* instance, int32_t a, float b, float c, int32_t d);
void CutsceneInst_ClearOverlay(CutsceneInst* instance);
// The global cutscene-overlay byte.
extern uint8_t Cutscene_OverlayByte;
// The player's position: distance culling and trigger boxes.
extern QoVec Cutscene_CullPoint;
void CutsceneInst_UpdateVisibility(CutsceneInst* instance);
void CutsceneInst_UpdateCentre(CutsceneInst* instance, const QoMtx* matrix);
bool CutsceneInst_RequestBufferSwap(CutsceneInst* instance, int32_t force);
void CutsceneInst_ApplyBuffer(CutsceneInst* instance);
CutsceneInst* CutsceneInst_FindByName(const char* name);
CutsceneInst* CutsceneInst_FindByHandle(const QoHSpecial* handle);
bool CutsceneHandle_Equal(const QoHSpecial* a, const QoHSpecial* b);
void CutsceneInst_ClearFirstList();
void CutsceneInst_ClearSecondList();
CutsceneInst* CutsceneInst_FirstOfList(int32_t list);

int32_t CutsceneInst_SyncNodes(CutsceneInst* instance);
void CutsceneInst_ResetNodes(CutsceneInst* instance);
// The next index after filling the node's matrix and handle (flag bit 1 or
// 2); 0 beyond the node count.
struct CutsceneNodeSample {
    CutsceneInst* instance;
    float time;
    int32_t node;
    QoMtx* matrix;
    QoHSpecial* handle;
};
int32_t CutsceneInst_SampleNode(const CutsceneNodeSample* sample);
void CutsceneInst_ResetNodeSpecials(CutsceneInst* instance);
int32_t CutsceneInst_CountUnbound(const CutsceneData* data);
void CutsceneInst_MarkAllMoved(CutsceneData* data);
bool CutsceneInst_HasBoundMoved(const CutsceneInst* instance);
void CutsceneInst_AverageNodePosition(CutsceneInst* instance, const QoMtx* matrix, QoVec* out);

void CutsceneInst_RunRecordHooks(CutsceneInst* instance);
void CutsceneInst_UpdateRecords(CutsceneInst* instance, float time, intptr_t argument);
void CutsceneInst_UpdateRecordsGuarded(CutsceneInst* instance, float time, intptr_t argument);
void CutsceneInst_DrawRecords(CutsceneInst* instance, float time);
void CutsceneInst_ReleaseRecords(CutsceneInst* instance);
extern uint8_t Cutscene_RecordUpdateByte;
extern int32_t Cutscene_DrawLock;

void CutsceneInst_UpdateNameTracks(CutsceneInst* instance, float time);
void CutsceneInst_InitNameTracks(CutsceneInst* instance);
void CutsceneInst_ClearNameTracks(CutsceneInst* instance);

// ---- Character binding ------------------------------------------------------------

// A character record as the character lookup returns it: its joint map
// (joint byte -> joint, +1 on use) and joint table.
struct CutsceneCharacter {
    const uint8_t* jointMap;
    int32_t jointMapCount;
    const uint8_t* joints;
    int32_t jointCount;
    int32_t intWord;
    float floatWord;
};
// A binding's pending description: the character slot byte, a joint byte and
// three bytes matched against the character's joint table.
struct CutsceneBindDesc {
    uint8_t slot;
    uint8_t joint;
    uint8_t match[3];
};
struct CutsceneBinding {
    const CutsceneBindDesc* pending;
    int32_t slotIndex;  // 1-based position in the character table
    int32_t joint;      // mapped joint + 1, 0 none
    int32_t found[3];   // 1-based positions, 0 none
};
// Binds the description; returns the character record (null without the
// description, the hook or a slot in the data's character table).
void* CutsceneItem_BindCharacter(CutsceneInst* instance, CutsceneBinding* binding);

struct CutsceneBindRecord {
    void* character;
    int32_t intWord;
    float floatWord;
    uint8_t flag;  // 7 or 0
};
// Sets a 4-aligned table of capacity records and clears the count.
void CutsceneBinding_Begin(CutsceneBindRecord* table, int32_t capacity,
                           CutsceneCharacter* (*lookup)(void* character));
// Appends {character, its record's int and float, 7 when flag else 0};
// returns that byte (0 also when the table is full).
int32_t CutsceneBinding_Add(void* character, int32_t flag);
int32_t CutsceneBinding_Count();

// ---- Hooks and set-up ---------------------------------------------------------------

using CutsceneCreateHook = void* (*)(const char* name, const QoMtx* matrix, void* physics,
                                     void* argument);
using CutsceneRemoveHook = void (*)(void* object);
using CutsceneMatrixHook = void (*)(void* object, const QoMtx* matrix, float rate);
using CutsceneVisibilityHook = void (*)(void* object, int32_t visible);
using CutsceneNodeHook = void (*)(void* object, CutsceneNodeState* node, int32_t index,
                                  CutsceneInst* instance);
using CutsceneHandleIdHook = int32_t (*)(const char* name);
using CutsceneHandleStartHook = int32_t (*)(int32_t id, const QoMtx* matrix);
using CutsceneHandleStopHook = void (*)(int32_t handle);
using CutsceneHandleMoveHook = void (*)(int32_t handle, const QoMtx* matrix);
using CutsceneCharacterHook = CutsceneCharacter* (*)(CutsceneInst* instance, int32_t slot);
using CutsceneRecordUpdateHook = void (*)(int32_t index, CutsceneInst* instance, float time,
                                          intptr_t argument);
using CutsceneRecordUpdate2Hook = void (*)(CutsceneInst* instance, CutsceneData* data,
                                           CutsceneRecordState* state,
                                           const CutsceneRecordRec* record, float time);
using CutsceneRecordStateHook = void (*)(CutsceneRecordState* state,
                                         const CutsceneRecordRec* record);
using CutsceneItemHook = void (*)(CutsceneInst* instance, CutsceneItemState* state,
                                  const CutsceneItemRec* item, float time, const QoMtx* matrix,
                                  int32_t skip);
using CutsceneDataHook = void* (*)(CutsceneData* data);

void CutsceneInst_SetCreateHook(CutsceneCreateHook hook);
void CutsceneInst_SetRemoveHook(CutsceneRemoveHook hook);
void CutsceneInst_SetMatrixHook(CutsceneMatrixHook hook);
void CutsceneInst_SetVisibilityHook(CutsceneVisibilityHook hook);
// The draw hook (node flag bits 3-4) and the second node hook.
void CutsceneInst_SetNodeHook(CutsceneNodeHook draw, CutsceneNodeHook second);
void CutsceneInst_SetHandleHooks(CutsceneHandleIdHook id, CutsceneHandleStartHook start,
                                 CutsceneHandleStopHook stop, CutsceneHandleMoveHook move);
void CutsceneInst_SetCharacterHook(CutsceneCharacterHook hook);
void CutsceneInst_SetRecordHooks(CutsceneRecordUpdateHook update, CutsceneRecordUpdate2Hook update2,
                                 CutsceneRecordStateHook draw, CutsceneRecordStateHook release,
                                 CutsceneRecordStateHook record);
// The hooked-item hook and the scene's item function.
void CutsceneInst_SetItemHooks(CutsceneItemHook hooked, CutsceneItemHook scene);
void CutsceneData_SetHooks(CutsceneDataHook first, CutsceneDataHook second);
void* CutsceneData_CallHook(CutsceneData* data);
void* CutsceneData_CallHook2(CutsceneData* data);

// Registered item kinds: a table ended by a null name.
struct CutsceneItemKind {
    const char* name;
    void (*callback)(CutsceneInst* instance, CutsceneItemState* states, CutsceneItemState* state,
                     const CutsceneItemRec* item, float time, const QoMtx* matrix, int32_t skip);
};
void CutsceneKind_SetTable(const CutsceneItemKind* table);
int32_t CutsceneKind_FindByName(const char* name);

// The player's hooks, stored for it: the instance hook and callback, the
// table hook, and the three value hooks.
using CutsceneTableHook = void (*)(CutsceneData* data, CutsceneRecordRec* records, uint32_t count);
using CutsceneValueHook = float (*)(int32_t value, void* pointer);
using CutsceneNameIdHook = uint16_t (*)(const char* name);
using CutsceneValue2Hook = float (*)(int32_t value, const void* a, const void* b);
struct CutscenePlayerHooks {
    CutsceneCallback instance;
    CutsceneCallback callback;
    CutsceneTableHook table;
    CutsceneValueHook value;
    CutsceneNameIdHook nameId;
    CutsceneValue2Hook value2;
};
void CutsceneInst_SetInstanceHooks(CutsceneCallback hook, CutsceneCallback callback);
void CutsceneInst_SetTableHook(CutsceneTableHook hook);
void CutsceneInst_SetValueHooks(CutsceneValueHook value, CutsceneNameIdHook nameId,
                                CutsceneValue2Hook value2);
const CutscenePlayerHooks* CutsceneInst_GetPlayerHooks();
// The cutscene player's per-instance update (instance, argument), and its
// run over every instance of the second list.
void CutsceneInst_SetPlayerUpdate(void (*update)(CutsceneInst* instance, intptr_t argument));
void CutsceneInst_UpdateAll(intptr_t argument);

void CutsceneInst_SetPool(const CutscenePool* pool);
// Node objects for the next creation (count and array, consumed by it).
void CutsceneInst_SetPresetObjects(int32_t count, void** objects);
int32_t CutsceneInst_ClaimOwner(intptr_t owner);
// The matrix node objects are created at (copied; null: identity).
void CutsceneInst_SetCreationMatrix(const QoMtx* matrix);
const QoMtx* CutsceneInst_GetCreationMatrix();
// Where registration names are looked up, and the class interface whose
// CreateObject (kind 9) makes the SceneNode of an instance.
void CutsceneInst_SetSceneNodeRegistry(EdClassInterfaceList* registry,
                                       EdClassInterface* nodeInterface);

// For the control passes: the matrix hook (rate 0) then the visibility
// hook of a node object; the character lookup.
void CutsceneInst_NotifyNodeObject(void* object, const QoMtx* matrix, int32_t valid);
CutsceneCharacterHook CutsceneInst_GetCharacterHook();

void CutsceneInstResetForTests();
void CutsceneControlResetForTests();
