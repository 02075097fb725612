// libFuzzer target for the animation-set and gizmo-list records of the .giz
// gizmo file. The first byte chooses: bit 0 the byte order, bit 1 the record
// (set or list), bits 2-5 the set's per-member extra size. The rest is the
// record, read through the binary stream. A set never holds more than 255
// members and its times stay in the clip; what was read is written again by
// both writer passes, which must agree, and reads back to as many members.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"

namespace {

constexpr uint32_t kPoolBytes = 8u << 20;
constexpr float kClip = 60.0f;

struct Level {
    MemoryManager pool{"Game"};
    QoSceneSpecialEntry entries[3] = {
        {nullptr, "door", nullptr}, {nullptr, "lift", nullptr}, {nullptr, "a", nullptr}};
    QoScene scene = {};
    std::vector<uint8_t> clip = PropClip_Make(int32_t(kClip));  // before the specials playing it
    ZuboSpecialList specials;
    WorldInfo world{};

    Level() {
        void* region = std::malloc(kPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kPoolBytes))
            __builtin_trap();
        pool.Init();
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        scene.specials = entries;
        scene.specialCount = 3;
        for (const char* name : {"door", "lift"}) {
            ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, name, nullptr, nullptr);
            const QoSceneTrack record = PropClip_Record();
            s->SetOwnAnimation(&record, clip.data());
        }
        world.levelScene = &scene;
    }
};

void readOwner(GameAnimObj*, void*) { BinFileReadInt(); }
void writeOwner(GameAnimObj* m, void*) { GizWrite_Bytes(m->extra, 4); }

bool openOver(std::vector<uint8_t>& bytes, int32_t swap) {
    bytes.push_back(0);
    g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
    g_binFileSwap = swap;
    return BinFileOpen(nullptr, kBinFileRead) == 1;
}

template <class Fn>
std::vector<uint8_t> writeTwice(Fn record, int32_t swap) {
    GizWrite_Begin(nullptr, 0, swap);
    record();
    const int32_t size = GizWrite_End();
    if (size < 0)
        __builtin_trap();
    std::vector<uint8_t> out(static_cast<size_t>(size));
    GizWrite_Begin(out.data(), size, swap);
    record();
    if (GizWrite_End() != size)
        __builtin_trap();
    return out;
}

int32_t memberCount(const GameAnimSet* set) {
    int32_t n = 0;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        if (m->start < 0.0f || m->start > kClip || m->end < 0.0f || m->end > kClip)
            __builtin_trap();
        ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static Level* level = new Level;
    const int32_t swap = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (!openOver(bytes, swap))
        __builtin_trap();
    if (data[0] & 2) {
        GizmoList list;
        const int32_t read = list.Load();
        BinFileClose();
        if (read > 0 && list.Count() != read)
            __builtin_trap();
        std::vector<uint8_t> again = writeTwice([&] { list.Save(); }, swap);
        GizmoList back;
        if (!openOver(again, swap))
            __builtin_trap();
        if (back.Load() != list.Count())
            __builtin_trap();
        BinFileClose();
        return 0;
    }
    GameAnimSys sys(&level->specials);
    level->world.gameAnimSys = &sys;
    GameAnimSet* set = GameAnimSys_CreateSet(&sys, (data[0] >> 2) & 15);
    GameAnimSet_Load(set, &level->world, set->extraSize ? readOwner : nullptr, nullptr, nullptr,
                     nullptr);
    BinFileClose();
    const int32_t n = memberCount(set);
    if (n != set->objectCount || n > kGameAnimSetRecordMax)
        __builtin_trap();
    std::vector<uint8_t> again =
        writeTwice([&] { GameAnimSet_Save(set, writeOwner, nullptr); }, swap);
    GameAnimSet* back = GameAnimSys_CreateSet(&sys, set->extraSize);
    if (!openOver(again, swap))
        __builtin_trap();
    if (GameAnimSet_Load(back, &level->world, back->extraSize ? readOwner : nullptr, nullptr,
                         nullptr, nullptr) != n ||
        back->objectCount != n)
        __builtin_trap();
    BinFileClose();
    g_binFileSwap = 0;
    level->world.gameAnimSys = nullptr;
    return 0;
}
