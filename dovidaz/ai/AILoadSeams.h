// What the level's AI data load asks of the AI paths and the AI scripts
// before their own loaders exist: a reader of the graph section of an .ai2
// file (a plain form the tests write), and a recorder in place of the level
// script loader.
#pragma once

#include <cstdint>

struct AIGraphTable;
struct AISys;
struct QoScene;

// The graph section of the open binary stream, its records taken from the
// AI heap (heapCursor moves past them; 16-byte aligned, zero-filled):
//   i32 R: 0 no graphs (null: the load reads no further); else its low
//   byte is the graph count; per graph: char[16] name, u8 node count, and
//   per node four f32 (x, y, z, radius).
// The table's graphs are AIPath records (their nodes AIPathNode, with the
// position, radius, radius squared and the bands 0.2 below and above),
// the current graph null. Null also when the heap is full (the stream is
// left after the section all the same) or the section is cut short.
AIGraphTable* AISys_ReadGraphs(int32_t version, QoScene* scene, uint8_t** heapCursor,
                               uint8_t* heapEnd);

// The level's AI scripts: "script.txt" of the folder (or of the archive
// image when one is given) into the AI system's level script list. Until
// the script loader exists the call is noted in the seam log
// ("AIScript_LoadLevel") and in AILoadSeams_Record.
void AIScript_LoadLevel(const void* archive, const char* folder, uintptr_t* cursor, uintptr_t end,
                        AISys* sys);

constexpr int32_t kAILoadSeamsFolderSize = 256;
struct AILoadSeamsRecord {
    int32_t scriptLoads;
    const void* archive;
    char folder[kAILoadSeamsFolderSize];
    uintptr_t cursor;  // the arena cursor's value at the call
    uintptr_t end;
    AISys* sys;
};
extern AILoadSeamsRecord AILoadSeams_Record;
void AILoadSeamsResetForTests();
