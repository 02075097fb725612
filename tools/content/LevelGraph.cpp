// A level's AI graph: the "ainode" lines of a "level" block, each a flat
// convex node of the level's one graph,
//   ainode <x y z> <width depth>   a rectangle of the graph: the middle of
//                                  its floor, its size along x and along z
// Nodes that share a border are joined both ways by an edge over it, its
// cost the distance between the nodes' middles. The graph is made by the
// game's own graph code in an AI manager of a level-editor scene and written
// as the level's "_ai_graph" layer file (levels/<folder>/<file>_ai_graph.led)
// by the level editor's writer, which the level load reads back into the
// level's AI manager. A level without such lines has no graph file.
#include "tools/content/LevelGraph.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cmath>
#include <memory>
#include <vector>

namespace content {

namespace {

// The level's limits.
constexpr float kLevelGraphFar = 10000.0f;
constexpr int32_t kLevelGraphMaxNodes = 256;

bool LevelGraphFail(const Where& at, const std::string& reason, Error* error) {
    if (error)
        *error = {at, reason};
    return false;
}

// One "ainode" line: where its floor's middle is and its size.
struct LevelGraphNode {
    Where at;
    float middle[3];
    float width;
    float depth;
};

}  // namespace

LevelGraphScene::LevelGraphScene() : pool_("content tool: AI graph") {
    savedFrameworkPool_ = g_frameworkPool;
    savedNodePool_ = CMListBase::GetDefaultNodePool();
    savedStringPool_ = GetStringMemoryManager();
    savedNavPool_ = g_aiNavPool;
    block_.reset(new uint8_t[kRegion]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
    uintptr_t end = cursor + kRegion;
    if (!pool_.CarveRegion(&cursor, &end, kRegion - 16))
        return;
    pool_.Init();
    g_frameworkPool = &pool_;
    CMListBase::SetDefaultNodePool(&pool_);
    g_aiNavPool = &pool_;
    PolyPlaneResetForTests();
    tables_.reset(new uint8_t[kTables]);
    uintptr_t at = reinterpret_cast<uintptr_t>(tables_.get());
    if (!g_edClassRegistry.Init(&at, at + kTables, kEdClassCapacity, kEdTypeCapacity,
                                kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity))
        return;
    g_edClassRegistry.RegisterBuiltInTypes();
    g_levelEditor.placeables = nullptr;
    if (!Placeable::RegisterClass() || !RegisterAIEditorClasses(&pool_))
        return;
    things_ = std::make_unique<ThingManager>("content tool: AI graph", 2);
    manager_ = std::make_unique<AIManager>();
    manager_->sceneIndex = LevelGraphScene::kSlot;
    things_->SetAIManager(manager_.get());
    g_levelEditor.scenes[LevelGraphScene::kSlot].owner = things_.get();
    g_levelEditor.AddSceneRecord(things_.get());
    g_levelEditor.editors.InsertAfter(&g_classEditor, nullptr);
    load_.resize(size_t(kLevelEditorLoadRegionSize) + 16);
    g_levelEditor.loadStart = (reinterpret_cast<uintptr_t>(load_.data()) + 15) & ~uintptr_t(15);
    g_levelEditor.loadEnd = g_levelEditor.loadStart + kLevelEditorLoadRegionSize;
    g_levelEditor.loadCursor = g_levelEditor.loadStart;
    ok_ = true;
}

LevelGraphScene::~LevelGraphScene() {
    if (g_levelEditor.editors.Contains(&g_classEditor))
        g_levelEditor.editors.Remove(&g_classEditor);
    if (things_) {
        g_levelEditor.RemoveSceneRecord(things_.get());
        g_levelEditor.scenes[LevelGraphScene::kSlot].owner = nullptr;
        things_->SetAIManager(nullptr);
    }
    manager_.reset();  // its graphs go back to the pool
    things_.reset();
    NavEdHelpersResetForTests();
    NavEdPlacesResetForTests();
    LinkKindsResetForTests();
    OutlinesResetForTests();
    ConvexGraphResetForTests();
    PolyPlaneResetForTests();
    EdClassRegistryResetForTests();
    LevelEditorResetForTests();
    FrameworkMemoryResetForTests();
    // The pools of whoever runs the tool in its own process (a test that
    // builds data and then loads it) are theirs again.
    g_frameworkPool = savedFrameworkPool_;
    CMListBase::SetDefaultNodePool(savedNodePool_);
    SetStringMemoryManager(savedStringPool_);
    g_aiNavPool = savedNavPool_;
}

ConvexGraph* LevelGraphScene::NewGraph() {
    ObjectCreateArgs args{1, LevelGraphScene::kSlot};
    return static_cast<ConvexGraph*>(NavEd_Create(ConvexGraphHelper::Instance(), &args, nullptr));
}

std::vector<uint8_t> LevelGraphScene::Write() {
    std::vector<uint8_t> space(kFile);
    const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    if (handle <= 0)
        return {};
    const int32_t current = g_levelEditor.currentSceneSlot;
    g_levelEditor.currentSceneSlot = LevelGraphScene::kSlot;
    {
        EdFileOutputStream out;
        out.Open(handle);
        out.sceneFilter = LevelGraphScene::kSlot;
        out.layerFilter = g_edClassRegistry.FindLayerIndex("_ai_graph");
        ObjectCreateArgs args{1, LevelGraphScene::kSlot};
        g_levelEditor.WriteSections(&out, &args);
        out.Close();
    }
    g_levelEditor.currentSceneSlot = current;
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    if (size <= 0 || size >= int64_t(space.size()))
        return {};
    space.resize(size_t(size));
    return space;
}

void LevelGraphScene::Read(std::vector<uint8_t> bytes) {
    LevelLayerFile layer = {g_edClassRegistry.FindLayerIndex("_ai_graph"), int32_t(bytes.size()),
                            bytes.data()};
    LevelLayerFileList list{LevelGraphScene::kSlot, "levels\\graph", 1, &layer};
    ObjectCreateArgs args{1, LevelGraphScene::kSlot};
    int32_t slot = -1;
    g_levelEditor.LoadFile(list, nullptr, &args, 0, &slot);
}

bool IsLevelGraphKeyword(const std::string& keyword) { return keyword == "ainode"; }

bool BuildLevelGraph(const Block& block, const std::string& folder, const std::string& file,
                     Files& files, Error* error) {
    std::vector<LevelGraphNode> nodes;
    for (const Line& l : block.lines) {
        if (!IsLevelGraphKeyword(l.keyword))
            continue;
        float v[5];
        if (!ReadNumbers(l, 0, 5, v, error))
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v[i]) > kLevelGraphFar)
                return LevelGraphFail(l.at, "a position of \"ainode\" is within 10000 m", error);
        for (int i = 3; i < 5; ++i)
            if (!(v[i] > 0.0f) || v[i] > kLevelGraphFar)
                return LevelGraphFail(l.at, "an AI node's size is from above 0 to 10000 m", error);
        if (int32_t(nodes.size()) >= kLevelGraphMaxNodes)
            return LevelGraphFail(l.at, "a level's AI graph holds at most 256 nodes", error);
        nodes.push_back({l.at, {v[0], v[1], v[2]}, v[3], v[4]});
    }
    if (nodes.empty())
        return true;

    LevelGraphScene session;
    if (!session.Ok())
        return LevelGraphFail(block.at, "the AI editor classes could not be set up", error);
    ConvexGraph* graph = session.NewGraph();
    if (!graph)
        return LevelGraphFail(block.at, "no room for the AI graph", error);
    std::vector<ConvexNode*> made;
    for (const LevelGraphNode& n : nodes) {
        // The corners wound so that the node's inside lies on the positive
        // side of its sides (its normal up).
        const float x0 = n.middle[0] - 0.5f * n.width, x1 = n.middle[0] + 0.5f * n.width;
        const float z0 = n.middle[2] - 0.5f * n.depth, z1 = n.middle[2] + 0.5f * n.depth;
        const float y = n.middle[1];
        VuVec corners[4];
        corners[0].Set(x0, y, z0, 1.0f);
        corners[1].Set(x0, y, z1, 1.0f);
        corners[2].Set(x1, y, z1, 1.0f);
        corners[3].Set(x1, y, z0, 1.0f);
        CMList<VuVec*> points;
        for (VuVec& c : corners)
            points.AddTail(&c);
        ConvexNode* node = graph->CreateNode(points);
        if (!node)
            return LevelGraphFail(n.at, "no room for the AI node", error);
        // Overlapping nodes would give a point two floors.
        for (size_t i = 0; i < made.size(); ++i) {
            const LevelGraphNode& o = nodes[i];
            const float dx = std::fabs(o.middle[0] - n.middle[0]);
            const float dz = std::fabs(o.middle[2] - n.middle[2]);
            const float gapX = dx - 0.5f * (o.width + n.width);
            const float gapZ = dz - 0.5f * (o.depth + n.depth);
            if (gapX < -1e-3f && gapZ < -1e-3f && std::fabs(o.middle[1] - n.middle[1]) < 1e-3f)
                return LevelGraphFail(
                    n.at, "the AI node overlaps the one of line " + std::to_string(o.at.line),
                    error);
        }
        made.push_back(node);
    }
    for (size_t i = 0; i < made.size(); ++i)
        for (size_t j = 0; j < made.size(); ++j) {
            if (i == j)
                continue;
            const float dx = nodes[i].middle[0] - nodes[j].middle[0];
            const float dy = nodes[i].middle[1] - nodes[j].middle[1];
            const float dz = nodes[i].middle[2] - nodes[j].middle[2];
            made[i]->LinkTo(made[j], std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    std::vector<uint8_t> bytes = session.Write();
    if (bytes.empty())
        return LevelGraphFail(block.at, "the AI graph file could not be written", error);
    return files.Put("levels/" + folder + "/" + file + "_ai_graph.led", std::move(bytes), block.at,
                     error);
}

}  // namespace content
