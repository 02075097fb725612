/*
 * Sets up and takes down the global state that navigation tests run on: memory pools, the editor
 * class registry, scene slots, the load region and the framework. The kits save the globals they
 * replace and put them back in Give or in a destructor, so they have to be undone in roughly the
 * reverse order of their set-up. NavSceneTest ties them together for one scene in slot 0. Other
 * helpers build small convex graphs, place creatures on them, log framework events, and write a
 * scene to bytes and load it again.
 */
#include "dovidaz/ai/tests/navkit.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/PolyPlane.h"

void GraphPools::Take() {
    savedListPool = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&nav.pool);
    g_aiNavPool = &nav.pool;
    PolyPlaneResetForTests();
    QoRandResetForTests();
}

// The resets run while nav.pool is still the default list pool, so list nodes they might release
// meet the pool they came from.
void GraphPools::Give() {
    ConvexGraphResetForTests();
    PolyPlaneResetForTests();
    QoRandResetForTests();
    CMListBase::SetDefaultNodePool(savedListPool);
}

// Slot -1 stands for the global things: they hang on a ThingMetaManager made for the scene. Any
// other slot is used as an index into the level editor's scenes and must be valid there.
NavScene::NavScene(int32_t sceneSlot) : slot(sceneSlot) {
    manager.sceneIndex = slot;
    things.SetAIManager(&manager);
    if (slot == -1) {
        // Read before the new ThingMetaManager is built and put back after it is destroyed, so
        // neither step can leave the global changed.
        savedMeta = g_thingMetaManager;
        meta = std::make_unique<ThingMetaManager>();
        meta->globalManager = &things;
        return;
    }
    savedOwner = g_levelEditor.scenes[slot].owner;
    g_levelEditor.scenes[slot].owner = &things;
    g_levelEditor.AddSceneRecord(&things);
}

NavScene::~NavScene() {
    // The pointer also tells which branch the constructor took. The things are unhooked before the
    // meta manager goes, as they outlive it.
    if (meta) {
        meta->globalManager = nullptr;
        meta.reset();
        g_thingMetaManager = savedMeta;
    } else {
        g_levelEditor.RemoveSceneRecord(&things);
        g_levelEditor.scenes[slot].owner = savedOwner;
    }
    things.SetAIManager(nullptr);
}

VuVec GraphPoint(float x, float y, float z, float w) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// The corner (x, z) is the lowest one and the square grows towards +x and +z: x = 10, z = 0, size
// = 5 gives (10,0), (10,5), (15,5), (15,0). The list points at locals, so those pointers are good
// only during CreateNode.
ConvexNode* GraphSquare(ConvexGraph* graph, float x, float z, float size, float y) {
    VuVec corners[4] = {GraphPoint(x, y, z), GraphPoint(x, y, z + size),
                        GraphPoint(x + size, y, z + size), GraphPoint(x + size, y, z)};
    CMList<VuVec*> points;
    for (VuVec& c : corners)
        points.AddTail(&c);
    return graph->CreateNode(points);
}

#include "dovidaz/ai/LinkKinds.h"

void GraphGameLinkKinds() {
    static const char* const kNames[] = {
        "Jump",      "DoubleJump",  "HighJump",   "BigJump",    "Grapple",
        "WhipSwing", "Climb",       "LedgeMove",  "UseHatch",   "NoDestCheck",
        "JumpNow",   "DontJumpNow", "ForGoodies", "ForBaddies",
    };
    // A kind's bit is its place in the table: Jump 0x1, Grapple 0x10, ForGoodies 0x1000,
    // ForBaddies 0x2000. The flags set below rely on this, so a new name belongs at the end.
    uint32_t bit = 0x1;
    for (const char* name : kNames) {
        AILinkKind_Register(name, name, bit, nullptr, 0);
        bit <<= 1;
    }
    AIGraph_SetBaseLinkFlags(0);
    AIGraph_SetJumpLinkFlags(0x1);
    AIGraph_SetDoubleJumpLinkFlags(0x2, 1.2f);
    AIGraph_SetHighJumpLinkFlags(0x4, 1.24f);
    AIGraph_SetBigJumpLinkFlags(0x8);
    AIGraph_SetExclusiveLinkMaskA(0x1000);
    AIGraph_SetExclusiveLinkMaskB(0x2000);
}

void FrameworkStrings::Take() {
    saved = g_frameworkPool;
    g_frameworkPool = &pool.pool;
}

void FrameworkStrings::Give() { g_frameworkPool = saved; }

// All registry tables are cut from one block of 0x40000 bytes owned by the kit. When Init fails
// the framework pool has already been swapped, so Give is needed after a false result too.
bool EdRegistryKit::Take(EdClassInterfaceList* placeables) {
    constexpr uintptr_t kTables = 0x40000;
    strings.Take();
    savedPlaceables = g_levelEditor.placeables;
    tables.reset(new uint8_t[kTables]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
    if (!g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity, kEdTypeCapacity,
                                kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity))
        return false;
    g_edClassRegistry.RegisterBuiltInTypes();
    g_levelEditor.placeables = placeables;
    return true;
}

void EdRegistryKit::Give() {
    EdClassRegistryResetForTests();
    LevelEditorResetForTests();
    // Follows the level editor's reset, which could otherwise wipe the restored value.
    g_levelEditor.placeables = savedPlaceables;
    strings.Give();
}

int NavEventLog::OnEvent(int32_t eventId, FrameworkEventData* data) {
    // deletingObject is sampled now, as it may have changed by the time a test reads the log.
    Heard h{eventId, nullptr, nullptr, nullptr, g_levelEditor.deletingObject};
    if (eventId == kFrameworkEventObjectCreated) {
        auto* e = static_cast<ObjectCreatedEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
        h.parent = e->parent;
    } else if (eventId == kFrameworkEventObjectDeleted) {
        auto* e = static_cast<ObjectDeletedEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
        h.parent = e->parent;
    } else if (objectEventsOnly) {
        return 1;
    } else if (eventId == 0x8008) {  // an attribute (the name) changed
        auto* e = static_cast<ObjectAttributeEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
    }
    heard.push_back(h);
    return 1;
}

int32_t NavEventLog::Count(int32_t id) const {
    int32_t n = 0;
    for (const Heard& h : heard)
        n += h.id == id ? 1 : 0;
    return n;
}

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Serialise/EdStream.h"

// The 16 spare bytes leave room to round the start up to a multiple of 16: data at an address
// ending in 8 starts 8 bytes later and the full region still fits.
NavStreamKit::NavStreamKit() : region(size_t(kLevelEditorLoadRegionSize) + 16) {
    LevelEditor& e = g_levelEditor;
    savedLoadStart = e.loadStart;
    savedLoadEnd = e.loadEnd;
    savedLoadCursor = e.loadCursor;
    savedCurrent = e.currentSceneSlot;
    e.loadStart = (reinterpret_cast<uintptr_t>(region.data()) + 15) & ~uintptr_t(15);
    e.loadEnd = e.loadStart + kLevelEditorLoadRegionSize;
    bool listed = false;
    for (BaseEditor* b = e.editors.Head(); b; b = b->Next())
        listed = listed || b == &g_classEditor;
    // Listed only when absent, and remembered, so the destructor removes just what was added here.
    if (!listed) {
        e.editors.InsertAfter(&g_classEditor, nullptr);
        listedClassEditor = true;
    }
}

NavStreamKit::~NavStreamKit() {
    LevelEditor& e = g_levelEditor;
    if (listedClassEditor && e.editors.Contains(&g_classEditor))
        e.editors.Remove(&g_classEditor);
    e.loadStart = savedLoadStart;
    e.loadEnd = savedLoadEnd;
    e.loadCursor = savedLoadCursor;
    e.currentSceneSlot = savedCurrent;
}

std::string NavStreamKit::Write(int32_t slot, const char* suffix) {
    std::string space(1 << 20, '\0');
    const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    const int32_t current = g_levelEditor.currentSceneSlot;
    g_levelEditor.currentSceneSlot = slot;
    {
        EdFileOutputStream out;
        out.Open(handle);
        out.sceneFilter = slot;
        out.layerFilter = g_edClassRegistry.FindLayerIndex(suffix);
        ObjectCreateArgs args{1, slot};
        g_levelEditor.WriteSections(&out, &args);
        out.Close();
    }
    g_levelEditor.currentSceneSlot = current;
    // The write position is the length of the output, and it has to be read while the handle is
    // open. A negative answer gives an empty string.
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    return space.substr(0, size_t(size > 0 ? size : 0));
}

// The bytes come by value: the loader gets a writable copy that lives until the call returns. The
// result is -1 when LoadFile stores no answer.
int32_t NavStreamKit::Read(std::string bytes, int32_t slot, const char* suffix) {
    LevelEditor& e = g_levelEditor;
    const int32_t current = e.currentSceneSlot;
    e.currentSceneSlot = slot;
    LevelLayerFile layer = {g_edClassRegistry.FindLayerIndex(suffix), int32_t(bytes.size()),
                            reinterpret_cast<uint8_t*>(bytes.data())};
    LevelLayerFileList files{slot, "levels\\navkit.gsc", 1, &layer};
    int32_t answered = -1;
    ObjectCreateArgs args{1, slot};  // the objects are made in the slot
    e.LoadFile(files, nullptr, &args, 0, &answered);
    EndLoad(slot);
    e.currentSceneSlot = current;
    return answered;
}

// Does nothing unless the slot has both an AI manager and an owning thing manager. A manager held
// elsewhere is moved under that owner for the one event and then handed back to its former holder,
// if it had one.
void NavStreamKit::EndLoad(int32_t slot) {
    LevelEditor& e = g_levelEditor;
    // The framework's broadcast of the load's end reaches the managers of
    // listed thing managers only.
    AIManager* manager = AIManager::ForScene(slot);
    ThingManager* things =
        slot >= 0 && slot < kLevelEditorSceneSlots ? e.scenes[slot].owner : nullptr;
    if (manager && things) {
        ThingMetaManager* savedMeta = g_thingMetaManager;
        ThingManager* heldBy = manager->owner;
        {
            ThingMetaManager meta;
            if (heldBy != things)
                things->AddThing(manager);
            meta.AddManager(things);
            manager->OnEvent(kLevelEditorEventLoadEnds, nullptr);
            meta.RemoveManager(things);
            if (heldBy != things) {
                things->RemoveThing(manager);
                if (heldBy)
                    heldBy->AddThing(manager);
            }
        }
        g_thingMetaManager = savedMeta;
    }
}

// ---- Creatures on a graph -------------------------------------------------

#include <cmath>

// The two point at each other, so both must stay at their addresses while in use. The body is
// cleared first, as that would wipe the radius and the link.
void NavCritterWire(AICreature* creature, AIBody* body, float radius) {
    AICreature_Init(creature);
    *body = AIBody{};
    body->radius = radius;
    body->creature = creature;
    creature->body = body;
}

void NavCritterPlace(AICreature* creature, AIBody* body, const VuVec& point) {
    creature->position = point;
    if (body)
        body->position = point;
}

void NavCritterPlace(AICreature* creature, AIBody* body, float x, float y, float z) {
    NavCritterPlace(creature, body, GraphPoint(x, y, z));
}

// The squares touch along x and are joined both ways, since LinkTo is called for each direction: n
// = 3 and side = 10 gives squares at 0, 10 and 20 and asks for four links.
std::vector<ConvexNode*> GraphRow(ConvexGraph* graph, int32_t n, float side, float cost) {
    std::vector<ConvexNode*> row;
    for (int32_t i = 0; i < n; ++i)
        row.push_back(GraphSquare(graph, float(i) * side, 0, side));
    for (int32_t i = 0; i + 1 < n; ++i) {
        EXPECT_NE(row[i]->LinkTo(row[i + 1], cost), nullptr) << "join " << i;
        EXPECT_NE(row[i + 1]->LinkTo(row[i], cost), nullptr) << "join back " << i;
    }
    return row;
}

::testing::AssertionResult NavPointNear(const QoVec& got, const QoVec& want, float tolerance) {
    // Each axis is tested alone and the limit counts as near: (1, 1, 1) is within 1 of the origin,
    // though about 1.73 away. A NaN fails.
    const double t = tolerance;
    if (std::fabs(double(got.x) - double(want.x)) <= t &&
        std::fabs(double(got.y) - double(want.y)) <= t &&
        std::fabs(double(got.z) - double(want.z)) <= t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ", " << got.z << ") is not within " << tolerance
           << " of (" << want.x << ", " << want.y << ", " << want.z << ")";
}

::testing::AssertionResult NavPointNear(const QoVec& got, float x, float y, float z,
                                        float tolerance) {
    return NavPointNear(got, QoVec{x, y, z}, tolerance);
}

void NavStep(AIManager& manager, float dt) {
    ThingUpdateData d{};
    d.channelMask = 0xFFFFFFFFu;
    d.managerId = -1;
    d.frameTime = dt;
    manager.Update(0, &d);
}

// ---------------------------------------------------------------------------
// A level-editor scene with its AI manager

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/tests/edkit.h"

// Deleting through unique_ptr needs the whole EdClassesKit, and edkit.h itself includes navkit.h,
// so both are defined here where the type is complete.
NavSceneTest::NavSceneTest() : classes(std::make_unique<EdClassesKit>()) {}
NavSceneTest::~NavSceneTest() = default;

void NavSceneTest::SetUp() {
    WorldTest::SetUp();
    pools.Take();
    ASSERT_TRUE(classes->Take());
    framework = std::make_unique<GameFramework>();
    // The recorder listens before the scene is made and the AI classes are registered, so it can
    // hear events from both.
    framework->AddEventListener(&recorder);
    scene = std::make_unique<NavScene>(0);
    g_levelEditor.currentSceneSlot = 0;
    ASSERT_TRUE(RegisterAIEditorClasses(&pools.nav.pool));
}

void NavSceneTest::TearDown() {
    // The scene goes first: its destructor takes its record out of the level editor and restores
    // the slot's owner, which must happen before classes->Give resets that editor.
    scene.reset();
    classes->Give();
    ForgetGlobals();
    framework->RemoveEventListener(&recorder);
    framework.reset();
    FrameworkMemoryResetForTests();
    pools.Give();
    WorldTest::TearDown();
}
