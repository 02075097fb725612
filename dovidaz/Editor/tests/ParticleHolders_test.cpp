/*
 * Checks the editor's particle and part holders from class registration through to live particles
 * and flying parts. The fixture fills a small particle type table and names two part definitions,
 * and the tests then create holders through the two global helpers. Values go in through editor
 * properties or straight into holder fields, and the helpers' updates turn them into emissions
 * that are read back from the effect pools. Helpers, tables and pools are global, so they are
 * reset around each test, and the tables must be filled before a type name is looked up.
 */
#include "dovidaz/Editor/ParticleHolders.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ParticleHoldersTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        ParticleTypesResetForTests();
        PartDefsResetForTests();
        // The holder classes list a first property typed by the Placeable class, so that class has
        // to be registered before theirs.
        ASSERT_NE(Placeable::RegisterClass(), nullptr);
        for (ParticleType& t : store)
            t = ParticleType{};
        for (int32_t i = 0; i < 4; ++i)
            entries[i] = &store[i];
        // Entry 0 takes up an index but is no usable type: looking up "null" is expected to give
        // -1, not 0.
        std::strcpy(store[0].name, "null");
        std::strcpy(store[1].name, "Smoke");
        std::strcpy(store[2].name, "Sparks");
        std::strcpy(store[3].name, "Steam");
        // The global table points into this fixture's own arrays, so it is valid only while the
        // fixture lives.
        g_particleTypeTable = ParticleTypeTable{entries, 4, store, 4};
        // Part definitions have no such placeholder, so index 0 is a real definition here.
        std::strcpy(PartDefTable[0].name, "Plank");
        std::strcpy(PartDefTable[1].name, "Barrel");
    }
    void TearDown() override {
        ParticleTypesResetForTests();
        PartDefsResetForTests();
        RegistryTest::TearDown();
    }

    template <class Helper>
    PlaceableHolder* Make(Helper& helper, int32_t slot) {
        // The second argument is the scene slot, which the holder later reports from
        // GetSceneIndex.
        ObjectCreateArgs args{0, slot};
        return static_cast<PlaceableHolder*>(static_cast<Placeable*>(
            static_cast<PlaceableBase*>(helper.CreateObject(nullptr, 0, 0, nullptr, &args))));
    }
    // Property access takes an untyped address, which has to be that of the PlaceableBase part.
    // Converting the holder pointer directly to void* could give a different address, because the
    // cast back cannot adjust for the base class.
    static void* Obj(PlaceableHolder* h) { return static_cast<PlaceableBase*>(h); }

    ParticleType store[4];
    ParticleType* entries[4];
};

TEST_F(ParticleHoldersTest, ClassesListTheirPropertiesAndJoinTheEditor) {
    EdClassInterfaceList placeables;
    placeables.Add(&g_partsHelper);  // an earlier interface: the particle helper is second
    EdClassInfo* particles = ParticlesHelper::RegisterClass(&placeables);
    EdClassInfo* parts = PartsHelper::RegisterClass(nullptr);
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(parts, nullptr);
    EXPECT_STREQ(particles->categoryPath, "Level Editor.Placeable");
    // The mask demands bits 0, 19 and 27 and leaves the other flags free.
    EXPECT_EQ(particles->flags & 0x8080001u, 0x8080001u);
    EXPECT_EQ(parts->flags & 0x8080001u, 0x8080001u);
    EXPECT_EQ(particles->classInterface, &g_particlesHelper);

    const struct {
        const char* name;
        // A type of -1 means the index is not compared. It stands for the class-typed entry, which
        // is checked with IsClassTyped after the loop.
        int32_t type;
        uint32_t flags;
    } expected[] = {{"Placeable", -1, 0},
                    {"Type", kEdTypeString, 0},
                    {"Particles Per Second", kEdTypeInt, 0},
                    {"StateAtInit", kEdTypeInt, 0},
                    {"State", kEdTypeInt, kEdRefNotStreamed}};
    std::vector<EdRef*> refs;
    for (EdRef* r = particles->properties.Head(); r; r = r->Next())
        refs.push_back(r);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(refs.size(), std::size(expected));
    for (size_t i = 0; i < refs.size(); ++i) {
        EXPECT_STREQ(refs[i]->name, expected[i].name);
        if (expected[i].type >= 0) {
            EXPECT_EQ(refs[i]->typeIndex, expected[i].type) << expected[i].name;
        }
        EXPECT_EQ(refs[i]->flags & kEdRefNotStreamed, expected[i].flags) << expected[i].name;
    }
    EXPECT_TRUE(refs[0]->IsClassTyped());
    EXPECT_EQ(refs[1]->count, 32);
    EXPECT_NE(parts->FindRef("Parts Per Second", 0), nullptr);
    EXPECT_TRUE(g_edSubSystems.Contains(&g_particlesHelper));
    EXPECT_TRUE(g_edSubSystems.Contains(&g_partsHelper));
    ParticlesHelper::RegisterClass(nullptr);  // joins the subsystems once
    EXPECT_EQ(g_edSubSystems.GetCount(), 2);

    PlaceableHolder* p = Make(g_particlesHelper, 5);
    PlaceableHolder* q = Make(g_partsHelper, 6);
    EXPECT_STREQ(p->GetName(), "particleholder");
    EXPECT_STREQ(q->GetName(), "partholder");
    // The parts helper was already in the list given at registration, so the particle helper got
    // number 2, and its objects carry that number.
    EXPECT_EQ(p->classNumber, 2);
    EXPECT_EQ(p->GetSceneIndex(), 5);
    EXPECT_EQ(q->GetSceneIndex(), 6);
    // A new holder is switched on but has rate 0 and type index 0. That index is the null entry
    // for particles, while for parts it is the first definition.
    EXPECT_EQ(p->state, 1);
    EXPECT_EQ(p->stateAtInit, 1);
    EXPECT_EQ(p->typeIndex, 0);
    EXPECT_EQ(p->rate, 0);
    EXPECT_STREQ(p->typeName, "");
    VuMtx identity;
    QoMtxSetIdentity(&identity);
    // The comparison is bytewise, so even a negative zero in the matrix would fail it.
    EXPECT_EQ(std::memcmp(&p->matrix, &identity, sizeof identity), 0);
    p->radius = 2.5f;
    EXPECT_EQ(p->GetBoundRadius(), 2.5f);

    // The rate is an int field of the holder.
    const int32_t rate = 12;
    EXPECT_GT(particles->FindRef("Particles Per Second", 0)->SetValue(Obj(p), kEdTypeInt, &rate, 4),
              0);
    EXPECT_EQ(p->rate, 12);
}

TEST_F(ParticleHoldersTest, TypeNamesAreLookedUpInTheirOwnTable) {
    EdClassInfo* particles = ParticlesHelper::RegisterClass(nullptr);
    EdClassInfo* parts = PartsHelper::RegisterClass(nullptr);
    PlaceableHolder* p = Make(g_particlesHelper, 0);
    PlaceableHolder* q = Make(g_partsHelper, 0);
    EdRef* particleType = particles->FindRef("Type", 0);
    EdRef* partType = parts->FindRef("Type", 0);

    // The same lookup runs against two tables. "steam" finds "Steam" at 3, so case is ignored,
    // while "Smoke" is particle type 1 but gives -1 for a part holder.
    const struct {
        EdRef* ref;
        PlaceableHolder* holder;
        const char* text;
        int32_t index;
    } cases[] = {{particleType, p, "steam", 3}, {particleType, p, "null", -1},
                 {particleType, p, "Fog", -1},  {partType, q, "Barrel", 1},
                 {partType, q, "Plank", 0},     {partType, q, "Smoke", -1}};
    for (const auto& c : cases) {
        c.ref->SetValue(Obj(c.holder), kEdTypeString, c.text, int32_t(std::strlen(c.text) + 1));
        EXPECT_EQ(c.holder->typeIndex, c.index) << c.text;
        // The text is kept exactly as written even when the lookup fails: "Fog" leaves index -1
        // and still reads back as "Fog", and "steam" does not become "Steam".
        char back[32];
        c.ref->GetValue(Obj(c.holder), kEdTypeString, back, sizeof back);
        EXPECT_STREQ(back, c.text);
    }

    // The name field holds 32 bytes, so 40 characters are cut to 31 plus the terminator.
    const std::string longName(40, 'x');
    particleType->SetValue(Obj(p), kEdTypeString, longName.c_str(), int32_t(longName.size() + 1));
    EXPECT_EQ(std::string(p->typeName), longName.substr(0, 31));
    // The byte count has to bound the copy, as there is no terminator to stop at. The field still
    // holds 31 x's, so the setter must also end the text after the fourth character.
    char unterminated[4] = {'S', 'm', 'o', 'k'};
    particleType->SetValue(Obj(p), kEdTypeString, unterminated, 4);
    EXPECT_STREQ(p->typeName, "Smok");

    char none[8];
    // Without an object the getter still answers with a text, and 5 counts the four letters of
    // "None" plus the terminator.
    EXPECT_EQ(particleType->GetValue(nullptr, kEdTypeString, none, sizeof none), 5);
    EXPECT_STREQ(none, "None");

    // The two states are separate fields, and the 7 shows that a value other than 0 or 1 is stored
    // unchanged.
    const int32_t off = 0, seven = 7;
    particles->FindRef("State", 0)->SetValue(Obj(p), kEdTypeInt, &off, 4);
    particles->FindRef("StateAtInit", 0)->SetValue(Obj(p), kEdTypeInt, &seven, 4);
    EXPECT_EQ(p->state, 0);
    EXPECT_EQ(p->stateAtInit, 7);
    int32_t read = -1;
    particles->FindRef("StateAtInit", 0)->GetValue(Obj(p), kEdTypeInt, &read, 4);
    EXPECT_EQ(read, 7);
}

TEST_F(ParticleHoldersTest, EmittingHoldersEmitTurnedAQuarterAboutX) {
    // A particle holder needs state 1 and a type above 0, a part holder state 1 and a type of at
    // least 0. The part row with state 2 shows that nonzero is not enough.
    const struct {
        bool particle;
        int32_t state, type;
        bool emits;
    } holders[] = {{true, 1, 2, true},  {true, 1, 0, false}, {true, 1, -1, false},
                   {true, 0, 3, false}, {false, 1, 0, true}, {false, 1, -1, false},
                   {false, 2, 1, false}};
    // The particle system with types 1 to 3 (spread and variation 0: every
    // particle starts at the emission point).
    ParticlesStartForTests(3);
    for (int32_t i = 1; i <= 3; ++i) {
        ParticleType* t = Particles_GetType(i);
        t->emitterVariation[0] = t->emitterVariation[1] = t->emitterVariation[2] = 0.0f;
        // At speed 1 a particle's velocity equals the emission axis itself, so it can be compared
        // directly with a matrix row below.
        t->emitterVelocity = 1.0f;
    }
    std::vector<PlaceableHolder*> made;
    for (const auto& h : holders) {
        PlaceableHolder* holder = h.particle ? Make(g_particlesHelper, 0) : Make(g_partsHelper, 0);
        holder->state = h.state;
        holder->typeIndex = h.type;
        holder->rate = 30;
        holder->SetPosition(4.0f, 5.0f, 6.0f);
        made.push_back(holder);
    }
    g_particlesHelper.Update(0.25f);
    // The parts holder of definition 0 ("Plank", drawing nothing, straight
    // up at 1 unit a second) emits 30 a second over half a second.
    PartDefTable[0].instances[0] = kPartInstanceNull;
    PartDefTable[0].launchSpeed = 1.0f;
    g_partsHelper.Update(0.5f);
    // 30 a second for 0.5 s makes 15, with one fewer allowed for rounding in the time steps. A
    // second emitting part holder would push the count past the upper bound.
    EXPECT_GE(Parts_CountLive(), 14);
    EXPECT_LE(Parts_CountLive(), 15);
    // Only type 2 emitted: 30 a second over 0.25 s on the 1/30 s grid.
    for (int32_t i : {1, 3})
        EXPECT_EQ(Particles_GetType(i)->ownedEmitters[0], -1);
    const ParticleEmitter* e = Particles_GetEmitter(Particles_GetType(2)->ownedEmitters[0]);
    ASSERT_NE(e, nullptr);
    // 30 x 0.25 is 7.5, so either 7 or 8 particles may have been started.
    EXPECT_GE(e->slotsInUse, 7);
    EXPECT_LE(e->slotsInUse, 8);
    const QoParticle& first = Particles_BlockSlots(e->blocks[0])[0];
    EXPECT_FLOAT_EQ(first.start[0], 4.0f);
    EXPECT_FLOAT_EQ(first.start[2], 6.0f);
    // The emission frame is the holder's matrix turned a quarter about x
    // (its translation dropped): the particles leave along the turned up axis.
    VuMtx turned = made[0]->matrix;
    // Angles count 0x10000 to a full turn, which makes 0x4000 a quarter.
    QoMtxPreRotateX(&turned, 0x4000);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(e->emissionFrame.m[r][c], turned.m[r][c]);
    // Row 1 is the up axis, and its turned form is the launch direction.
    EXPECT_FLOAT_EQ(first.velocity[0], turned.m[1][0]);
    EXPECT_FLOAT_EQ(first.velocity[1], turned.m[1][1]);
    EXPECT_FLOAT_EQ(first.velocity[2], turned.m[1][2]);
    const FlyingPart& part = FlyingParts_Pool[0];
    // The launch runs along z after the turn, so a z of still 6 means the part has been placed but
    // not yet moved.
    EXPECT_FLOAT_EQ(part.matrix.m[3][2], 6.0f);
    EXPECT_FLOAT_EQ(part.velocity.y, turned.m[1][1]);
    EXPECT_FLOAT_EQ(part.velocity.z, turned.m[1][2]);
    ParticleSystemResetForTests();
}

TEST_F(ParticleHoldersTest, ResetAllSwitchesHoldersBackOn) {
    PlaceableHolder* p = Make(g_particlesHelper, 0);
    PlaceableHolder* q = Make(g_partsHelper, 0);
    // For a particle holder, hiding it and switching it off are the same thing, so its state drops
    // to 0.
    p->SetVisible(0);
    q->SetVisible(0);  // a part holder's visibility is not its state
    EXPECT_EQ(p->state, 0);
    EXPECT_EQ(q->state, 1);
    q->state = 0;
    q->stateAtInit = 0;
    EdSubSystem* particles = &g_particlesHelper;
    EdSubSystem* parts = &g_partsHelper;
    particles->ResetAll();
    parts->ResetAll();
    // Each holder ends with its state equal to its stateAtInit: the default 1 for the particle
    // holder, the 0 set above for the part holder.
    EXPECT_EQ(p->state, 1);
    EXPECT_EQ(q->state, 0);
}

TEST_F(ParticleHoldersTest, RemovingASceneDeletesItsHolders) {
    ParticlesHelper::RegisterClass(nullptr);
    PlaceableHolder* a = Make(g_particlesHelper, 3);
    PlaceableHolder* b = Make(g_particlesHelper, 4);
    // This third holder shares slot 3 with the first, and the slot 4 holder was made between them,
    // so removal has to carry on past a holder it keeps.
    Make(g_particlesHelper, 3);
    a->SetName("first");
    g_particlesHelper.OnSceneRemoved(3);
    EXPECT_EQ(g_particlesHelper.CountObjects(nullptr), 1);
    EXPECT_EQ(g_particlesHelper.holders.Head(), b);
    EXPECT_EQ(g_levelEditor.deletingObject, 1);
    // The deleted holder is looked up by name because its pointer no longer refers to an object.
    EXPECT_EQ(g_particlesHelper.FindObjectByName("FIRST"), nullptr);
    // Slot -1 matches no holder here, so the one in slot 4 stays.
    g_particlesHelper.OnSceneRemoved(-1);
    EXPECT_EQ(g_particlesHelper.CountObjects(nullptr), 1);
}

}  // namespace
