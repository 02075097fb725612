/*
 * Builds gizmo files byte by byte for a chosen format version and supplies the test kinds that
 * such files are loaded into and saved from. The writer's layout and the load and save methods of
 * the kinds must agree field by field, so a change to one needs the same change in the other. The
 * gizmos and managers also record versions seen and calls made, and have switches for empty
 * records, extra bytes and failed creation. GizFixtureKinds registers the kinds first, and MakeSet
 * then builds a set over them.
 */
#include "game/gizmos/tests/gizfixture_support.h"

#include "davade/qofile/qobinfile.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> GizFixtureSectionBody(int32_t version, const GizFixtureSection& s) {
    // A raw section is used as given; its gizmos, header and flags are ignored.
    if (s.raw)
        return s.body;
    GizFixtureBytes b;
    // The short form keeps the version in one byte and the count in two, so values beyond 255 and
    // 65535 would be cut.
    if (s.kindFlags & kGizTypeShortSection) {
        b.U8(uint8_t(s.sectionVersion));
        b.U16(uint16_t(s.gizmos.size()));
    } else {
        b.I32(s.sectionVersion);
        b.I32(int32_t(s.gizmos.size()));
    }
    // DiskGizmoManager::PrepareLoad reads this value.
    b.I32(s.header);
    for (const GizFixtureGizmo& g : s.gizmos) {
        b.I32(g.a);
        b.F32(g.b);
        // A negative a ends the record after a and b, matching the 0 that DiskGizmo::LoadData
        // returns for it.
        if (g.a < 0)
            continue;
        if (version >= 4) {
            b.Str(g.name);
            b.Vec(g.position);
        }
        // The flag is a full int before version 8 and one byte from then on. A version 3 record
        // has just this int and the saved word after a and b; version 7 adds name, position and
        // attachment.
        if (version >= 8)
            b.U8(g.flag);
        else
            b.I32(g.flag);
        if (version >= 9)
            b.U8(g.layer);
        b.I32(g.savedWord);
        if (version >= 7)
            b.Attach(g.attach);
    }
    return b.out;
}

}  // namespace

std::vector<uint8_t> GizFixture_Write(int32_t version,
                                      const std::vector<GizFixtureSection>& sections,
                                      const std::vector<GizFixtureInstance>& instances) {
    GizFixtureBytes f;
    f.I32(version);
    for (const GizFixtureSection& s : sections) {
        const std::vector<uint8_t> body = GizFixtureSectionBody(version, s);
        f.I32(int32_t(s.typeName.size()));
        f.Raw(s.typeName.data(), s.typeName.size());
        // An override of 0 or more replaces the size field only. The body still follows in full,
        // so the two can disagree.
        f.I32(s.sizeOverride >= 0 ? int32_t(s.sizeOverride) : int32_t(body.size()));
        f.Raw(body.data(), body.size());
    }
    // A name length of zero ends the sections, so a section with an empty type name would end them
    // early.
    f.I32(0);
    // Up to version 1 the file stops here and the instances given are ignored.
    if (version <= 1)
        return f.out;
    for (const GizFixtureInstance& i : instances) {
        f.Str(i.name);
        f.Str(i.typeName);
        f.Str(i.templateName);
        f.Vec(i.position);
        f.U16(i.angleY);
        if (version >= 5) {
            f.U16(i.angleX);
            f.U16(i.angleZ);
        }
        // Fields stand in file order, not by age: the flag from version 8 comes before the linked
        // id from version 3.
        if (version >= 8)
            f.U8(i.flag);
        if (version >= 3)
            f.U16(i.linkedId);
        if (!i.withData) {
            f.I32(0);
            continue;
        }
        // The size precedes the data, so the data is built in its own buffer first.
        GizFixtureBytes d;
        d.I32(i.sectionVersion);
        d.I32(i.extra);
        // Version 7 and later write the attachment for every instance with data, version 6 only
        // for kinds with the flag, and version 5 and earlier never.
        if (version >= 7 || (version == 6 && (i.kindFlags & kGizTypeAttachRecords)))
            d.Attach(i.attach);
        f.I32(int32_t(d.out.size()));
        f.Raw(d.out.data(), d.out.size());
    }
    // This zero stands where the next instance's name would begin and closes the list.
    f.U8(0);
    return f.out;
}

// Replaces an existing file. The temporary stream closes at the end of its statement, so the file
// can be read back on return.
void GizFixture_Store(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that can't be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> GizFixture_Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------
// The test kinds

namespace {

// The cast relies on these gizmos belonging to a DiskGizmoManager. A gizmo without a manager
// counts as not empty.
bool GizFixtureEmpty(const GizmoBase* g) {
    return g->manager && static_cast<DiskGizmoManager*>(g->manager)->emptyRecords;
}

// Puts a zero int before the real data while the count lasts: with 2, the next two saves are
// longer and the third is normal.
void GizFixturePad(int32_t* padWrites) {
    if (*padWrites > 0) {
        --*padWrites;
        GizWrite_Int(0);
    }
}

}  // namespace

int DiskGizmo::LoadData(WorldInfo*, int sectionVersion) {
    seenSectionVersion = sectionVersion;
    if (GizFixtureEmpty(this))
        return 0;
    a = BinFileReadInt();
    b = BinFileReadFloat();
    return a < 0 ? 0 : 1;
}

int DiskGizmo::SaveData(GizSaveContext*) {
    if (GizFixtureEmpty(this))
        return 0;
    GizFixturePad(&padWrites);
    GizWrite_Int(a);
    GizWrite_Float(b);
    return a < 0 ? 0 : 1;
}

// The writer puts a version before extra; here it arrives as the value, so only extra is read.
void DiskGizmo::LoadInstanceData(WorldInfo*, int value) {
    seenInstanceVersion = value;
    extra = BinFileReadInt();
    instanceLoads++;
}

void DiskGizmo::SaveInstanceData(GizSaveContext*) {
    GizFixturePad(&padWrites);
    GizWrite_Int(extra);
}

// Starts again from the head after each removal, because a removed gizmo's link can't be followed.
// With keepShared set, the loop ends once only shared gizmos remain.
void DiskGizmoManager::ResetForLoad(WorldInfo*) {
    for (;;) {
        GizmoBase* g = gizmos.Head();
        while (g && keepShared && g->IsShared())
            g = g->Next();
        if (!g)
            break;
        RemoveGizmo(g, 0);
    }
    header = 0;
}

void DiskGizmoManager::PrepareLoad(WorldInfo*) {
    header = BinFileReadInt();
    prepares++;
}

void DiskGizmoManager::PostLoad(WorldInfo*) {
    postLoads++;
    // Records whether the set was still marked as loading at this moment; without a set it is
    // false.
    loadingAtPostLoad = gizmoSet && (gizmoSet->flags & kGizmoSetLoading);
}

void DiskGizmoManager::SaveHeader(GizSaveContext*, int) { GizWrite_Int(header); }

// A negative limit means no limit. A limit of 2 allows two gizmos and then gives null.
GizmoBase* DiskGizmoManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    if (createLimit == 0)
        return nullptr;
    if (createLimit > 0)
        createLimit--;
    return new DiskGizmo();
}

// Copies only a and b from the source; extra and the counters keep the new gizmo's own values.
GizmoBase* DiskGizmoManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* p, uint16_t,
                                        uint16_t yaw, uint16_t, void*) {
    auto* g = static_cast<DiskGizmo*>(AddGizmo(w, p, yaw, 0));
    if (g && source) {
        g->a = static_cast<DiskGizmo*>(source)->a;
        g->b = static_cast<DiskGizmo*>(source)->b;
    }
    return g;
}

DiskGizmo* DiskGizmoManager::Add(const char* n, int32_t a, float b) {
    auto* g = static_cast<DiskGizmo*>(AddGizmo(world, nullptr, 0, 0));
    if (g) {
        std::snprintf(g->name, sizeof g->name, "%s", n);
        g->a = a;
        g->b = b;
    }
    return g;
}

std::vector<std::string> DiskGizmoManager::Names() const {
    std::vector<std::string> out;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        out.push_back(g->name);
    return out;
}

namespace {

uint32_t g_gizFixtureTestFlags = 0;

int32_t GizFixtureLiteLoad(WorldInfo*, void* context) {
    auto* c = static_cast<LiteGizContext*>(context);
    c->loads++;
    c->values.clear();
    const int32_t n = BinFileReadInt();
    // Dividing the bytes left avoids overflow from multiplying the count. With 12 bytes left, 3
    // values pass and 4 are refused, leaving the list empty though the result is still 1.
    if (n < 0 || n > GizLoad_BytesLeft() / 4)
        return 1;
    for (int32_t i = 0; i < n; ++i)
        c->values.push_back(BinFileReadInt());
    return 1;
}

void GizFixtureLiteSave(int32_t, void* context) {
    auto* c = static_cast<LiteGizContext*>(context);
    GizWrite_Int(int32_t(c->values.size()));
    for (int32_t v : c->values)
        GizWrite_Int(v);
    // Grows the list after writing, so each save holds one value more than the save before.
    if (c->unstable)
        c->values.push_back(0);
}

void GizFixtureDescribeTest(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "TestGiz";
    desc->prefix = "tg_";
    desc->callbacks.flags = g_gizFixtureTestFlags;
}

void GizFixtureDescribeLite(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "LiteGiz";
    desc->callbacks.loadSection = GizFixtureLiteLoad;
    desc->callbacks.saveSection = GizFixtureLiteSave;
}

void GizFixtureDescribeSpare(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "SpareGiz";
}

// The order gives the kind indices 0, 1 and 2 that MakeSet uses, and the null row ends the table.
const GizmoTypeEntry kGizFixtureKinds[] = {
    {GizFixtureDescribeTest, nullptr},
    {GizFixtureDescribeLite, nullptr},
    {GizFixtureDescribeSpare, nullptr},
    {nullptr, nullptr},
};

}  // namespace

GizFixtureKinds::GizFixtureKinds(uint32_t testKindFlags) {
    GizmoTypes_ResetForTests();
    // The describe callback takes no flags of its own, so they must be in this global before
    // registration.
    g_gizFixtureTestFlags = testKindFlags;
    arena_.assign(8192, 0);
    // Rounding up to 16 skips at most 15 bytes, and 15 + 4096 stays within the 8192 assigned.
    uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena_.data()) + 15) & ~uintptr_t(15);
    uintptr_t end = cursor + 4096;
    GizmoTypes_Register(&cursor, &end, kGizFixtureKinds, 0);
}

GizFixtureKinds::~GizFixtureKinds() {
    DropSet();
    GizmoTypes_ResetForTests();
}

// Works before any MakeSet too, since deleting null does nothing. The entries keep their old
// pointers until MakeSet fills them again.
void GizFixtureKinds::DropSet() {
    delete test_;
    delete spare_;
    test_ = spare_ = nullptr;
}

GizmoSet* GizFixtureKinds::MakeSet(WorldInfo* world) {
    DropSet();
    test_ = new DiskGizmoManager(world, 0);
    spare_ = new DiskGizmoManager(world, 2);
    // Kind 2 has a manager that can't create gizmos.
    spare_->createLimit = 0;
    entries_[0] = GizmoKindEntry{GizmoTypes_Get(0), 0, 0, nullptr, nullptr, test_};
    // Kind 1 has no manager; its load and save callbacks work on the lite context instead.
    entries_[1] = GizmoKindEntry{GizmoTypes_Get(1), 0, 0, nullptr, &lite, nullptr};
    entries_[2] = GizmoKindEntry{GizmoTypes_Get(2), 0, 0, nullptr, nullptr, spare_};
    set.kinds = entries_;
    set.kindCount = 3;
    set.errorText = errorText;
    set.flags = 0;
    test_->SetGizmoSet(&set);
    spare_->SetGizmoSet(&set);
    return &set;
}
