// The vortex: a whirlwind a boss places and moves. Every update it catches
// the characters (and, through the object hooks, carryable items and
// destructible objects) near its catch centres, lifts each into a spinning
// orbit about its axis and, as its owner says, throws them toward a point
// or lets them fall. Each caught thing is a VortexDebris of the vortex's
// own list, which drives the thing's matrix until it has landed. A debris
// checks every update that its thing is still live and lets go of one that
// is not. Main thread only.
#pragma once

#include "dovidaz/Sound/SoundSample.h"
#include "game/bosses/BossAttack.h"

class Vortex;

// Debris kinds and states.
enum : int32_t {
    kVortexItem = 0,
    kVortexCharacter = 1,
    kVortexBreakable = 2,
};
enum : int32_t {
    kVortexPulledIn = 0,
    kVortexThrown = 1,
    kVortexFalling = 2,
    kVortexLanded = 3,
};

// What the vortex asks of items and destructible objects (installed by
// their kinds; null members: no such objects are caught).
struct VortexObjectHooks {
    // Calls visit(thing, context) for each item (kind 0) or each destructible
    // object whose state has its value-2 bit (kind 2) of the level.
    void (*forEach)(int32_t kind, void (*visit)(void* thing, void* context), void* context);
    bool (*isLive)(const void* thing);
    void (*getMatrix)(const void* thing, QoMtx* out);
    void (*setMatrix)(void* thing, const QoMtx* matrix);
    // A destructible object's destroyed bit (value 2 of its flag byte).
    bool (*isDestroyed)(const void* thing);
    // An item whose type has flag 0x4000000: told to let go of its holder.
    bool (*letsGo)(const void* thing);
    void (*letGo)(void* thing);
};
extern VortexObjectHooks Vortex_ObjectHooks;

class alignas(16) VortexDebris : public CSListLink<VortexDebris> {
public:
    FRAMEWORK_CLASS_ALLOCATION(VortexDebris, g_frameworkPool)
    VortexDebris(Vortex* owner, void* caught, int32_t caughtKind);
    // A live character is left standing still, out of its state.
    virtual ~VortexDebris();
    // Moves the thing; false when the debris is done (landed, or its thing
    // is no longer live).
    bool Update(float dt);
    // Whether the caught thing still exists.
    bool ThingIsLive() const;
    GameObject* Character() const {
        return kind == kVortexCharacter ? static_cast<GameObject*>(thing) : nullptr;
    }

    void* thing = nullptr;
    Vortex* vortex = nullptr;
    int32_t kind = kVortexCharacter;
    int32_t state = kVortexPulledIn;
    QoMtx matrix{};
    QoVec4 pos{};
    QoVec4 vel{};
    int32_t wobbleIndex = 0;
    int32_t spare = -1;
    int32_t orbitAngle = 0;
    float rise = 0.0f;
    float orbit = 0.0f;
    float holdTime = 0.0f;
    float age = 0.0f;
    float thrownAt = 0.0f;
    int32_t spinX = 0, spinY = 0, spinZ = 0;
    SoundHandle soundHandle{};
};

class alignas(16) Vortex : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(Vortex, g_frameworkPool)
    Vortex(BigBossManager* owner, float kept, float ring, int32_t spin);
    ~Vortex() override;
    void Update(float dt) override;
    int32_t GetType() const override { return kBossAttackVortex; }

    // Another catch centre for the next update (at most four).
    void AddCentre(const QoVec4* point);
    void CatchAround(const QoVec4* centre, float radius, bool first);
    VortexDebris* CatchCharacter(GameObject* character);
    VortexDebris* CatchObject(void* item);
    VortexDebris* CatchBreakable(void* object);
    VortexDebris* FindOrCatchCharacter(GameObject* character);
    VortexDebris* FindOrCatchObject(void* item);
    VortexDebris* FindOrCatchBreakable(void* object);
    VortexDebris* FindDebris(const void* thing) const;
    void RemoveDebris(VortexDebris* d);
    // True while the debris update runs for an owner's release request
    // (releaseAll as it stood when the update began).
    bool Releasing() const { return releasing; }

    float keptValue = 0.0f;
    float ringRadius = 0.0f;
    int32_t spinSpeed = 0;
    QoVec4 throwTarget{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t throwOut = 0;
    uint8_t releaseAll = 0;
    float maxRise = 1.5f;
    float maxOrbit = 0.5f;
    uint8_t on = 0;
    float strength = 0.0f;
    int32_t centreCount = 0;
    QoVec4 centres[5] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    QoVec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 axisTarget{0.0f, 0.0f, 0.0f, 1.0f};
    CSListHeader<VortexDebris> debris;
    int32_t catchKinds = -1;
    int32_t caughtSound = -1;
    int32_t fixedOrbit = 0;
    // Characters the catch leaves alone (the owner's riders), null none.
    const GameObject* spared[2] = {nullptr, nullptr};

private:
    VortexDebris* Catch(void* thing, int32_t kind);
    bool releasing = false;
};

void VortexResetForTests();
