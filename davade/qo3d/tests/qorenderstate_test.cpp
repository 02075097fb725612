// The render-state record: its setters and their counters, the snapshot
// writers into the render buffer, the blob shadows, the screen parameters,
// float pairs and the default hooks.
#include "davade/qo3d/qorenderstate.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // This runs before the memory member is destroyed, so the render buffer is reset while the
    // storage it points into still exists.
    void TearDown() override { Reset(); }
    static void Reset() {
        QoRenderStateResetForTests();
        QoShadowBlobsClear();
        QoRenderBufferResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoReportResetForTests();
    }

    // A render buffer with halves of `half` bytes; returns the cursor's
    // address in the half being built.
    void Carve(uint32_t half) {
        // The 16 bytes on top of the two halves leave room for aligning the start. The vector must
        // not be resized after this, because the buffer record keeps raw addresses into it.
        memory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        const uintptr_t end = cursor + memory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, half), 1);
    }
    static uintptr_t Cursor() {
        const QoRenderBuffer& b = QoRenderBufferRecord;
        // The lowest bit of current selects the half, so a counter that runs on still alternates
        // between 0 and 1.
        return b.base[b.current.load() & 1] + b.cursor;
    }

    std::vector<uint8_t> memory;
};

using RenderStateFade = RenderStateTest;

TEST_F(RenderStateFade, StoresModesAndKeepsTintWhenNoneGiven) {
    // A stand-alone record whose address serves as a non-null snapshot; its contents do not
    // matter.
    static const QoFadeRecord kSnap = {};
    QoRndrStateRecord* r = QoRndrStateGet();
    const float tint[3] = {0.25f, 0.5f, 0.75f};
    EXPECT_EQ(QoRndrSetGlobalFade(2, 1, 0.5f, tint), 1);
    // Planted between the two calls, so the null found at the end must come from the second one.
    r->fadeSnapshot = &kSnap;
    EXPECT_EQ(QoRndrSetGlobalFade(3, 0, 0.125f, nullptr), 1);
    EXPECT_EQ(r->fadeMode, 3);
    EXPECT_EQ(r->tintMode, 0);
    EXPECT_EQ(r->fadeAlpha, 0.125f);
    // The second call passed no tint, so these are still the colours of the first, although the
    // tint mode went from 1 to 0.
    EXPECT_EQ(r->tintColour[0], 0.25f);
    EXPECT_EQ(r->tintColour[1], 0.5f);
    EXPECT_EQ(r->tintColour[2], 0.75f);
    EXPECT_EQ(r->changeCount, 2);
    EXPECT_EQ(r->fadeChangeCount, 2);
    EXPECT_EQ(r->fadeSnapshot, nullptr);
}

// Each setter counts one change and its own part's changes, and clears that
// part's snapshot only.
TEST_F(RenderStateTest, SettersCountTheirPartsAndClearTheirSnapshots) {
    // Static storage lets the lambdas below use these without a capture, which they need to
    // convert to plain function pointers.
    static const float kA[3] = {1, 2, 3}, kB[3] = {4, 5, 6}, kC[4] = {7, 8, 9, 10};
    static float kMatrix[16];
    for (int i = 0; i < 16; ++i)
        kMatrix[i] = float(i) + 0.5f;
    // One bit per snapshot, so that a case can state in one word which snapshots its setter
    // clears.
    enum : uint32_t { kLights = 1, kCamera = 2, kFog = 4, kFade = 8 };
    // After run come the expected counts for fade, lighting, view and fog, then the mask of
    // cleared snapshots, then a check of the values stored.
    struct Case {
        const char* what;
        void (*run)();
        int fade, lighting, view, fog;
        uint32_t cleared;
        bool (*check)(const QoRndrStateRecord&);
    } cases[] = {
        {"ambient", [] { EXPECT_EQ(QoLightSetAmbient(kA), 1); }, 0, 1, 0, 0, kLights,
         [](const QoRndrStateRecord& r) { return r.ambient[2] == 3.0f; }},
        {"specular frame", [] { EXPECT_EQ(QoRndrSetSpecularFrame(kA, kMatrix, kB), 1); }, 0, 1, 0,
         0, kLights,
         [](const QoRndrStateRecord& r) {
             // The argument order is turned round: the third argument lands in vector 1 and the
             // first in vector 2.
             return r.specularVector1[0] == 4.0f && r.specularVector2[0] == 1.0f &&
                    std::memcmp(r.specularMatrix, kMatrix, sizeof kMatrix) == 0;
         }},
        {"camera", [] { EXPECT_EQ(QoRndrCopyCamera(), 1); }, 0, 0, 1, 0, kCamera,
         [](const QoRndrStateRecord& r) {
             // The expected values are read from the current camera itself, so the case does not
             // depend on the camera's start values.
             const QoCamera& c = *QoCameraCurrent;
             return std::memcmp(r.viewMatrix, &c.view, sizeof r.viewMatrix) == 0 &&
                    r.cameraParams[0] == c.fov && r.cameraParams[4] == c.farclip &&
                    r.screenParams[0] == c.screen.m[0][0];
         }},
        {"fog parameters",
         [] { QoRndrSetFogParams(10.0f, 200.0f, 0xFF102030u, 1.0f, 1.0f, 1.0f, 0.5f, 2.0f, 3.0f); },
         0, 0, 1, 2, kFog,
         [](const QoRndrStateRecord& r) {
             // Fog is the odd one out: a single call adds 2 to the fog count and 1 to the view
             // count, yet the camera snapshot stays. The call also switches fog on by itself.
             return r.fogEnable == 1 && r.fogStart == 10.0f && r.fogEnd == 200.0f &&
                    r.fogColour == 0xFF102030u && r.fogExtra[0] == 0.5f && r.fogExtra[2] == 3.0f;
         }},
        {"fade", [] { QoRndrSetGlobalFade(1, 0, 0.5f, nullptr); }, 1, 0, 0, 0, kFade,
         [](const QoRndrStateRecord& r) { return r.fadeAlpha == 0.5f; }},
        {"directional lights",
         [] { EXPECT_EQ(QoRndrSetDirectionalLights(kA, kB, nullptr, nullptr, kB, kA), 1); }, 0, 1,
         0, 0, kLights,
         [](const QoRndrStateRecord& r) {
             // Arguments come as direction and colour per light. Light 0 gets kA and kB, light 1
             // gets nulls and is stored as zeros, and light 2 has kA as its colour.
             return r.lightDirections[0][1] == 2.0f && r.lightColours[0][1] == 5.0f &&
                    r.lightDirections[1][0] == 0.0f && r.lightColours[2][2] == 3.0f;
         }},
        {"specular light", [] { QoRndrSetSpecularLight(nullptr, kC); }, 0, 1, 0, 0, kLights,
         [](const QoRndrStateRecord& r) {
             // A null direction is stored as zeros, while all four components of the colour are
             // kept.
             return r.specularColour[3] == 10.0f && r.specularDirection[0] == 0.0f;
         }},
    };
    static const int kDummy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record starts over for each case, before the snapshots are planted; the counts below
        // are therefore those of one setter call.
        QoRndrStateRecordResetForTests();
        QoRndrStateRecord& r = QoRndrStateRec;
        // The same dummy address stands in for all four snapshot types, which works as long as the
        // pointers are compared and not followed.
        r.lightsSnapshot = reinterpret_cast<const QoLightSetRecord*>(&kDummy);
        r.cameraSnapshot = &kDummy;
        r.fogSnapshot = reinterpret_cast<const QoFogRecord*>(&kDummy);
        r.fadeSnapshot = reinterpret_cast<const QoFadeRecord*>(&kDummy);
        c.run();
        EXPECT_EQ(r.changeCount, 1);
        EXPECT_EQ(r.fadeChangeCount, c.fade);
        EXPECT_EQ(r.lightingChangeCount, c.lighting);
        EXPECT_EQ(r.viewChangeCount, c.view);
        EXPECT_EQ(r.fogChangeCount, c.fog);
        // Comparing two truth values tests both directions: the setter's own snapshot must be gone
        // and the other three must still be there.
        EXPECT_EQ(r.lightsSnapshot == nullptr, (c.cleared & kLights) != 0);
        EXPECT_EQ(r.cameraSnapshot == nullptr, (c.cleared & kCamera) != 0);
        EXPECT_EQ(r.fogSnapshot == nullptr, (c.cleared & kFog) != 0);
        EXPECT_EQ(r.fadeSnapshot == nullptr, (c.cleared & kFade) != 0);
        EXPECT_TRUE(c.check(r));
    }
}

TEST_F(RenderStateTest, MakingACameraCurrentCopiesItsBlock) {
    // A copy of the main camera, so the changes below leave the main one as it was.
    QoCamera camera = QoCameraMain;
    camera.mtx.m[3][0] = 12.0f;
    camera.fov = 0.75f;
    QoRndrSetCamera(nullptr, &camera, 0);
    const QoRndrStateRecord& r = QoRndrStateRec;
    EXPECT_EQ(r.viewChangeCount, 1);
    EXPECT_EQ(r.cameraParams[0], 0.75f);
    EXPECT_EQ(r.viewMatrix[12], camera.view.m[3][0]);
    // Element 12 of the flat matrix is row 3, column 0. The view matrix undoes the camera's
    // placement, so a camera at x = 12 gives -12.
    EXPECT_EQ(r.viewMatrix[12], -12.0f);
}

// ---------------------------------------------------------------------------
// Snapshots

TEST_F(RenderStateTest, TheLightsSnapshotCopiesTheLightsWithTheirBrightness) {
    Carve(1024);
    QoRndrStateRecord& r = QoRndrStateRec;
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0}, ambient[3] = {0.25f, 0.5f, 0.75f};
    // Each light is a direction followed by its colour, here the same direction for red, green and
    // blue.
    QoRndrSetDirectionalLights(up, red, up, green, up, blue);
    QoLightSetAmbient(ambient);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    QoRndrSetSpecularFrame(red, matrix, blue);
    // This has to follow Carve, which fills the memory with zeros; on a zeroed buffer the check of
    // the unused bytes would prove nothing.
    std::memset(memory.data(), 0xCD, memory.size());  // the snapshot clears its unused bytes

    QoRenderBufferAlloc(3, 1);  // the writer starts at the next 16-byte boundary
    const QoLightSetRecord* l = QoRndrSnapLights(&r);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l) % 16, 0u);
    // The cursor stops right behind the 284 bytes of the record; any padding is left to the next
    // writer.
    EXPECT_EQ(Cursor(), reinterpret_cast<uintptr_t>(l) + 284);
    // Each channel reaches 1 in one of the lights, so the weights add up: 0.3 + 0.59 + 0.11 = 1.
    EXPECT_FLOAT_EQ(l->brightness, 1.0f);
    EXPECT_EQ(l->ambient[1], 0.5f);
    EXPECT_EQ(l->colours[1][1], 1.0f);
    // Lights are given with three components and stored with four; the fourth is filled with 1 for
    // colours and directions alike.
    EXPECT_EQ(l->colours[2][3], 1.0f);
    EXPECT_EQ(l->directions[0][1], 1.0f);
    EXPECT_EQ(l->directions[2][3], 1.0f);
    EXPECT_EQ(l->unused[95], 0);
    EXPECT_EQ(l->specularMatrix[15], 15.0f);
    EXPECT_EQ(l->specular[2], 1.0f);  // vector 1, the third argument
    // Depth 0 means that the accounting block opened by the writer was closed again.
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);
    // After the 3 bytes allocated above, 16 - 3 = 13 are skipped to reach the boundary.
    EXPECT_EQ(QoRndrFrameBuf.totals[0], 13u + 284u);  // the skipped bytes count too

    // Brightness from the largest component of each channel.
    const float dim[3] = {0.5f, 0.25f, 0.0f}, bright[3] = {0.25f, 0.5f, 1.0f};
    QoRndrSetDirectionalLights(up, dim, up, bright, up, dim);
    const QoLightSetRecord* second = QoRndrSnapLights(&r);
    ASSERT_NE(second, nullptr);
    // The largest red is 0.5, the largest green 0.5 from the middle light, the largest blue 1:
    // 0.15 + 0.295 + 0.11 = 0.555.
    EXPECT_FLOAT_EQ(second->brightness, 0.3f * 0.5f + 0.59f * 0.5f + 0.11f * 1.0f);
}

TEST_F(RenderStateTest, FadeAndFogSnapshots) {
    Carve(1024);
    QoRndrStateRecord& r = QoRndrStateRec;
    const float tint[3] = {0.5f, 0.25f, 0.125f};
    // Each mode guards its own part: with fade mode 0 the alpha is written as 1 instead of 0.75,
    // and with tint mode 0 the tint is written as white, whatever the record holds.
    struct FadeCase {
        uint8_t mode, tintMode;
        QoFadeRecord want;
    } fades[] = {
        {0, 0, {0, 1.0f, 1.0f, 1.0f, 1.0f}},
        {2, 0, {2, 0.75f, 1.0f, 1.0f, 1.0f}},
        {0, 3, {0, 1.0f, 0.5f, 0.25f, 0.125f}},
    };
    for (const FadeCase& c : fades) {
        QoRndrSetGlobalFade(c.mode, c.tintMode, 0.75f, tint);
        const QoFadeRecord* f = QoRndrSnapFade(&r);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::memcmp(f, &c.want, sizeof c.want), 0) << int(c.mode) << int(c.tintMode);
    }

    // Disabled fog: the enable word alone.
    QoRndrSetFogParams(5.0f, 50.0f, 0xFF00FF00u, 1, 1, 1, 0.1f, 0.2f, 0.3f);
    // Setting the parameters switches fog on, so the switch is cleared by hand afterwards.
    r.fogEnable = 0;
    // Rounds up to the next multiple of 16, where the writer will start: 20 becomes 32, while 16
    // stays 16.
    uintptr_t before = (Cursor() + 15) & ~uintptr_t(15);
    const QoFogRecord* off = QoRndrSnapFog(&r);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(off), before);
    // Just 4 bytes belong to this record, so its other fields must not be read; the next snapshot
    // may be written over them.
    EXPECT_EQ(Cursor(), before + 4);
    EXPECT_EQ(off->enable, 0);
    r.fogEnable = 1;
    before = (Cursor() + 15) & ~uintptr_t(15);
    const QoFogRecord* on = QoRndrSnapFog(&r);
    ASSERT_NE(on, nullptr);
    // Seven words of 4 bytes: enable, colour, start, end and the three extra values.
    EXPECT_EQ(Cursor(), before + 28);
    EXPECT_EQ(on->enable, 1);
    EXPECT_EQ(on->colour, 0xFF00FF00u);
    EXPECT_EQ(on->start, 5.0f);
    EXPECT_EQ(on->end, 50.0f);
    EXPECT_EQ(on->extra[2], 0.3f);
}

TEST_F(RenderStateTest, TableSnapshots) {
    Carve(1024);
    // Five entries, so that padding is needed; 128 and 255 show that bytes are read as unsigned
    // and turned into floats of the same value, not scaled to 0..1.
    const uint8_t bytes[5] = {0, 1, 128, 255, 7};
    const QoRndrByteTable table = {5, 0xBEEF, bytes};
    const auto* t = static_cast<const uint8_t*>(QoRndrSnapByteTable(&table));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cursor(), reinterpret_cast<uintptr_t>(t) + 8 + 8 * 4);  // padded to 8 floats
    int32_t count;
    uint32_t word;
    float values[8];
    // The snapshot is handled as raw bytes, so its parts are copied out rather than read through
    // cast pointers.
    std::memcpy(&count, t, 4);
    std::memcpy(&word, t + 4, 4);
    std::memcpy(values, t + 8, sizeof values);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(word, 0xBEEFu);
    const float want[8] = {0, 1, 128, 255, 7, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], want[i]) << i;
    // A null pointer is accepted when the count is 0, since nothing is read, and refused when the
    // count is 2. A negative count is refused even with valid data.
    const QoRndrByteTable empty = {0, 3, nullptr}, negative = {-1, 0, bytes},
                          missing = {2, 0, nullptr};
    EXPECT_NE(QoRndrSnapByteTable(&empty), nullptr);
    EXPECT_EQ(QoRndrSnapByteTable(nullptr), nullptr);
    EXPECT_EQ(QoRndrSnapByteTable(&negative), nullptr);
    EXPECT_EQ(QoRndrSnapByteTable(&missing), nullptr);

    const float vec[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const QoConstArrayRecord two = {2, vec}, none = {0, vec}, below = {-4, vec};
    const auto* v = static_cast<const uint8_t*>(QoRndrSnapVec4Table(&two));
    ASSERT_NE(v, nullptr);
    // The count is in groups of four floats: 4 bytes for the count itself and 2 * 16 = 32 for the
    // data.
    EXPECT_EQ(Cursor(), reinterpret_cast<uintptr_t>(v) + 4 + 32);
    std::memcpy(&count, v, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(v + 4, vec, sizeof vec), 0);
    // Unlike the byte table, an empty table gives null here and no record with a count of 0.
    EXPECT_EQ(QoRndrSnapVec4Table(&none), nullptr);
    EXPECT_EQ(QoRndrSnapVec4Table(&below), nullptr);
    EXPECT_EQ(QoRndrSnapVec4Table(nullptr), nullptr);
}

// The writers do not run past the half: a snapshot that does not fit is
// null, and its accounting block is closed all the same.
TEST_F(RenderStateTest, SnapshotsThatDoNotFitAreNull) {
    // 288 bytes would hold the 284 of the lights on their own, but not once the fog has been
    // written.
    Carve(288);
    QoSetWarningHook([](const char*) {});
    QoRndrStateRecord& r = QoRndrStateRec;
    r.fogEnable = 1;
    ASSERT_NE(QoRndrSnapFog(&r), nullptr);  // 28 of the 288 bytes
    // The fog took 28 bytes, so the next start is at 32 and 256 bytes are left, too few for 284.
    EXPECT_EQ(QoRndrSnapLights(&r), nullptr);
    // Fade and fog would still fit in the space left, but after one refusal the rest of the frame
    // is refused too.
    EXPECT_EQ(QoRndrSnapFade(&r), nullptr);
    EXPECT_EQ(QoRndrSnapFog(&r), nullptr);
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);
    // The hook is shared by the whole program, so the silent one is taken out again.
    QoSetWarningHook(nullptr);
}

// ---------------------------------------------------------------------------
// Blob shadows, screens, pairs, hooks

TEST_F(RenderStateTest, BlobParametersHalveTheColourAndDoubleTheAlpha) {
    // Each channel is halved on its own, with no bit passing to its neighbour: 0x10FF8103 has FF
    // to 7F, 81 to 40 and 03 to 01, while its alpha goes from 10 to 20.
    struct Case {
        uint32_t colour, stored;
    } cases[] = {
        {0x17000000u, 0x2E000000u}, {0x10FF8103u, 0x207F4001u}, {0x7FFFFFFFu, 0xFE7F7F7Fu},
        {0x80000000u, 0xFF000000u},  // doubled past 255: the most there is
        {0xFF102030u, 0xFF081018u},
    };
    const float offset[3] = {0.5f, -1.0f, 2.0f};
    for (const Case& c : cases) {
        // The call returns the alpha as it was given, still in the top byte and not doubled; the
        // doubled one is found in the stored colour.
        EXPECT_EQ(QoShadowSetBlobParams(offset, c.colour, 3.0f, 4.0f), c.colour & 0xFF000000u);
        EXPECT_EQ(QoShadowBlobs.colour, c.stored) << std::hex << c.colour;
    }
    EXPECT_EQ(QoShadowBlobs.offset[1], -1.0f);
    EXPECT_EQ(QoShadowBlobs.size2, 4.0f);
}

TEST_F(RenderStateTest, BlobsAreRecordedUpTo400AndCountedForTheirScreen) {
    const float offset[3] = {1, 2, 3};
    QoShadowSetBlobParams(offset, 0x17000000u, 0.25f, 0.5f);
    float matrix[16] = {};
    matrix[15] = 9.0f;
    QoViewCurrentIndex = 1;
    // One call more than the table holds; the last must be dropped without touching the table or
    // the count of the view.
    for (int i = 0; i < 401; ++i)
        QoShadowRecordBlob(matrix, uint32_t(i), 20, 30, 1, 2, uint8_t(i));
    EXPECT_EQ(QoShadowBlobs.count, kQoShadowBlobs);
    EXPECT_EQ(QoViews[1].blobShadows, kQoShadowBlobs);
    EXPECT_EQ(QoViews[0].blobShadows, 0);
    const QoShadowBlobRecord& b = QoShadowBlobs.blobs[300];
    EXPECT_EQ(b.words[0], 300u);
    EXPECT_EQ(b.words[2], 30u);
    EXPECT_EQ(b.offset[2], 3.0f);
    // Every blob carries its own copy of the parameters; the alpha is the doubled 0x17, moved down
    // to a plain byte.
    EXPECT_EQ(b.alpha, 0x2Eu);
    EXPECT_EQ(b.size1, 0.25f);
    // 300 does not fit in 8 bits and becomes 300 - 256 = 44.
    EXPECT_EQ(b.bytes[2], uint8_t(300));
    EXPECT_EQ(b.serial, uint8_t(300));  // the serial runs on in 8 bits
    EXPECT_EQ(b.matrix[15], 9.0f);

    // No screen current: the blob is kept but counted for none.
    QoShadowBlobsClear();
    // Clearing the blobs also sets the counts kept in the views back to 0, so the two stay in
    // step.
    EXPECT_EQ(QoViews[1].blobShadows, 0);
    QoViewCurrentIndex = 5;
    QoShadowRecordBlob(matrix, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(QoShadowBlobs.count, 1);
    // The serial is not restarted by the clear: after 400 recorded blobs the next one gets 400 -
    // 256 = 144.
    EXPECT_EQ(QoShadowBlobs.blobs[0].serial, uint8_t(400));  // the ignored blob took none
    for (const QoView& v : QoViews)
        EXPECT_EQ(v.blobShadows, 0);
}

TEST_F(RenderStateTest, ScreenParametersPairsAndHooksCheckWhatTheyWrite) {
    QoViewCurrentIndex = 2;
    EXPECT_EQ(QoRndrSetScreenParams(7, 8, 0.5f), &QoViews[2]);
    EXPECT_EQ(QoViews[2].screenWords[1], 8u);
    EXPECT_EQ(QoViews[2].screenValue, 0.5f);
    // The two nearest indices outside the table, one before its start and one past its end; the
    // result is null and not an address beyond the views.
    for (int32_t index : {-1, kQoViews}) {
        QoViewCurrentIndex = index;
        EXPECT_EQ(QoRndrSetScreenParams(1, 1, 1.0f), nullptr) << index;
    }

    float pairs[3][2] = {};
    // The table carries its length, so 2 is the last valid index, and -1 and 3 are refused with 0.
    QoRndrPairTable table = {pairs, 3};
    EXPECT_EQ(QoRndrSetPairAt(&table, 2, 1.5f, 2.5f), 1);
    EXPECT_EQ(pairs[2][1], 2.5f);
    for (int32_t index : {-1, 3})
        EXPECT_EQ(QoRndrSetPairAt(&table, index, 9.0f, 9.0f), 0) << index;
    EXPECT_EQ(QoRndrSetPairAt(nullptr, 0, 9.0f, 9.0f), 0);

    int object = 0;
    // These two have no effect to check; the calls show that the default entries are set and
    // accept an object as well as null.
    QoRndrDefaultHooks.first(&object);
    QoRndrDefaultHooks.second(nullptr);
    QoRndrDefaultHooks.setWord(42);
    QoRndrDefaultHooks.setObject(&object);
    EXPECT_EQ(QoRndrHookWord, 42);
    // The hook keeps the pointer, which here leads to a local variable and is valid no longer than
    // this test.
    EXPECT_EQ(QoRndrHookObject, &object);
}

}  // namespace
