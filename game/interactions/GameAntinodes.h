// Antinodes: temporary no-go shapes of a level (a circle or a box with a
// height range) that become AI obstacles only where characters are near. The
// level load reserves the pool from the level arena; a 64 x 64 grid over the
// level's x and z range tells which nodes lie near a character. The
// character update steps them every frame.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoHSpecial;
struct WorldInfo;

constexpr int32_t kAntinodeGrid = 64;

// Shapes.
enum : uint8_t { kAntinodeCircle = 0, kAntinodeBox = 1, kAntinodeDiagonalBox = 2 };
// Flag bits: the node's obstacle only marks creatures (it is not steered
// round); a description with kAntinodeDescNoCreate makes no node.
enum : uint8_t { kAntinodeFlagOnly = 0x1, kAntinodeDescNoCreate = 0x1 };

struct GameAntinode {
    QoVec position;
    float radius;
    float yMin, yMax;
    float halfX, halfZ;
    float lifetime;  // > 0 counts down and removes the node at 0; 0 stays
    float extra[2];
    int16_t value;
    uint8_t shape;
    uint8_t cells[4];  // x0, z0, x1, z1: 0 to 63
    uint8_t flags;
    GameAntinode* next;
};

struct GameAntinodeSys {
    GameAntinode* active;
    GameAntinode* free;
    WorldInfo* owner;  // its bounds are the grid's x and z range
    int32_t user;
    int32_t count;
};

// A node as gizmo data keeps it.
struct GameAntinodeDesc {
    QoVec offset;
    float radius;
    float yMin, yMax;
    float halfX, halfZ;
    int16_t value;
    uint8_t shape;
    uint8_t flags;
};

// The system with n nodes at *cursor (16-byte aligned) within *end; null for
// n of 0 or less or no room (the cursor then stays).
GameAntinodeSys* GameAntinode_CreateSys(WorldInfo* owner, uintptr_t* cursor, uintptr_t* end,
                                        int32_t n);

// A node at the position with the description's shape (its offset not
// added), living `lifetime` seconds (0 for ever); null when the pool is full.
GameAntinode* GameAntinode_Add(GameAntinodeSys* sys, const QoVec* position,
                               const GameAntinodeDesc* shape, float lifetime);
// A node at the base point plus the description's offset; null when the
// description says not to create one.
GameAntinode* GameAntinode_AddFromDesc(GameAntinodeSys* sys, const GameAntinodeDesc* desc,
                                       const QoVec* base, float lifetime);
void GameAntinode_Move(GameAntinodeSys* sys, GameAntinode* node, const QoVec* position);
void GameAntinode_Remove(GameAntinodeSys* sys, GameAntinode* node);

// The description of a special's bounds in its instance matrix: a circle of
// the half size when the half sizes differ by less than 0.01, else a box of
// the smaller; the height range is half the height either way.
void GameAntinode_DescFromSpecial(GameAntinodeDesc* desc, const QoHSpecial* special);
// The .giz stream form: a presence byte (0 none), the offset, the five
// floats, the 16-bit value, the shape and the flag byte. Reading returns
// whether a description was there; a stream that ends early leaves a
// cleared description that creates nothing (and false).
bool GameAntinode_ReadDesc(GameAntinodeDesc* desc);
void GameAntinode_WriteDesc(const GameAntinodeDesc* desc);

// The frame step: marks the grid cells the active characters cover, removes
// the nodes whose time runs out, and adds an AI obstacle for every node whose
// cells touch a marked one. Returns the obstacles added.
int32_t GameAntinode_Update(GameAntinodeSys* sys);
// The world's system (none: the grid is only cleared), stepped by the
// character update.
void GameAntinodes_LevelUpdate(WorldInfo* world);
// The marked cells of the last update (debug view): the count, and each
// cell's bit in the 64 x 64 grid (row z, column x).
int32_t GameAntinode_DrawGrid(const GameAntinodeSys* sys);
bool GameAntinode_CellMarked(int32_t x, int32_t z);

// The node's cell range under the owner's bounds.
void GameAntinode_Cells(const GameAntinodeSys* sys, const GameAntinode* node, uint8_t out[4]);
