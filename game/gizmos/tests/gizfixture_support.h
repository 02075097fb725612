// .giz files for the tests: a writer that makes a file of any version the
// reader knows (1 to 11) from plain records, and the kinds the files are
// read into.
//
// Kind 0 "TestGiz" has a manager (DiskGizmoManager) whose gizmos
// (DiskGizmo) store an int and a float as their kind data: a negative int
// marks a gizmo that stores its kind data only. Its section header is one
// int. Its flag word is GizFixture_TestKindFlags when the kinds are
// registered (0x200: short section head; 0x4000: version-6 instances carry
// attachments). Kind 1 "LiteGiz" keeps light-weight records: its section is
// a count and that many ints, kept in a LiteGizContext. Kind 2 "SpareGiz" has
// a manager that makes no gizmos.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

struct GizFixtureAttach {
    uint8_t kind = 0;  // 0 none, 1 level object, 3 character
    std::string target;
    QoVec offset = {};
    uint8_t locator = 0;
};

// Little-endian bytes, built by hand (the fixture writer's and the tests').
struct GizFixtureBytes {
    std::vector<uint8_t> out;

    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void I32(int32_t v) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(u >> (8 * i)));
    }
    void F32(float v) {
        int32_t i;
        std::memcpy(&i, &v, 4);
        I32(i);
    }
    void Vec(const QoVec& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    // Length + 1, the characters and their terminator; 0 for an empty text.
    void Str(const std::string& s) {
        if (s.empty()) {
            U8(0);
            return;
        }
        U8(uint8_t(s.size() + 1));
        Raw(s.data(), s.size());
        U8(0);
    }
    void Attach(const GizFixtureAttach& a) {
        U8(a.kind);
        if (a.kind == 1) {
            Str(a.target);
            Vec(a.offset);
        } else if (a.kind == 3) {
            Str(a.target);
            U8(a.locator);
        }
    }
};

struct GizFixtureGizmo {
    int32_t a = 0;  // negative: kind data only
    float b = 0.0f;
    std::string name;
    QoVec position = {};
    uint8_t flag = 0;  // bit 0: shared
    uint8_t layer = 0;
    int32_t savedWord = 0;
    GizFixtureAttach attach;
};

struct GizFixtureSection {
    std::string typeName = "TestGiz";
    uint32_t kindFlags = 0;      // 0x200: the short head
    int32_t sectionVersion = 3;  // the manager's
    int32_t header = 0;
    std::vector<GizFixtureGizmo> gizmos;
    // When set, the section body is these bytes (a light-weight kind's, or a
    // damaged one); sizeOverride replaces the written size when not -1.
    bool raw = false;
    std::vector<uint8_t> body;
    int64_t sizeOverride = -1;
};

struct GizFixtureInstance {
    std::string name;
    std::string typeName = "TestGiz";
    std::string templateName;
    QoVec position = {};
    uint16_t angleY = 0, angleX = 0, angleZ = 0;
    uint8_t flag = 0;
    uint16_t linkedId = 0;
    bool withData = true;
    int32_t sectionVersion = 3;
    int32_t extra = 0;
    uint32_t kindFlags = 0;  // 0x4000: carries its attachment in version 6
    GizFixtureAttach attach;
};

// The bytes of a .giz file of that version.
std::vector<uint8_t> GizFixture_Write(int32_t version,
                                      const std::vector<GizFixtureSection>& sections,
                                      const std::vector<GizFixtureInstance>& instances);
// Writes bytes to a host file (folders made).
void GizFixture_Store(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> GizFixture_Read(const std::string& path);

class DiskGizmo : public GizmoBase {
public:
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;

    int32_t a = 0;
    float b = 0.0f;
    int32_t extra = 0;
    int32_t seenSectionVersion = -1;
    int32_t seenInstanceVersion = -1;
    int32_t instanceLoads = 0;
    // Writes of the kind or instance data that still add an int: the two
    // save passes then differ.
    int32_t padWrites = 0;
};

class DiskGizmoManager : public GizmoManager {
public:
    DiskGizmoManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    int GetSectionVersion() override { return 3; }
    void ResetForLoad(WorldInfo* world) override;
    void PrepareLoad(WorldInfo* world) override;
    // Counts, and notes whether the set was still loading.
    void PostLoad(WorldInfo* world) override;
    void SaveHeader(GizSaveContext* context, int fileVersion) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // A named gizmo at the tail.
    DiskGizmo* Add(const char* name, int32_t a, float b);
    std::vector<std::string> Names() const;

    int32_t header = 0;
    int32_t createLimit = -1;   // gizmos CreateGizmo still makes; -1 no limit
    bool emptyRecords = false;  // the gizmos save and read no kind data at all
    bool keepShared = false;    // ResetForLoad keeps the shared gizmos
    int32_t prepares = 0;
    int32_t postLoads = 0;
    bool loadingAtPostLoad = false;
};

struct LiteGizContext {
    std::vector<int32_t> values;
    int32_t loads = 0;
    bool unstable = false;  // each save adds a value: the two passes differ
};

// The three kinds, registered (the registry lives in the fixture) and a set
// over them with the managers and the light-weight kind's context.
class GizFixtureKinds {
public:
    // Registers the kinds; kind 0 takes testKindFlags.
    explicit GizFixtureKinds(uint32_t testKindFlags = 0);
    ~GizFixtureKinds();
    GizFixtureKinds(const GizFixtureKinds&) = delete;
    GizFixtureKinds& operator=(const GizFixtureKinds&) = delete;

    // A set with fresh managers for world (the old set's are deleted).
    GizmoSet* MakeSet(WorldInfo* world);
    DiskGizmoManager* Test() const { return test_; }
    DiskGizmoManager* Spare() const { return spare_; }

    GizmoSet set;
    LiteGizContext lite;
    char errorText[kGizmoSetErrorTextSize] = {};

private:
    void DropSet();

    std::vector<uint8_t> arena_;
    GizmoKindEntry entries_[3] = {};
    DiskGizmoManager* test_ = nullptr;
    DiskGizmoManager* spare_ = nullptr;
};
