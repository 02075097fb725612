// Level special objects: the game's record of a special of a level scene
// that game code moves, animates, shows or hides (a door, a lift, a bridge
// piece), and the list of them a level (or a level set) keeps.
//
// This is the least form the level animation sets need: the animation of a
// special is a clip of `clipLength` frames (first frame 1) that moves the
// special's world matrix by `animStep` per frame from its rest matrix, and
// the physics body is a pair of flags. Everything runs on the main thread.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Editor/Placeable.h"

#include <cstdint>

struct QoScene;
class ZuboSpecialList;

// The animation state of an animated special.
struct ZuboAnimState {
    float speed = 0.0f;       // frames per frame at 60 Hz
    float time = 1.0f;        // current frame
    uint32_t flags = 0;       // kZuboAnim*
    float speedScale = 0.0f;  // 0 means 1
};

// Bits of ZuboAnimState::flags.
enum : uint32_t {
    kZuboAnimPlaying = 0x1,
    kZuboAnimFresh = 0x4,  // cleared whenever a set starts playing or is reset
    kZuboAnimLooping = 0x8,
};

// Bits of ZuboSpecial::flags.
enum : uint16_t {
    kZuboSpecialShown = 0x0001,
    kZuboSpecialMarked = 0x0002,
    kZuboSpecialRestored = 0x0004,
    kZuboSpecialWoken = 0x0008,
    kZuboSpecialAnimated = 0x0010,
    kZuboSpecialPhysicsDefault = 0x0040,
};

// Bits of the scene object's flag byte (SceneObject::sceneFlags) read here.
enum : uint8_t {
    kZuboSceneRunTime = SceneObject::kStandAlone,  // a run-time instance (ZuboSpecialList::Add)
    kZuboSceneFlagged = SceneObject::kCopied,      // set by GameAnimSet_SetSceneFlag
};

// The scene instance's dynamic flag (instance flags word).
constexpr uint32_t kZuboInstanceDynamic = 0x80;

class ZuboSpecial {
public:
    ZuboSpecial();
    ~ZuboSpecial();
    ZuboSpecial(const ZuboSpecial&) = delete;
    ZuboSpecial& operator=(const ZuboSpecial&) = delete;

    // The animation state, null for a special that is not animated.
    ZuboAnimState* GetAnimInstance();
    // The clip length in frames; 0 for a special that is not animated.
    float GetAnimLength() const;
    // Sets the current animation time and refreshes the special's pose.
    void SetAnimTime(float t);
    // Evaluates the animation at t and moves the scene object (and body)
    // there; the current time becomes t.
    void ApplyAnimTime(float t);
    // The special's own animation step: a playing, unheld animation moves on
    // by speed x frames (no range rules: the animation sets apply those).
    void AdvanceAnim(float frames);
    // Back to the initial state: rest matrix, time 1, speed 0, animation
    // flags 0, speed scale 0, physics as its default. The argument is unused.
    void Reset(void* unused);
    // Sets or clears the playing bit; when set on a special that is not
    // awake and has a body, wakes the body.
    void SetPlaying(int32_t on);
    // Wakes the body (callers set kZuboSpecialWoken themselves).
    void WakeBody();
    // Switches a physics-driven special's body on or off.
    void SetPhysicsActive(int32_t on);
    // The matrix of the animation at `time` (the world matrix of a special
    // that is not animated). The three trailing values are the evaluation
    // options (1, 0, 0 from every caller here).
    void EvalAnimMatrix(float time, QoMtx* out, int32_t a, int32_t b, int32_t c) const;
    const QoMtx* GetWorldMatrix() const { return &worldMatrix; }
    // The translation of the world matrix.
    QoVec GetPosition() const {
        return QoVec{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    }
    // Copies the matrix and moves the scene object there.
    void SetWorldMatrix(const QoMtx* matrix);
    void SetPosition(float x, float y, float z);
    // Holds the animation (not playing) at its current time.
    void SetAnimHold(int32_t on);
    // The body's velocity (kept in `velocity`); null changes nothing.
    void SetVelocity(const QoVec* v) {
        if (v)
            velocity = *v;
    }
    // Raises the animation level to `level`; with keepHigher a higher level
    // stays.
    void SetMinAnimLevel(int32_t level, int32_t keepHigher);
    // The position of its scene object (its world position without one).
    void GetScenePosition(QoVec* out) const;
    // The scene special handle; null without a scene object.
    const QoHSpecial* GetHandle() const;
    // The scene name (scene object operation 5); null without one.
    const char* GetName() const;
    // A run-time instance (scene object flag byte bit 0).
    bool IsRunTimeInstance() const;
    // The scene instance's dynamic flag (0x80 of its flags word); 0 without
    // an instance.
    int32_t IsDynamic() const;
    void SetDynamic(int32_t on);

    SceneObject* sceneObject = nullptr;  // its scene object; null none
    uint16_t flags = 0;                  // kZuboSpecial*
    QoMtx worldMatrix = {};              // its current world matrix
    // The least animation: clip length (0: not animated), the translation
    // per frame and the matrix at frame 1.
    float clipLength = 0.0f;
    QoVec animStep = {};
    QoMtx restMatrix = {};
    ZuboAnimState anim;
    int32_t animLevel = 0;
    uint8_t hasBody = 0;     // a physics body exists
    uint8_t bodyActive = 0;  // the body is switched on
    uint8_t enabled = 1;     // found by the list's lookups
    uint8_t holdAnim = 0;
    QoVec velocity = {};    // the body's velocity (units per second)
    uint8_t dynamic = 0;    // the dynamic flag of a special without a scene instance
    void* owner = nullptr;  // the owner record it was made for
    ZuboSpecial* next = nullptr;
    ZuboSpecialList* list = nullptr;
    SceneObject ownObject;  // the scene object of a special made here
};

// The list of the special objects of a level or level set.
class ZuboSpecialList {
public:
    ZuboSpecialList() = default;
    // Deletes every special of the list.
    ~ZuboSpecialList();
    ZuboSpecialList(const ZuboSpecialList&) = delete;
    ZuboSpecialList& operator=(const ZuboSpecialList&) = delete;

    // Links a special made elsewhere at the end; the list owns it after.
    void Link(ZuboSpecial* special);
    // Unlinks and deletes the special (nothing when it is not listed).
    void Delete(ZuboSpecial* special);
    // The first enabled special whose name equals `name` ignoring case.
    ZuboSpecial* FindByName(const char* name) const;
    // The first enabled special whose scene handle equals `handle` (all three
    // words).
    ZuboSpecial* FindByHandle(const QoHSpecial* handle) const;
    // A new run-time instance of `definition` at `matrix` (the definition's
    // world matrix when null) for `owner`, linked to the list; its scene
    // object is a stand-alone copy of the definition's. `attachNow` is kept
    // for the callers' sake. Null for a null definition.
    ZuboSpecial* Add(const ZuboSpecial* definition, const QoMtx* matrix, void* owner,
                     int32_t attachNow);
    int32_t Count() const;

    ZuboSpecial* head = nullptr;
    ZuboSpecial* tail = nullptr;  // the last of the list, where Link appends
    int32_t editorScene = -1;     // the scene registration of a level set, -1 none
};

// The level special object of the named special of a scene: the list's
// special for it when the list has one, else a new special linked to the
// list, its scene object showing the scene's special. Null when
// the list, scene or name is null or the scene has no such special. `names`
// is passed on by callers and not needed here. `made`, when given, tells
// whether the special is a new one (the caller's to delete again) or one the
// list already had (shared with whoever found it before).
ZuboSpecial* Gizmos_MakeSpecialObject(ZuboSpecialList* list, QoScene* scene, const char* name,
                                      void* owner, const void* names, bool* made = nullptr);
