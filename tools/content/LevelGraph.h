// The AI graph of a "level" block (LevelGraph.cpp): its "ainode" lines made
// into one convex graph by the game's own graph code and written as the
// level's "_ai_graph" layer file through the level editor's writer.
#pragma once

#include "dovidaz/Memory/MemoryManager.h"
#include "tools/content/Content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AIManager;
class ConvexGraph;
class ThingManager;

namespace content {

// Whether the keyword is one of a level's AI graph lines.
bool IsLevelGraphKeyword(const std::string& keyword);
// Writes levels/<folder>/<file>_ai_graph.led from the block's "ainode"
// lines (nothing for a block without any); false with the error at the bad
// line.
bool BuildLevelGraph(const Block& block, const std::string& folder, const std::string& file,
                     Files& files, Error* error);

// The game's editor classes and graph code while it lives: a framework pool
// for the strings, the AI objects and the list nodes, the class registry
// with the AI classes registered as the game registers them, and an AI
// manager held as the AI manager of level-editor scene kSlot. Everything is
// let go of again at the end through the modules' own reset functions (the
// class registry and the level editor are emptied); the framework, string,
// list-node and AI pools set before are set again.
class LevelGraphScene {
public:
    static constexpr int32_t kSlot = 1;

    LevelGraphScene();
    ~LevelGraphScene();
    LevelGraphScene(const LevelGraphScene&) = delete;
    LevelGraphScene& operator=(const LevelGraphScene&) = delete;

    bool Ok() const { return ok_; }
    AIManager& Manager() { return *manager_; }
    // A new graph of the scene, made through its class interface as the
    // editor makes one.
    ConvexGraph* NewGraph();
    // The scene's objects of the "_ai_graph" layer through the level
    // editor's writer; empty when nothing could be written.
    std::vector<uint8_t> Write();
    // The bytes as the scene's "_ai_graph" layer file, read by the level
    // editor's loader as a level's layer files are.
    void Read(std::vector<uint8_t> bytes);

private:
    static constexpr uint32_t kRegion = 0x200000;
    static constexpr uintptr_t kTables = 0x40000;
    static constexpr size_t kFile = 0x100000;
    std::unique_ptr<uint8_t[]> block_;
    std::unique_ptr<uint8_t[]> tables_;
    std::vector<uint8_t> load_;
    MemoryManager pool_;
    std::unique_ptr<ThingManager> things_;
    std::unique_ptr<AIManager> manager_;
    MemoryManager* savedFrameworkPool_ = nullptr;
    MemoryManager* savedNodePool_ = nullptr;
    MemoryManager* savedStringPool_ = nullptr;
    MemoryManager* savedNavPool_ = nullptr;
    bool ok_ = false;
};

}  // namespace content
