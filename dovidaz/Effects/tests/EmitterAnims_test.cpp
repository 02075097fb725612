// Level emitter animations: the file's versions and hostile files, the
// triggers that drive an instance's animation, the entries that follow the
// instance, the slot bookkeeping and the editing operations, on a small
// particle system and a scene of two instances (the first animated).
#include "dovidaz/Effects/EmitterAnims.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

QoMtx EmitterAnimsTestIdentity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}
const QoMtx kEmitterAnimsTestIdentity = EmitterAnimsTestIdentity();

struct AnmFileBytes {
    std::vector<uint8_t> out;
    AnmFileBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
        return *this;
    }
    AnmFileBytes& Int(int32_t v) { return Raw(&v, 4); }
    AnmFileBytes& Float(float v) { return Raw(&v, 4); }
    AnmFileBytes& Short(int16_t v) { return Raw(&v, 2); }
    AnmFileBytes& Name(const char* name, size_t size) {
        char field[20] = {};
        std::strncpy(field, name, size);
        return Raw(field, size);
    }
    // A record head: the instance name, the counts (events from version 2)
    // and the trigger.
    AnmFileBytes& Head(int32_t version, const char* instance, int32_t emitters, int32_t events,
                       int32_t mode = kAnmPlay, int32_t sw = -1, float distance = 0.0f) {
        Name(instance, 20).Int(emitters);
        if (version >= 2)
            Int(events);
        return Int(mode).Int(sw).Float(distance).Float(0.5f);
    }
    // An emitter entry; the burst word in the version's form.
    AnmFileBytes& Entry(int32_t version, const char* type, float burst, float x = 0.0f,
                        int16_t angleZ = 0) {
        Name(type, 16);
        if (version == 5)
            Float(burst);
        else
            Int(int32_t(burst));
        Int(0).Float(x).Float(1.0f).Float(0.0f);
        if (version >= 3)
            Short(angleZ).Short(0);
        return *this;
    }
    AnmFileBytes& Event(const char* name) {
        return Name(name, 16).Int(1).Float(50.0f).Float(0.0f).Float(0.0f).Float(0.0f);
    }
    AnmFileBytes& Values(int32_t version) {
        return version >= 4 ? Float(1.0f).Float(2.0f).Float(3.0f) : *this;
    }
};

struct EmitterAnimsTest : FileLayerTest {
    QoVec camera{0.0f, 0.0f, 0.0f};
    QoSceneInstance instances[2] = {};
    QoSceneTrack tracks[1] = {};
    QoSceneDrawBlock draw{};
    QoScene scene{};

    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        ParticlesStartForTests(2);
        PtlLibraryResetForTests();
        EmitterCallsResetForTests();
        AnmResetForTests();
        Particles_SetCameraPoint(&camera);
        for (int32_t i = 0; i < 2; ++i) {
            instances[i].matrix = kEmitterAnimsTestIdentity;
            instances[i].baseMatrix = kEmitterAnimsTestIdentity;
            instances[i].flags = kQoInstanceVisible;
            instances[i].visibilityIndex = i;
        }
        instances[0].name = "wheel";
        instances[1].name = "door_of_the_big_shed";  // 20 characters
        instances[1].matrix.m[3][0] = 10.0f;
        instances[1].baseMatrix.m[3][0] = 10.0f;
        // The wheel's track: its matrix stands 5 m along z.
        tracks[0].mtx = kEmitterAnimsTestIdentity;
        tracks[0].mtx.m[3][2] = 5.0f;
        tracks[0].time = 7.0f;
        instances[0].anim = &tracks[0].mtx;
        instances[0].trackIndex = 0;
        draw.instances = instances;
        draw.instanceCount = 2;
        scene.draw = &draw;
        scene.tracks = tracks;
        scene.trackCount = 1;
        mk("levels");
    }
    void TearDown() override {
        AnmResetForTests();
        PtlLibraryResetForTests();
        ParticleSystemResetForTests();
        EmitterCallsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        FileLayerTest::TearDown();
    }
    std::string Put(const AnmFileBytes& b, const char* name = "levels/a.anm") {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.out.data()), std::streamsize(b.out.size()));
        return root + name;
    }
    // A version 6 file of one record on the wheel with the entries.
    int32_t LoadWheel(std::initializer_list<const char*> types, int32_t mode = kAnmPlay,
                      int32_t events = 0) {
        AnmFileBytes b;
        b.Int(6).Int(1).Head(6, "wheel", int32_t(types.size()), events, mode, 3, 4.0f);
        for (const char* t : types)
            b.Entry(6, t, 0.0f);
        for (int32_t i = 0; i < events; ++i)
            b.Event("ev");
        b.Values(6);
        return Anm_Load(Put(b).c_str(), &scene, 1);
    }
    static const AnimEmitterRecord& Record(int32_t i) { return g_anmTable.records[i]; }
};

TEST_F(EmitterAnimsTest, ARecordKeepsTheBodyThePhysicsWorldHasForItsInstance) {
    PholmWorld* world = new PholmWorld(8);
    RigidBody* wheelBody = PholmMakeSphereBody(1.0f, 0.5f);
    RigidBody* stray = PholmMakeSphereBody(1.0f, 0.5f);  // in no world
    ASSERT_TRUE(world->AddEntity(wheelBody));
    QoSceneInstanceInfo info{};
    info.instances = instances;
    info.instanceCount = 2;
    scene.instanceInfo = &info;
    instances[0].owner = wheelBody;
    instances[1].owner = stray;
    World_SetPhysicsWorld(world);
    AnmFileBytes b;
    b.Int(6)
        .Int(2)
        .Head(6, "wheel", 0, 0)
        .Values(6)
        .Head(6, "door_of_the_big_shed", 0, 0)
        .Values(6);
    ASSERT_EQ(Anm_Load(Put(b).c_str(), &scene, 1), 0);
    EXPECT_EQ(Record(0).physicsBody, wheelBody);
    // An object word the world does not hold is no body.
    EXPECT_EQ(Record(1).physicsBody, nullptr);
    World_SetPhysicsWorld(nullptr);
    scene.instanceInfo = nullptr;
    world->RemoveEntity(wheelBody);
    delete wheelBody;
    delete stray;
    delete world;
}

TEST_F(EmitterAnimsTest, EachVersionReadsItsFieldsWithTheDefaultsOfTheOthers) {
    struct Row {
        int32_t version;
        float burst;
        int32_t wantBurst;
        bool events, angles, values;
    } const rows[] = {
        {1, 3.0f, 180, false, false, false},  // a frame count: n x 60
        {2, 0.0f, 0, true, false, false},    {3, -3.0f, 20, true, true, false},  // -60 / n
        {4, -2.0f, 30, true, true, true},    {5, 2.75f, 2, true, true, true},  // a float, truncated
        {6, 45.0f, 45, true, true, true},
    };
    for (const Row& r : rows) {
        AnmResetForTests();
        AnmFileBytes b;
        b.Int(r.version)
            .Int(1)
            .Head(r.version, "wheel", 1, 1)
            .Entry(r.version, "test02", r.burst, 2.0f, 0x4000);
        if (r.version >= 2)
            b.Event("ev");
        b.Values(r.version);
        const int32_t slot = Anm_Load(Put(b).c_str(), &scene, 9);
        ASSERT_EQ(slot, 0) << r.version;
        const AnimEmitterRecord& rec = Record(0);
        EXPECT_EQ(rec.instanceIndex, 0) << r.version;
        EXPECT_EQ(rec.instanceId, &instances[0]) << r.version;
        EXPECT_EQ(rec.emitterCount, 1) << r.version;
        EXPECT_EQ(rec.entryBursts[0], r.wantBurst) << r.version;
        EXPECT_FLOAT_EQ(rec.entryOffsets[0].x, 2.0f) << r.version;
        EXPECT_EQ(rec.entryAngles[0][0], r.angles ? 0x4000 : 0) << r.version;
        EXPECT_EQ(rec.eventCount, r.events ? 1 : 0) << r.version;
        EXPECT_FLOAT_EQ(rec.valueC, r.values ? 3.0f : 0.0f) << r.version;
        EXPECT_EQ(rec.entryTypes[0], -1);
        EXPECT_EQ(rec.entryHandles[0], -1);
        EXPECT_FLOAT_EQ(rec.lastAnimTime, 0.99f);
        EXPECT_EQ(rec.physicsBody, nullptr) << "no physics world";
        EXPECT_EQ(g_anmTable.count, 1);
        EXPECT_EQ(g_anmTable.slots[0].value, 9);
        EXPECT_EQ(g_anmTable.slots[0].inUse, 1);
        EXPECT_EQ(g_anmTable.slots[0].active, 0);
    }
}

TEST_F(EmitterAnimsTest, RefusedFilesTakeNoSlot) {
    AnmFileBytes v7;
    v7.Int(7).Int(0);
    const std::string seven = Put(v7, "levels/v7.anm");
    AnmFileBytes v6;
    v6.Int(6).Int(0);
    const std::string fine = Put(v6, "levels/v6.anm");
    AnmFileBytes cut;
    cut.Int(6);
    const std::string shortFile = Put(cut, "levels/cut.anm");
    EXPECT_EQ(Anm_Load(seven.c_str(), &scene), -1);
    EXPECT_EQ(Anm_Load((root + "levels/none.anm").c_str(), &scene), -1);
    EXPECT_EQ(Anm_Load(fine.c_str(), nullptr), -1);
    EXPECT_EQ(Anm_Load(shortFile.c_str(), &scene), -1);
    for (const AnmSlot& s : g_anmTable.slots)
        EXPECT_EQ(s.inUse, 0);
    // Eight loads fill the slots; a ninth finds none.
    for (int32_t i = 0; i < kAnmSlots; ++i)
        EXPECT_EQ(Anm_Load(fine.c_str(), &scene), i);
    EXPECT_EQ(Anm_Load(fine.c_str(), &scene), -1);
    EXPECT_EQ(g_anmTable.slots[0].value, -1);
}

TEST_F(EmitterAnimsTest, ExtraEntriesAndUnknownInstancesAreSkippedAndTheNextRecordStillReads) {
    AnmFileBytes b;
    b.Int(6).Int(4);
    // Ten entries and ten events: the first 8 of each are kept.
    b.Head(6, "wheel", 10, 10);
    for (int32_t i = 0; i < 10; ++i)
        b.Entry(6, "test01", float(i));
    for (int32_t i = 0; i < 10; ++i)
        b.Event("ev");
    b.Values(6);
    // No instance of that name: the record stays free.
    b.Head(6, "nothing", 1, 0).Entry(6, "test01", 0.0f).Values(6);
    // Matched over its first 19 characters, whatever follows.
    b.Head(6, "door_of_the_big_sheX", 0, 0).Values(6);
    // A negative count reads as none.
    b.Head(6, "wheel", -5, -1).Values(6);
    ASSERT_EQ(Anm_Load(Put(b).c_str(), &scene), 0);
    EXPECT_EQ(Record(0).emitterCount, 8);
    EXPECT_EQ(Record(0).entryBursts[7], 7);
    EXPECT_EQ(Record(0).eventCount, 8);
    EXPECT_EQ(Record(1).instanceIndex, 1) << "read into the unknown name's place";
    EXPECT_EQ(Record(2).instanceIndex, 0);
    EXPECT_EQ(Record(2).emitterCount, 0);
    EXPECT_EQ(Record(2).eventCount, 0);
    EXPECT_EQ(Record(3).instanceIndex, -1);
    EXPECT_EQ(g_anmTable.count, 3);
}

TEST_F(EmitterAnimsTest, CutAndHostileFilesEndTheReadWithTheRecordsBeforeThem) {
    struct Row {
        const char* what;
        int32_t emitters;
        size_t cutTail;  // bytes taken off the end
    } const rows[] = {
        {"a cut second record", 1, 6},
        {"a vast entry count", 0x7FFFFFFF, 0},
    };
    for (const Row& r : rows) {
        AnmResetForTests();
        AnmFileBytes b;
        b.Int(6).Int(1000);  // more records than the table holds
        b.Head(6, "wheel", 0, 0).Values(6);
        b.Head(6, "wheel", r.emitters, 0).Entry(6, "test01", 0.0f).Values(6);
        b.out.resize(b.out.size() - r.cutTail);
        ASSERT_EQ(Anm_Load(Put(b).c_str(), &scene), 0) << r.what;
        EXPECT_EQ(g_anmTable.count, 1) << r.what;
        EXPECT_EQ(Record(1).instanceIndex, -1) << r.what;
    }
}

TEST_F(EmitterAnimsTest, TheTableCapsWhatAFileAdds) {
    AnmFileBytes b;
    b.Int(6).Int(kAnmRecords);
    for (int32_t i = 0; i < kAnmRecords; ++i)
        b.Head(6, "wheel", 0, 0).Values(6);
    const std::string file = Put(b);
    ASSERT_EQ(Anm_Load(file.c_str(), &scene), 0);
    EXPECT_EQ(g_anmTable.count, kAnmRecords);
    // A second file reads no record; the table stays whole.
    ASSERT_EQ(Anm_Load(file.c_str(), &scene), 1);
    EXPECT_EQ(g_anmTable.count, kAnmRecords);
    Anm_UnloadSlot(0);
    EXPECT_EQ(g_anmTable.count, 0);
    EXPECT_EQ(g_anmTable.slots[0].inUse, 0);
    EXPECT_EQ(g_anmTable.slots[0].scene, nullptr);
}

TEST_F(EmitterAnimsTest, AContinuousEntryFollowsTheAnimatedInstance) {
    ASSERT_EQ(LoadWheel({"test01"}), 0);
    Anm_UpdateAll(0.1f);  // the slot is not active yet
    EXPECT_EQ(Record(0).entryHandles[0], -1);
    Anm_ActivateSlots();
    EXPECT_EQ(g_anmTable.slots[0].active, 1);
    Anm_UpdateAll(0.1f);
    const AnimEmitterRecord& r = Record(0);
    EXPECT_EQ(r.entryTypes[0], 1);
    const ParticleEmitter* e = Particles_GetEmitter(r.entryHandles[0]);
    ASSERT_NE(e, nullptr);
    // The entry's offset (0, 1, 0) in the frame of the track's matrix.
    EXPECT_FLOAT_EQ(e->position.x, 0.0f);
    EXPECT_FLOAT_EQ(e->position.y, 1.0f);
    EXPECT_FLOAT_EQ(e->position.z, 5.0f);
    EXPECT_FLOAT_EQ(r.lastAnimTime, 7.0f);
    // The track moves on and turns a quarter about y: the emitter goes with
    // it, and so does its emission frame.
    tracks[0].mtx = kEmitterAnimsTestIdentity;
    tracks[0].mtx.m[0][0] = 0.0f;
    tracks[0].mtx.m[0][2] = -1.0f;
    tracks[0].mtx.m[2][0] = 1.0f;
    tracks[0].mtx.m[2][2] = 0.0f;
    tracks[0].mtx.m[3][0] = 3.0f;
    tracks[0].flags |= kQoTrackBackwards;
    const int32_t handle = r.entryHandles[0];
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(r.entryHandles[0], handle) << "the same emitter";
    EXPECT_FLOAT_EQ(e->position.x, 3.0f);
    EXPECT_FLOAT_EQ(e->emissionFrame.m[0][2], -1.0f);
    EXPECT_FLOAT_EQ(r.lastAnimTime, -7.0f) << "the reverse bit negates the time";
    // Hidden, the instance's emitters are released.
    instances[0].flags = 0;
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(r.entryHandles[0], -1);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
}

TEST_F(EmitterAnimsTest, UnknownTypesAndNamedEventsGoOnTheFirstUpdate) {
    ASSERT_EQ(LoadWheel({"missing", "test02", "gone", "test01"}, kAnmPlay, 2), 0);
    Anm_ActivateSlots();
    Anm_UpdateAll(0.1f);
    const AnimEmitterRecord& r = Record(0);
    ASSERT_EQ(r.emitterCount, 2);
    EXPECT_EQ(r.entryTypes[0], 2);
    EXPECT_EQ(r.entryTypes[1], 1);
    EXPECT_EQ(r.entryTypes[2], -1);
    EXPECT_NE(Particles_GetEmitter(r.entryHandles[0]), nullptr);
    EXPECT_NE(Particles_GetEmitter(r.entryHandles[1]), nullptr);
    EXPECT_EQ(r.entryHandles[2], -1);
    EXPECT_EQ(r.eventCount, 0);
}

TEST_F(EmitterAnimsTest, ABurstEntryEmitsAtItsPointEachUpdate) {
    AnmFileBytes b;
    b.Int(6).Int(1).Head(6, "door_of_the_big_shed", 1, 0).Entry(6, "test02", 12.0f).Values(6);
    ASSERT_EQ(Anm_Load(Put(b).c_str(), &scene), 0);
    Anm_ActivateSlots();
    const int32_t before = g_particlesLastEmit.calls;
    Anm_UpdateAll(0.25f);
    EXPECT_EQ(g_particlesLastEmit.calls, before + 1);
    EXPECT_EQ(g_particlesLastEmit.type, 2);
    EXPECT_EQ(g_particlesLastEmit.count, 12);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.duration, 0.25f);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.x, 10.0f);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.y, 1.0f);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.velocity.y, 0.0f);
    EXPECT_EQ(Record(0).entryHandles[0], -1);
}

TEST_F(EmitterAnimsTest, TheTriggersDriveTheAnimation) {
    constexpr uint32_t play = kQoTrackPlaying, loop = kQoTrackLoop;
    struct Row {
        int32_t mode, sw;
        uint8_t on;      // the switch's value
        float distance;  // of the trigger (the wheel is 5 m from the camera)
        uint32_t before, after;
        float time;  // the track's time after (7 untouched)
    } const rows[] = {
        {kAnmPlayWhileSwitch, 3, 1, 0, 0, play, 7},
        {kAnmPlayWhileSwitch, 3, 0, 0, play | loop, loop, 7},
        {kAnmPlayWhileSwitch, 200, 1, 0, play, 0, 7},  // outside the table: off
        {kAnmPlayWhileSwitch, -1, 1, 0, play, 0, 7},
        {kAnmStartOnSwitch, 3, 1, 0, loop | kQoTrackBackwards, play, 1},
        {kAnmStartOnSwitch, 3, 1, 0, play | loop, play, 7},  // playing: no restart
        {kAnmStartOnSwitch, 3, 0, 0, loop, 0, 7},
        {kAnmLoopWhileSwitch, 3, 1, 0, 0, play | loop, 7},
        {kAnmLoopWhileSwitch, 3, 0, 0, play, play | loop, 7},  // play stays
        {kAnmPlayWhileNear, 0, 0, 6.0f, 0, play, 7},
        {kAnmPlayWhileNear, 0, 0, 4.0f, play, 0, 7},
        {kAnmStartWhenNear, 0, 0, 6.0f, loop, play, 1},
        {kAnmStartWhenNear, 0, 0, 4.0f, loop, 0, 7},
        {kAnmLoopWhileNear, 0, 0, 6.0f, 0, play | loop, 7},
        {kAnmLoopWhileNear, 0, 0, 4.0f, play, play | loop, 7},
        {kAnmReset, 0, 0, 0, play | loop, loop, 1},
        {kAnmPlay, 0, 0, 0, 0, play, 7},
        {kAnmPlayLooped, 0, 0, 0, 0, play | loop, 7},
        {99, 0, 0, 0, loop, loop, 7},
    };
    for (const Row& r : rows) {
        AnmResetForTests();
        ASSERT_EQ(LoadWheel({}, r.mode), 0);
        g_anmTable.records[0].triggerSwitch = r.sw;
        g_anmTable.records[0].triggerDistance = r.distance;
        g_particleSwitches[3] = r.on;
        tracks[0].flags = r.before;
        tracks[0].time = 7.0f;
        Anm_ActivateSlots();
        Anm_UpdateAll(0.1f);
        EXPECT_EQ(tracks[0].flags, r.after) << "mode " << r.mode << " switch " << r.sw;
        EXPECT_FLOAT_EQ(tracks[0].time, r.time) << "mode " << r.mode;
    }
    g_particleSwitches[3] = 1;
}

TEST_F(EmitterAnimsTest, PlayOnlyEntriesRunWhileTheAnimationPlays) {
    ASSERT_EQ(LoadWheel({"test01"}, 0), 0);
    g_anmTable.records[0].entryPlayOnly[0] = 1;
    Anm_ActivateSlots();
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(Record(0).entryHandles[0], -1);
    tracks[0].flags = kQoTrackPlaying;
    Anm_UpdateAll(0.1f);
    EXPECT_NE(Record(0).entryHandles[0], -1);
    tracks[0].flags = 0;
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(Record(0).entryHandles[0], -1) << "no entry ran: released";
}

TEST_F(EmitterAnimsTest, StoppingUnloadingAndUpdatingOneRecord) {
    ASSERT_EQ(LoadWheel({"test01", "test02"}), 0);
    Anm_ActivateSlots();
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(Particles_EmittersInUse(), 2);
    const QoHSpecial wheel{&scene, nullptr, &instances[0]};
    const QoHSpecial door{&scene, nullptr, &instances[1]};
    EXPECT_EQ(Anm_FindRecord(&wheel), 0);
    EXPECT_EQ(Anm_FindRecord(&door), -1);
    EXPECT_FLOAT_EQ(Anm_Distance(0), 5.0f);
    EXPECT_FLOAT_EQ(Anm_Distance(5), 0.0f);

    Anm_StopSlot(0);
    EXPECT_EQ(g_anmTable.slots[0].active, 0);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(Record(0).entryHandles[0], -1);

    // One record with the caller's matrix: only for its own instance.
    QoMtx at = kEmitterAnimsTestIdentity;
    at.m[3][1] = 2.0f;
    EXPECT_EQ(Anm_UpdateRecord(0, &door, &at, nullptr, 0.1f), -1);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(Anm_UpdateRecord(0, &wheel, &at, nullptr, 0.1f), 1);
    const ParticleEmitter* e = Particles_GetEmitter(Record(0).entryHandles[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->position.y, 3.0f);

    Anm_UnloadSlot(0);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(Record(0).instanceIndex, -1);
    EXPECT_EQ(g_anmTable.count, 0);
    EXPECT_EQ(g_anmTable.slots[0].value, -1);
    EXPECT_EQ(Anm_FindRecord(&wheel), -1);
}

TEST_F(EmitterAnimsTest, EditingAddsRecordsEntriesAndEventsAtTheCursor) {
    Anm_SetEditScene(&scene);
    AnmEditorState& e = g_anmTable.editor;
    // The cursor near the door: it and no record are selected; beyond the
    // given reach nothing is.
    e.cursor = {9.0f, 0.0f, 0.0f};
    EXPECT_EQ(Anm_PickInstance(0.5f), -1);
    EXPECT_EQ(Anm_PickInstance(), 1);
    EXPECT_EQ(e.selectedRecord, -1);

    // Records come from the hint on, wrapping past the last.
    g_anmTable.hint = kAnmRecords - 1;
    EXPECT_EQ(Anm_AddRecord(1), kAnmRecords - 1);
    EXPECT_EQ(Anm_AddRecord(0), 0);
    EXPECT_EQ(Anm_AddRecord(7), -1) << "no such instance";
    EXPECT_EQ(g_anmTable.count, 2);
    EXPECT_EQ(Record(0).slot, Record(kAnmRecords - 1).slot);
    EXPECT_EQ(g_anmTable.slots[e.editSlot].scene, &scene);
    EXPECT_EQ(Anm_PickInstance(), 1);
    EXPECT_EQ(e.selectedRecord, kAnmRecords - 1);

    // Entries and events at world points land in the instance's space.
    e.currentType = 2;
    e.currentAngles[0] = 0x2000;
    e.currentEventId = 4;
    const QoVec point{11.0f, 2.0f, 0.0f};
    EXPECT_EQ(Anm_AddEmitter(&point), 0);
    const QoVec other{10.0f, 0.0f, 3.0f};
    EXPECT_EQ(Anm_AddEmitter(&other), 1);
    const AnimEmitterRecord& r = Record(kAnmRecords - 1);
    EXPECT_STREQ(r.entryNames[0], "test02");
    EXPECT_FLOAT_EQ(r.entryOffsets[0].x, 1.0f);
    EXPECT_FLOAT_EQ(r.entryOffsets[0].y, 2.0f);
    EXPECT_EQ(r.entryBursts[0], 60);
    EXPECT_EQ(r.entryAngles[0][0], 0x2000);
    EXPECT_EQ(Anm_AddEvent(&other), 0);
    EXPECT_EQ(r.eventIds[0], 4);
    EXPECT_EQ(r.eventModes[0], 1);
    EXPECT_FLOAT_EQ(r.eventTimes[0], 50.0f);
    EXPECT_FLOAT_EQ(r.eventOffsets[0].z, 3.0f);
    e.cursor = {10.0f, 0.0f, 2.5f};
    EXPECT_EQ(Anm_PickEmitter(), 1);
    EXPECT_EQ(Anm_PickEvent(), 0);
    Anm_RemoveEmitter(kAnmRecords - 1, 0);
    EXPECT_EQ(r.emitterCount, 1);
    EXPECT_FLOAT_EQ(r.entryOffsets[0].z, 3.0f);
    EXPECT_EQ(r.entryTypes[1], -1);
    Anm_RemoveEmitter(kAnmRecords - 1, 5);  // beyond the count: nothing
    EXPECT_EQ(r.emitterCount, 1);
    // An event with an id survives the update; the preview holds the
    // selected record's animation at its start.
    Anm_ActivateSlots();
    e.selectedRecord = 0;
    e.preview = 1;
    Anm_UpdateAll(0.1f);
    EXPECT_EQ(r.eventCount, 1);
    EXPECT_FLOAT_EQ(tracks[0].time, 1.0f);

    Anm_RemoveRecord(kAnmRecords - 1);
    EXPECT_EQ(g_anmTable.count, 1);
    // When every record is taken a new one is refused.
    for (int32_t i = 1; i < kAnmRecords; ++i)
        ASSERT_NE(Anm_AddRecord(0), -1) << i;
    EXPECT_EQ(Anm_AddRecord(0), -1);
}

}  // namespace
