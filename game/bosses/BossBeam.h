// The boss beam: a straight beam from a start point along a direction that
// grows to its length, stops at walls and (as the boss asks) at physics
// objects and characters, hurts the player characters it touches through
// the boss and shows the effects, particles and burn decals the boss
// supplies. The boss keeps the launcher for the whole fight and calls Fire
// every frame it wants the beam on; the launcher never finishes by itself.
// Main thread only.
#pragma once

#include "game/bosses/BossAttack.h"

struct VfxBeamDef;

class alignas(16) BeamAttackLauncher : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(BeamAttackLauncher, g_frameworkPool)
    // The beam grows from 0 when neither maxLength nor growSpeed is -1.
    BeamAttackLauncher(BigBossManager* owner, const VfxBeamDef* vfx, float maxLength,
                       float growSpeed);
    // Stops the boss's beam effect.
    ~BeamAttackLauncher() override;
    // Keeps the beam on for two updates from start along direction; a length
    // of -1 keeps the current one.
    void Fire(const QoVec4* from, const QoVec4* along, float newLength);
    void Update(float dt) override;
    // The boss's end object at the end point, faded out as the end rises
    // above the ground (gone from 2 up).
    void Draw() override;
    int32_t GetType() const override { return kBossAttackBeam; }
    // The scale along the beam of the boss's beam effect: the cut length
    // over the effect's length (1 until the growing beam first reaches it,
    // and for an effect length of -1).
    float VfxScale(float vfxLength) const;
    // The end object's fade (0: not drawn).
    float EndAlpha() const;

    int32_t stopAtCharacters = 0;
    float characterRadius = 0.0f;
    int32_t noDecals = 0;
    int32_t noCharacterTest = 0;
    const VfxBeamDef* beamVfx = nullptr;
    int32_t beamHandle = -1;
    int32_t typeHandle = -1;
    int32_t impactHandle = -1;
    QoVec4 start{0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 direction{0.0f, 0.0f, 1.0f, 1.0f};
    float length = 5.0f;
    float hitLength = 0.0f;
    uint8_t fullLength = 0;
    float maxLength = -1.0f;
    float growSpeed = -1.0f;
    QoVec4 end{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t hitCharacter = 0;
    uint8_t hit = 0;
    float groundDistance = 10.0f;
    int32_t decalCount = 0;
    int32_t framesLeft = 0;
};

// The distance along from..from + along (0 to 1) at which a sphere of the
// radius moving along it first touches the upright capsule of the
// character's body; -1 when it never does.
float BossBeam_SweepCharacter(const QoVec* from, const QoVec* along, float radius,
                              const GameObject* character);

// What the beam's last update did, for inspection.
struct BossBeamRecord {
    float vfxScale = 0.0f;  // the scale given to the boss's beam effect
    int32_t vfxUpdates = 0;
};
extern BossBeamRecord BossBeam_Record;
void BossBeamResetForTests();
