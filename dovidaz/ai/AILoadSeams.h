// What the level's AI data load asks of the AI paths
// before its own loader exists: a reader of the graph section of an .ai2
// file (a plain form the tests write). The level scripts load with
// AIScript_LoadLevel (dovidaz/ai/AIScript.h).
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
