// The shadow record: made with the level's gizmo set from its arena, read
// from every version of its section, written in the newest, and published
// as the kind's light-weight record.
#include "flowkinds_support.h"

#include "game/gizmokinds/flow/ShadowEditor.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/KindSet.h"

#include <vector>

namespace {

// Preset 1's and 2's values 1 to 11.
constexpr float kShadowTestPreset1[kShadowValues] = {0.4f,  2.0f, 0.5f,  0.0001f, 0.0005f, 20.0f,
                                                     15.0f, 1.2f, 0.48f, 0.0f,    -0.5f};
constexpr float kShadowTestPreset2[kShadowValues] = {0.4f,  2.0f, 0.1f, 0.0005f, 0.01f, 25.0f,
                                                     15.0f, 0.5f, 0.0f, 0.5f,    -15.0f};

class ShadowEditorTest : public FlowKindsTest {
protected:
    // A section of the version with `entries` entries of values first,
    // first + 1 ... in the order the version has them (direction first),
    // mode `mode`.
    static std::vector<uint8_t> Section(int32_t version, int32_t entries, int32_t mode = 0,
                                        int32_t countByte = -1, float first = 1.0f) {
        return FlowKinds_Write([=] {
            GizWrite_UChar(uint8_t(version));
            GizWrite_UChar(uint8_t(countByte >= 0 ? countByte : entries));
            for (int32_t e = 0; e < entries; ++e) {
                float v = first;
                auto next = [&v] { GizWrite_Float(v++); };
                for (int32_t i = 0; i < 4; ++i)  // direction, value 1
                    next();
                if (version >= 2)
                    next(), next();
                if (version >= 3)
                    next(), next();
                if (version >= 4)
                    next();
                if (version >= 5)
                    next(), next();
                if (version >= 6)
                    next(), next(), next();
                if (version >= 7)
                    next();
                if (version >= 8)
                    GizWrite_Int(mode);
                if (version >= 9)
                    next();
            }
        });
    }
    int32_t Load(const std::vector<uint8_t>& bytes) {
        return FlowKinds_Read(bytes, [this] { return ShadowEditor_LoadSection(&world, nullptr); });
    }
    ShadowRecord* Record() const { return world.shadowRecord; }
};

TEST_F(ShadowEditorTest, TheSetMakesTheRecordAndPublishesIt) {
    ShadowRecord* r = Record();
    ASSERT_NE(r, nullptr) << "made with the gizmo set";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 4, 0u);
    EXPECT_EQ(r->direction.y, -10.0f);
    EXPECT_EQ(r->mode, 0);
    for (int32_t i = 0; i < kShadowValues; ++i)
        EXPECT_EQ(r->values[i], kShadowTestPreset1[i]) << i;
    EXPECT_EQ(world.gizmos->kinds[kFlowKindsShadow].context, r);

    // The record of the kind: the address of the world's record pointer.
    Gizmos_RebuildLightRecords(world.gizmos, nullptr, &world);
    GIZMO* record = Gizmos_FindByName(world.gizmos, kFlowKindsShadow, "ShadowDirection");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->handle, &world.shadowRecord);
    EXPECT_STREQ(Gizmo_GetOutputName(world.gizmos, record, 0), "Dont Use Me!");
    EXPECT_EQ(Gizmo_GetOutputCount(world.gizmos, record), 1);
    EXPECT_EQ(Gizmo_GetOutput(world.gizmos, record, 0, 1), 0);

    // A short arena gives none; the cursor is rounded up to 4 bytes first.
    WorldInfo small{};
    alignas(16) uint8_t room[sizeof(ShadowRecord) + 8] = {};
    small.arenaCursor = reinterpret_cast<uintptr_t>(room) + 1;
    small.arenaEnd = small.arenaCursor + sizeof(ShadowRecord);
    EXPECT_EQ(ShadowEditor_CreateRecord(&small), nullptr);
    EXPECT_EQ(small.shadowRecord, nullptr);
    small.arenaEnd += 3;
    EXPECT_EQ(ShadowEditor_CreateRecord(&small), room + 4);
    EXPECT_EQ(small.arenaCursor, reinterpret_cast<uintptr_t>(room) + 4 + sizeof(ShadowRecord));
}

TEST_F(ShadowEditorTest, EachVersionEndsInItsMode) {
    struct Case {
        int32_t version;
        int32_t modeWritten;
        uint32_t levelFlags;
        int32_t mode;
        const float* preset;  // null: the values read are kept
    };
    const Case cases[] = {
        {13, 0, 0, 0, nullptr},
        {13, 2, 0, 2, kShadowTestPreset2},
        {12, 0, 0, 1, kShadowTestPreset1},
        {9, 2, 0, 1, kShadowTestPreset1},
        {8, 2, 0, 0, kShadowTestPreset1},  // preset 1, then mode 0
        {7, 0, 0x1, 2, kShadowTestPreset2},
        {1, 0, 0, 1, kShadowTestPreset1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ShadowEditor_SetDefaults(Record());
        level.flags = c.levelFlags;
        EXPECT_EQ(Load(Section(c.version, 1, c.modeWritten)), 1);
        EXPECT_EQ(Record()->mode, c.mode);
        EXPECT_EQ(Record()->direction.x, 1.0f);
        for (int32_t i = 0; c.preset && i < kShadowValues; ++i)
            EXPECT_EQ(Record()->values[i], c.preset[i]) << i;
    }
    // Version 13 in mode 0 keeps every value as it was written: the writer
    // and the reader agree.
    ShadowRecord* r = Record();
    for (int32_t i = 0; i < kShadowValues; ++i)
        r->values[i] = float(i) + 0.25f;
    r->direction = {3.0f, -1.0f, 0.5f};
    r->mode = 0;
    const ShadowRecord written = *r;
    const std::vector<uint8_t> bytes = FlowKinds_Write([r] { ShadowEditor_SaveSection(1, r); });
    EXPECT_EQ(bytes.size(), 2u + 12u + 14u * 4u);
    ShadowEditor_SetDefaults(r);
    EXPECT_EQ(Load(bytes), 1);
    for (int32_t i = 0; i < kShadowValues; ++i)
        EXPECT_EQ(r->values[i], written.values[i]) << i;
    EXPECT_EQ(r->direction.z, 0.5f);
    // Version 11 lifts a first value below 0.05 to 0.4 and keeps others.
    EXPECT_EQ(Load(Section(11, 1, 0, -1, -3.0f)), 1);
    EXPECT_EQ(r->values[0], 0.4f);
    EXPECT_EQ(r->values[1], 1.0f);
    EXPECT_EQ(Load(Section(11, 1)), 1);
    EXPECT_EQ(r->values[0], 4.0f);
}

TEST_F(ShadowEditorTest, ShortOrMissingRecordsFail) {
    // No record: nothing read, failure.
    ShadowRecord* kept = world.shadowRecord;
    world.shadowRecord = nullptr;
    EXPECT_EQ(Load(Section(13, 1)), 0);
    world.shadowRecord = kept;
    // A count of 0 (or a negative one) ends the section.
    EXPECT_EQ(Load(Section(13, 0)), 1);
    EXPECT_EQ(Load(Section(13, 0, 0, 0x80)), 1);
    // An entry the section cannot hold is not read.
    std::vector<uint8_t> cut = Section(13, 1);
    cut.resize(cut.size() - 6);
    Record()->direction.x = 9.0f;
    EXPECT_EQ(Load(cut), 0);
    EXPECT_EQ(Record()->direction.x, 9.0f);
    EXPECT_EQ(Load(Section(13, 2, 0, 3)), 0) << "a third entry is missing";
    // Without a record nothing is written.
    EXPECT_TRUE(FlowKinds_Write([] { ShadowEditor_SaveSection(1, nullptr); }).empty());
}

TEST(ShadowEditorPresets, OnlyModesOneAndTwoHavePresets) {
    ShadowRecord r{};
    ShadowEditor_SetDefaults(&r);
    r.values[2] = 7.0f;
    ShadowEditor_ApplyPreset(&r, 0);
    EXPECT_EQ(r.values[2], 7.0f);
    ShadowEditor_ApplyPreset(&r, 3);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.values[2], 7.0f);
    ShadowEditor_ApplyPreset(&r, 2);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.values[2], 0.1f);
    EXPECT_EQ(r.direction.x, -2.0f) << "the direction is no preset's";
    ShadowEditor_ApplyPreset(nullptr, 1);
}

}  // namespace
