#include "game/frontend/InteractiveDisplayClasses.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <new>

namespace {

// A level exit is requested or a next level is pending: the displays hold
// still until the level has changed.
bool InteractiveDisplays_LevelChanging() { return levelExitRequested != 0 || nextLevel != nullptr; }

float InteractiveDisplays_Length(const QoVec4& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The cursor is aligned first, and stays aligned when the display then does
// not fit; only an alignment that would pass the end leaves it as it was.
template <class Display>
InteractiveDisplay* InteractiveDisplays_CreateIn(uintptr_t* cursor, uintptr_t* end) {
    static_assert(alignof(Display) <= 16, "the arena aligns displays to 16 bytes");
    if (!cursor || !end || !QoArenaAlign(cursor, *end, 16))
        return nullptr;
    void* block = ArenaAlloc16(cursor, end, uint32_t(sizeof(Display)));
    return block ? new (block) Display : nullptr;
}

// Both names from one object of the kind, made here and gone again.
template <class Display>
void InteractiveDisplays_Register(DisplayCreator creator) {
    const Display display;
    theInteractiveDisplayManager.RegisterType(display.GetTypeName(), display.GetShortName(),
                                              creator);
}

}  // namespace

void InteractiveDisplay::InitializePerm(const char*, uintptr_t*, uintptr_t*) {}

void InteractiveDisplay::InitializeLevel(WorldInfo*) {}

void InteractiveDisplay::LevelEnd(WorldInfo*) {}

void InteractiveDisplay::Update(float) {}

void InteractiveDisplay::Draw() {}

bool InteractiveDisplay::IsActive() const {
    const WorldInfo* world = WorldInfo_Current;
    return placed != 0 && !InteractiveDisplays_LevelChanging() && world &&
           QoStrICmp(world->levelDir, levelName) == 0;
}

bool InteractiveDisplay::IsVisible() const { return false; }

float InteractiveDisplay::GetAspect() const {
    const float v = InteractiveDisplays_Length(localV);
    return v == 0.0f ? 1.0f : InteractiveDisplays_Length(localU) / v;
}

void InteractiveDisplay::AdjustCamera(QoVec4*, QoVec4*) {}

bool PointerDisplay::IsActive() const { return !InteractiveDisplays_LevelChanging(); }

void* DoorNetworkMap::Engage(bool) { return networkDoor; }

bool WorldMapBase::IsVisible() const { return false; }

InteractiveDisplay* MovingPainting_Create(uintptr_t* cursor, uintptr_t* end) {
    return InteractiveDisplays_CreateIn<MovingPainting>(cursor, end);
}

InteractiveDisplay* DoorNetworkMap_Create(uintptr_t* cursor, uintptr_t* end) {
    return InteractiveDisplays_CreateIn<DoorNetworkMap>(cursor, end);
}

InteractiveDisplay* WorldMapBase_Create(uintptr_t* cursor, uintptr_t* end) {
    return InteractiveDisplays_CreateIn<WorldMapBase>(cursor, end);
}

void InteractiveDisplays_RegisterKinds() {
    InteractiveDisplays_Register<MovingPainting>(MovingPainting_Create);
    InteractiveDisplays_Register<DoorNetworkMap>(DoorNetworkMap_Create);
    InteractiveDisplays_Register<WorldMapBase>(WorldMapBase_Create);
}
