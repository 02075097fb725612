// libFuzzer target for cutscene data: the bytes after a first byte of
// switches are prepared as a cutscene block (names in the block with bit 0,
// else in its string table), bound without a scene, made into an instance
// in a bump block, run over its frame range (node update and draw, items,
// name tracks), driven through the control operations and freed.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneEval.h"
#include "dovidaz/charsys/CutsceneInst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t switches = data[0];
    ++data;
    --size;
    std::vector<uint8_t> storage(size + 16);
    uint8_t* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(storage.data()) + 15) &
                                                ~uintptr_t(15));
    if (size)
        std::memcpy(block, data, size);
    std::vector<uint8_t> bumpStorage((1 << 18) + 16);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(bumpStorage.data()) + 15) & ~uintptr_t(15);
    CutsceneBump bump = {base, base + (1 << 18)};
    CutsceneInstResetForTests();
    CutsceneData* d = CutsceneData_Prepare(block, size, &bump, nullptr, switches & 1);
    if (!d)
        return 0;
    CutsceneInst_Bind(d, nullptr, nullptr);
    CutsceneInst_MarkAllMoved(d);
    CutsceneInst* inst = CutsceneInst_Create(d, nullptr, nullptr, "fuzz", &bump, switches & 2,
                                             nullptr, nullptr, nullptr);
    if (!inst)
        return 0;
    float frames = CutsceneData_Header(d)->frameCount;
    if (!(frames >= 1.0f) || frames > 64.0f)
        frames = 64.0f;
    inst->flagsA |= (switches & 4) ? kCutsceneWorldCarried : 0;
    CutsceneInst_InitNameTracks(inst);
    for (float t = 1.0f; t <= frames; t += 0.75f) {
        CutsceneInst_UpdateNodes(inst, t, switches & 8);
        CutsceneInst_DrawNodes(inst, t, switches & 8);
        for (uint32_t i = 0; i < d->itemCount; ++i) {
            const QoMtx m = CutsceneData_Node(d, 0 < d->nodeCount ? 0 : 0)->rest;
            CutsceneInst_UpdateItem(inst, inst->items, i, t, d->nodeCount ? &m : nullptr, nullptr,
                                    0);
        }
        CutsceneInst_UpdateNameTracks(inst, t);
        inst->time = t;
        (void)CutsceneInst_TimeLeft(inst);
        (void)CutsceneInst_TimeToEnd(inst);
        (void)CutsceneInst_Duration(inst);
    }
    for (uint32_t i = 0; i < d->nodeCount; ++i) {
        QoMtx m;
        float alpha;
        CutsceneNode_Evaluate(d, CutsceneData_Node(d, i), 2.5f, &m, &alpha);
        CutsceneNodeSample sample = {inst, 2.0f, int32_t(i), &m, nullptr};
        (void)CutsceneInst_SampleNode(&sample);
    }
    CutsceneInst_SetValue(inst, switches);
    CutsceneInst_AllocMarkers(inst, switches & 7, &bump);
    CutsceneInst_AddMarker(inst, 1, 2.0f, 3.0f, 4);
    CutsceneInst_UpdateVisibility(inst);
    CutsceneInst_RequestBufferSwap(inst, 1);
    CutsceneInst_ApplyBuffer(inst);
    CutsceneInst_SyncNodes(inst);
    CutsceneInst_ResetNodes(inst);
    QoVec average;
    CutsceneInst_AverageNodePosition(inst, nullptr, &average);
    CutsceneInst_ResetItems(d, inst->items);
    CutsceneInst_JumpToEnd(inst);
    CutsceneInst_Finish(inst);
    CutsceneBindDesc desc = {switches, 0, {}};
    CutsceneBinding binding = {&desc, 0, 0, {}};
    (void)CutsceneItem_BindCharacter(inst, &binding);
    QoMtx m;
    (void)CutsceneData_FindRecordMatrix(d, "Cam", &m);
    CutsceneData_CopyResources(d, d);
    CutsceneInst_Free(inst);
    CutsceneInstResetForTests();
    return 0;
}
