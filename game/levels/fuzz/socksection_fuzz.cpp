// libFuzzer target for the "socks" section reader: the bytes are a level
// text read into a sock set built from a small camera scene (two socks) with
// an object scene of two specials and room for one object handle. Nothing
// may be read or written outside the handle region. Built by tools/fuzz.sh
// with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "game/levels/SockTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    // The text as the callers hold it: no terminator within its length.
    const std::vector<char> text(data, data + size);
    static const float strip[][9] = {
        {0, 3, -4, 0, 3, 1, 0, 3, 6},     // camera path
        {-2, 0, 0, -2, 0, 5, -2, 0, 10},  // a
        {2, 0, 0, 2, 0, 5, 2, 0, 10},     // b
    };
    static const char* const names[] = {"sock_cam_00", "sock_a_00", "sock_b_00",
                                        "sock_cam_01", "sock_a_01", "sock_b_01"};
    QoSceneSpline paths[6];
    for (int32_t i = 0; i < 6; ++i)
        paths[i] = {3, names[i], strip[i % 3], 3};
    QoScene cams{};
    cams.splines = paths;
    cams.splineCount = 6;
    QoSceneSpecialEntry entries[2] = {{nullptr, "crate"}, {nullptr, "barrel"}};
    QoScene objects{};
    objects.specials = entries;
    objects.specialCount = 2;
    auto set = std::make_unique<SockSet>();
    Socks_BuildFromScene(set.get(), &cams);
    QoHSpecial room[1] = {};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(&room[0]);
    const uintptr_t end = cursor + sizeof room;
    Socks_ReadSectionText(set.get(), text.data(), int32_t(text.size()), &cursor, end, &objects);
    if (cursor > end)
        __builtin_trap();
    for (const Sock& s : set->records)
        if (s.objectCount > 1 || s.blendCount > kSockBlendMax || s.cutResetCount > kSockCutResetMax)
            __builtin_trap();
    return 0;
}
