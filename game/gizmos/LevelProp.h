// Level special objects: the game's handle on one named, placed object of a
// level scene that game code moves, animates, shows, hides or freezes (a door
// leaf, a lever, a lift, a crate), and the lists of them a level (or a level
// set) keeps.
//
// A special drives its scene object (its matrix, visibility, alpha byte and,
// for a physics-driven object, the physics body the object carries) and
// keeps the object's animation record: the scene instance's track, or, for
// an object whose animation lives outside the scene, a block of its own
// holding a copy of the record and the clip it plays. Everything runs on the
// main thread.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Editor/Placeable.h"

#include <cstdint>

class Entity;
class ZuboSpecial;
class ZuboSpecialList;
class ZuboSpecialProgress;

// Bits of ZuboSpecial::flags.
enum : uint16_t {
    kZuboSpecialEnabled = 0x0001,
    kZuboSpecialMatrixSaved = 0x0002,  // its matrix goes into its progress record
    kZuboSpecialPushed = 0x0004,       // the animation matrix reached the scene object
    kZuboSpecialAtFront = 0x0008,      // moved to the front of its owner list
    kZuboSpecialAnimated = 0x0010,
    kZuboSpecialStartVisible = 0x0020,
    kZuboSpecialStartAwake = 0x0040,  // body awake at level start
    kZuboSpecialStartPlaying = 0x0100,
    kZuboSpecialStartPreRoll = 0x0200,
    kZuboSpecialStartLoop = 0x0400,
    kZuboSpecialPhysics = 0x0800,  // its scene object carries a body
    kZuboSpecialDefinitionBits = 0x0FFF,
};

// Bits of ZuboSpecial::scriptFlags.
enum : uint16_t {
    kZuboScriptSuperHeavy = 0x0001,  // a falling body of it hurts whom it lands on
};

// Bits of the scene object's flag byte (SceneObject::sceneFlags) read here.
enum : uint8_t {
    kZuboSceneRunTime = SceneObject::kStandAlone,  // a run-time instance (ZuboSpecialList::Add)
    kZuboSceneFlagged = SceneObject::kCopied,      // set by GameAnimSet_SetSceneFlag
};

// The scene instance's dynamic flag (instance flags word).
constexpr uint32_t kZuboInstanceDynamic = 0x80;

// The instance-making flag a made scene object carries.
constexpr uint32_t kZuboInstanceMade = 0x10000000u;

// Name buffer of a special (31 characters and a terminator).
constexpr int32_t kZuboSpecialNameSize = 32;

// The animation state of an object whose animation lives outside the scene:
// a copy of the record and the clip it plays.
struct ZuboSpecialAnim {
    QoSceneTrack record;
    const void* clip;
};

// The body operations of a level object, set by the object that owns the
// special (unset: the query answers 1, the hook does nothing).
using ZuboBodyQueryFn = int32_t (*)(ZuboSpecial* special);
using ZuboBodyHookFn = int32_t (*)(ZuboSpecial* special, int32_t value);

class ZuboSpecial : public CSListLink<ZuboSpecial> {
public:
    // Binds the scene object (null: none) and takes its start state.
    explicit ZuboSpecial(SceneObject* object = nullptr);
    // Unlinks from the owner list, releases a scene object it made and its
    // own animation block.
    virtual ~ZuboSpecial();
    ZuboSpecial(const ZuboSpecial&) = delete;
    ZuboSpecial& operator=(const ZuboSpecial&) = delete;

    // A special made from a definition (another special) for `owner`, with a
    // scene object of its own and a unique name; see the .cpp. Null without
    // a definition.
    static ZuboSpecial* CreateFromDefinition(const ZuboSpecial* definition, ZuboSpecialList* owner,
                                             const QoMtx* matrix, int32_t noOwnAnimation);
    // The next number of the name counter, and its reset.
    static void ResetNameCounterForTests();

    // Gives the special an animation of its own (a copy of `record` playing
    // `clip`), as a scene object with its own animation state does; the
    // animated bit and the start animation state follow the record.
    void SetOwnAnimation(const QoSceneTrack* record, const void* clip);

    // Start state and small accessors.
    int32_t StartVisible() const { return (flags & kZuboSpecialStartVisible) ? 1 : 0; }
    int32_t StartBodyAwake() const { return (flags & kZuboSpecialStartAwake) ? 1 : 0; }
    int32_t StartPlaying() const { return (flags & kZuboSpecialStartPlaying) ? 1 : 0; }
    int32_t StartPreRoll() const { return (flags & kZuboSpecialStartPreRoll) ? 1 : 0; }
    int32_t StartLoop() const { return (flags & kZuboSpecialStartLoop) ? 1 : 0; }
    float GetStartTime() const { return startTime; }
    float GetStartSpeed() const { return startSpeed; }
    float GetStartAlpha() const { return startAlpha; }
    // The scene object's alpha byte / 255 (1 without a scene object).
    float GetAlpha() const { return sceneObject ? float(sceneObject->alpha) / 255.0f : 1.0f; }
    // The scene object's alpha byte from alpha x 255, truncated and kept
    // within 0..255 (NaN: 0).
    void SetAlpha(float alpha);
    // The start animation bits (playing, pre-roll, loop) as progress bits.
    uint16_t StartAnimProgress() const;
    uint16_t GetFlags() const { return flags; }
    bool TestScriptFlags(uint16_t mask) const { return (scriptFlags & mask) != 0; }
    void SetScriptFlags(uint16_t mask, int32_t on) {
        scriptFlags = uint16_t(on ? (scriptFlags | mask) : (scriptFlags & ~mask));
    }

    // Matrix.
    // The cached world matrix, refreshed from the scene object first unless
    // the special is animated and not moved by an awake body.
    const QoMtx* GetWorldMatrix() const;
    void SetWorldMatrix(const QoMtx* matrix);
    // Writes the matrix straight into the scene object (the cached world
    // matrix and any animation record are left alone) and refreshes it.
    void SetSceneMatrix(const QoMtx* matrix);
    void SetPosition(const QoVec& point);
    // The translation of the cached world matrix.
    QoVec GetPosition() const {
        return QoVec{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]};
    }
    // The clip's matrix at `time` (relative: combined with the start matrix
    // or the world matrix, fully or by translation only); 0 without an
    // animation record (out: the scene object's matrix when relative, else
    // the identity), else 1.
    int32_t EvalAnimMatrix(float time, QoMtx* out, int32_t relative, int32_t translationOnly,
                           int32_t fromStart);

    // Animation.
    void SetMinAnimLevel(int32_t level, int32_t keepHigher);
    // One frame of `dt` seconds; 1 while playing, when the matrix was pushed
    // or when an effect is bound, else 0.
    int32_t UpdateAnim(float dt);
    // Frames of its clip, 0 when not animated.
    float GetAnimLength() const;
    // Shows frame `frame` (when it differs from the applied time, or when
    // forced).
    void SetAnimTime(float frame, bool force = false);
    void SetAnimHold(int32_t on);
    // Sets or clears the playing bit of its animation record (nothing
    // without one).
    void SetAnimPlaying(int32_t on);
    // The frame at which a forward-playing animation stops (0: its end).
    void SetAnimStop(float frame);
    // The animation record (own block or scene track), null when none. A
    // special made from a definition without a block of its own has none:
    // its scene object shows the definition's special, whose track is the
    // definition's.
    QoSceneTrack* GetAnimInstance() const;
    // The clip the record plays, null when none.
    const void* GetAnimClip() const;

    // Physics body (physics-driven specials with a body only).
    Entity* GetBody() const;
    int32_t SetBodyEnabled(int32_t on);
    int32_t RestoreBodyEnabled() { return SetBodyEnabled(StartBodyAwake()); }
    // Whether the body is awake and not frozen (0 without one).
    int32_t IsBodyAwake() const;
    // The body simulated (on) or frozen with its velocities zeroed (off);
    // nothing when it is so already. 0 without a body.
    int32_t SetPhysicsActive(int32_t on);
    // The body's velocities; zero without a moving body.
    QoVec GetLinearVelocity() const;
    QoVec GetAngularVelocity() const;
    void AddVelocity(const QoVec& v);
    // Sets a moving body's velocity and wakes it.
    void SetVelocity(const QoVec* v);
    void AddAngularVelocity(const QoVec& v);
    void SetAngularVelocity(const QoVec& v);
    void AddForceAtPoint(const QoVec& force, const QoVec& point);
    int32_t CallBodyHook(int32_t value);
    int32_t BodyQuery();

    // State: the once-only move to the front, then the record's Restore, or
    // the start state without a record.
    void Reset(ZuboSpecialProgress* record);
    // Joins the active specials at the front of its list when it has a list
    // and plays an animation of its own or an emitter (nothing when it is
    // already active); the list's Update steps the active ones.
    void Activate() { MoveToFrontOnce(); }
    bool IsActive() const { return (flags & kZuboSpecialAtFront) != 0; }

    // Level helpers.
    // The position of its scene object (its world position without one).
    void GetScenePosition(QoVec* out) const;
    // The scene special handle; null without a scene object.
    const QoHSpecial* GetHandle() const;
    // Its own name when made from a definition, else its scene object's;
    // null without either.
    const char* GetName() const;
    // A run-time instance (scene object flag byte bit 0).
    bool IsRunTimeInstance() const;
    // The scene instance's dynamic flag (0x80 of its flags word); the
    // special's own byte without an instance.
    int32_t IsDynamic() const;
    void SetDynamic(int32_t on);
    int32_t IsEnabled() const { return (flags & kZuboSpecialEnabled) ? 1 : 0; }

    // The leading words copied from a definition: the owner record a
    // special made for a gizmo or a set belongs to.
    void* ownerRecord = nullptr;
    SceneObject* sceneObject = nullptr;
    ZuboSpecialList* owner = nullptr;
    const ZuboSpecial* definition = nullptr;
    uint16_t flags = kZuboSpecialEnabled;
    uint16_t scriptFlags = 0;
    int16_t effectIndex = -1;
    float startTime = 0.0f;
    float startSpeed = 0.0f;
    float startAlpha = 1.0f;
    QoMtx startMatrix = {};
    mutable QoMtx worldMatrix = {};  // refreshed by GetWorldMatrix
    ZuboSpecialAnim* ownAnim = nullptr;
    // Speed scale of the level animation sets (0 means 1).
    float speedScale = 0.0f;
    float animStop = 0.0f;  // SetAnimStop's frame, 0 none
    uint8_t dynamic = 0;    // the dynamic flag of a special without a scene instance
    ZuboBodyQueryFn bodyQuery = nullptr;
    ZuboBodyHookFn bodyHook = nullptr;
    char name[kZuboSpecialNameSize] = {};
    // Its place in the list it was added to (the list's count then): the
    // entry of its progress record.
    uint16_t index = 0;

    // Binds the scene object and takes the start state from it (matrix,
    // visibility, body, alpha, effect, animation).
    void Bind(SceneObject* object);
    // A scene object made for the special and kept in it (a stand-alone
    // SceneInstance or a plain SceneObject), released with it.
    SceneObject* MakeObject(bool standAlone);
    // Releases the scene object the special made: the kept one, or a copy
    // made through the definition's scene object (told to remove itself).
    void ReleaseObject();
    // The special a scene object points back at (SceneObject::gameRecord),
    // null none. The object points back at the special that bound it last
    // while both exist.
    static ZuboSpecial* OfSceneObject(const SceneObject* object);

private:
    // Visibility, physics-driven bit, body state and alpha at level start.
    void TakeStartState();
    void TakeStartAnimation(const QoSceneTrack* record);
    void MoveToFrontOnce();
    // The clip's matrix at the frame combined with the world matrix.
    void Combine(const QoMtx* anim, QoMtx* out) const;
    void Push(const QoMtx* m, float frameTime, int32_t flag);

    // The scene object it reads its matrix from (see GetWorldMatrix); false
    // when there is none to read.
    bool ReadObjectMatrix(QoMtx* out) const;

    alignas(16) unsigned char madeObject[sizeof(SceneInstance)];
    bool madeObjectLive = false;
    SceneObject* copiedObject = nullptr;  // made by the definition's Duplicate
    int32_t copiedSlot = -1;              // the scene slot it was made in
    bool copiedListed = false;            // a manager of that slot listed it
    // The object that points back at the special (null none), kept so that
    // either end can undo the link without reading the other once gone.
    SceneObject* backLinked = nullptr;
    void LinkBack(SceneObject* object);
    friend void LevelProp_objectGone(SceneObject* object);
};

// The saved state of a list's specials: one record per special index (null
// where none), made once from the list and freed with it.
class SpecialSystemProgress {
public:
    // Room for the list's count (at least two entries) and a record of the
    // fitting variant for each special whose index is below the count.
    explicit SpecialSystemProgress(ZuboSpecialList* list);
    virtual ~SpecialSystemProgress();
    SpecialSystemProgress(const SpecialSystemProgress&) = delete;
    SpecialSystemProgress& operator=(const SpecialSystemProgress&) = delete;

    ZuboSpecialProgress* Item(int32_t i) const {
        return items && i >= 0 && i < count ? items[i] : nullptr;
    }

    ZuboSpecialProgress** items = nullptr;
    int32_t count = 0;
};

// The object through which a kinematic body of the level's physics shows
// the scene special (made by the physics manager when the level links, after
// the level's gizmos made their copies of the special), null when none does.
// The physics managers' rigid objects are searched for the special's owner,
// so that nothing is read through an address no manager lists.
SceneObject* ZuboSpecial_KinematicBodyOf(const QoHSpecial* special);

// The list of the special objects of a level or level set. Active specials
// (those that play an animation of their own or an emitter) are kept at the
// front, so that the frame's Update visits only them.
class ZuboSpecialList {
public:
    ZuboSpecialList() = default;
    // Deletes every special of the list.
    ~ZuboSpecialList();
    ZuboSpecialList(const ZuboSpecialList&) = delete;
    ZuboSpecialList& operator=(const ZuboSpecialList&) = delete;

    ZuboSpecial* Head() const { return specials.Head(); }
    // Links a special made elsewhere at the end, its index the list's count
    // before; the list owns it after.
    void Link(ZuboSpecial* special);
    // Unlinks and deletes the special (nothing when it is not listed).
    void Delete(ZuboSpecial* special);
    // Deletes every special and empties the list.
    void Clear();
    // The first enabled special whose name equals `name` ignoring case; one
    // not made from a definition before a copy.
    ZuboSpecial* FindByName(const char* name) const;
    // The first enabled special not made from a definition whose scene
    // handle equals `handle` (all three words).
    ZuboSpecial* FindBySpecial(const QoHSpecial* handle) const;
    // The first special bound to the scene object (and made for `owner`
    // when one is given); null for a null object.
    ZuboSpecial* FindByObject(const SceneObject* object, const void* owner) const;
    // The first special whose name equals `name` ignoring case (and made for
    // `owner` when one is given), copies included.
    ZuboSpecial* FindByNameAndOwner(const char* name, const void* owner) const;
    // The specials whose name starts with `prefix` (ignoring case), in list
    // order, at most `max` into `out`; the number found (0 for an empty or
    // null prefix, a null array or max <= 0).
    int32_t FindAllByPrefix(const char* prefix, ZuboSpecial** out, int32_t max) const;
    // The first physics-held special whose body is `body`; null for null.
    ZuboSpecial* FindByBody(const Entity* body) const;
    // The first enabled special whose world position is within 0.01 of the
    // point on every axis; null when none.
    ZuboSpecial* FindAtPosition(const QoVec& point) const;
    // A new special made from `definition` at `matrix` for the owner record,
    // linked to the list (ZuboSpecial::CreateFromDefinition with its own
    // animation) and active at once when it plays one. `attachNow` is kept
    // for the callers' sake. Null for a null definition.
    ZuboSpecial* Add(const ZuboSpecial* definition, const QoMtx* matrix, void* ownerRecord,
                     int32_t attachNow);
    // A new special bound to the scene object for `owner`, linked to the
    // list; null without a scene object.
    ZuboSpecial* Create(SceneObject* object, void* owner);
    int32_t Count() const { return specials.Count(); }

    // One frame of `dt` seconds over the active specials at the front: each
    // steps its animation; one that neither animates nor has an emitter any
    // more moves to the back and stops being active. activeCount is the
    // number visited.
    void Update(float dt);

    // The state of the list's specials: a new record filled with their
    // current state (null for an empty list); their current or start state
    // into a record (specials at or past its count are passed by); and the
    // record given back to them (each special without an entry, or every
    // special for a null record, returns to its start state).
    SpecialSystemProgress* CreateProgress();
    void StoreProgress(SpecialSystemProgress* progress);
    void StoreInitialProgress(SpecialSystemProgress* progress);
    void RestoreProgress(SpecialSystemProgress* progress);

    // Level start: every special of the list reset from the record paired
    // with it in `records` (the first pair naming it), to its start state
    // without one. Specials may move to the front while this runs.
    struct Restore {
        ZuboSpecial* special;
        ZuboSpecialProgress* record;
    };
    void ResetAll(const Restore* records, int32_t count);
    // The progress record that fits the special (Anim for animated
    // specials, Matrix for specials whose matrix is saved), filled with its
    // start state; the caller deletes it. Null for a null special.
    static ZuboSpecialProgress* MakeProgress(ZuboSpecial* special);

    CSListHeader<ZuboSpecial> specials;
    int32_t editorScene = -1;  // the scene registration of a level set, -1 none
    int16_t context = -1;      // passed to the specials it makes
    uint16_t activeCount = 0;  // the active specials the last Update visited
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

// The object index under which bolt hits on the special are reported: its
// place in the list it was added to; -1 for a null special or one that no
// list holds.
int32_t ZuboSpecial_GetHitIndex(const ZuboSpecial* special);
