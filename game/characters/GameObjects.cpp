#include "game/characters/GameObjects.h"

#include "davade/qocore/qomem.h"
#include "game/characters/gameobject.h"

#include <cstddef>
#include <cstring>

constinit GameObject* GameObjects = nullptr;
constinit int32_t NumGameObjects = 0;

// The array is carved afresh for every level from the buffer the level is
// loaded into, so it is dropped with the level and every level starts with
// zeroed records (charFlags 0: none in use). Its length is fixed at 64, the
// number of bits of the characters' 64-bit contact masks. The level load
// (which may run off the main thread) only carves it; the level start
// installs it on the main thread.
GameObject* GameObjects_Carve(uintptr_t* cursor, uintptr_t end) {
    if (!cursor)
        return nullptr;
    void* at = QoArenaReserve(cursor, end, uint64_t(sizeof(GameObject)) * kGameObjectCount,
                              alignof(GameObject));
    if (!at)
        return nullptr;
    std::memset(at, 0, sizeof(GameObject) * kGameObjectCount);
    auto* array = static_cast<GameObject*>(at);
    // Each record's slot: where it starts without a player and its bit in
    // the other characters' 64-bit masks.
    for (int32_t i = 0; i < kGameObjectCount; ++i)
        array[i].spawnSlot = uint8_t(i);
    return array;
}

void GameObjects_Install(GameObject* array) {
    GameObjects = array;
    NumGameObjects = array ? kGameObjectCount : 0;
}

void GameObjects_Forget(const GameObject* array) {
    if (array && GameObjects == array)
        GameObjects_Install(nullptr);
}

// The boot's run (given the permanent arena) gives the front end its array.
GameObject* GameObject_SysInit(uintptr_t* cursor, uintptr_t end) {
    GameObject* array = GameObjects_Carve(cursor, end);
    GameObjects_Install(array);
    return array;
}

// The transient block runs from its first field to the end of its last (the
// record is not standard-layout, so its ends are taken from the record itself).
void GameObject_ClearTransient(GameObject* character) {
    if (!character)
        return;
    auto* begin = reinterpret_cast<unsigned char*>(&character->footSamples);
    auto* end =
        reinterpret_cast<unsigned char*>(&character->rideBody) + sizeof(character->rideBody);
    std::memset(begin, 0, size_t(end - begin));
}

bool GameObject_IsInUse(const GameObject* character) {
    return character && (character->charFlags & kCharFlagInUse);
}

bool GameObject_IsActive(const GameObject* character) {
    constexpr uint32_t kBoth = kCharFlagInUse | kCharFlagActive;
    return character && (character->charFlags & kBoth) == kBoth;
}

namespace {

GameObject* GameObjects_next(GameObject* after, uint32_t bits) {
    if (!GameObjects || NumGameObjects <= 0)
        return nullptr;
    GameObject* const end = GameObjects + NumGameObjects;
    GameObject* c = after ? after + 1 : GameObjects;
    if (c < GameObjects || c > end)
        return nullptr;  // not a record of the array
    for (; c < end; ++c)
        if ((c->charFlags & bits) == bits)
            return c;
    return nullptr;
}

}  // namespace

GameObject* GameObjects_NextInUse(GameObject* after) {
    return GameObjects_next(after, kCharFlagInUse);
}

GameObject* GameObjects_NextActive(GameObject* after) {
    return GameObjects_next(after, kCharFlagInUse | kCharFlagActive);
}

void GameObjectsResetForTests() {
    GameObjects = nullptr;
    NumGameObjects = 0;
}
