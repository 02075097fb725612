// Material mappings against a model's materials, the definition's attachment
// lookups and edits, and attachment instances on a character instance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/tests/charmodel_file.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"

namespace {

// A placed object that records what the attachment asks of it.
class CharAttachmentTest_Object : public Placeable {
public:
    // Copies the matrix by value, so a test can compare it after the caller's matrix has changed
    // or gone.
    void SetMatrix(const VuMtx* m) override {
        ++matrixSets;
        last = *m;
    }
    void SetVisible(int32_t on) override { visible = on; }
    // Keeps the context as a bare pointer. Tests may only ask whether it was null, since the
    // matrix behind it can be a local of the caller.
    void Render(const VuMtx* context) override {
        ++renders;
        lastContext = context;
    }
    void OnRemoved() override { ++removals; }

    int32_t matrixSets = 0, renders = 0, removals = 0, visible = 1;
    QoMtx last = {};
    const VuMtx* lastContext = nullptr;
};

// Records the id of each event it receives, in order, but keeps the data of only the latest
// attachment change: the id carried inside the data, then the channel mask.
struct CharAttachmentTest_Events : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        if (eventId == kCharAttachmentChangedEvent)
            words = {uint32_t(data->eventId), data->channelMask};
        return 1;
    }
    std::vector<int32_t> ids;
    std::vector<uint32_t> words;
};

// Fixture with a hand-wired definition: def holds scene through a resource handle, scene points at
// model, and model points at the joint and locator arrays. All of them are members, so the
// pointers hold for the whole test. Tests add attachments or mappings to def first and make
// instances after.
class CharAttachmentTest : public CharSysPoolsTest<::testing::Test> {
protected:
    static constexpr int32_t kJoints = 3;

    CharAttachmentTest() : CharSysPoolsTest("attachment tests", "attachment tests: framework") {}

    void SetUp() override {
        // An ASSERT that fails inside a helper only returns from the helper, so each call is
        // wrapped to stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x40000, 16));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        CharInstResetForTests();
        QoCharModelResetForTests();
        ASSERT_EQ(QoMtlInitEx(32), 1);
        // Joint 0 the root, 1 under 0, 2 under 1; each bind one unit up.
        for (int32_t j = 0; j < kJoints; ++j) {
            QoMtxSetIdentity(&skelJoints[j].bind);
            skelJoints[j].bind.m[3][1] = 1.0f;
            // 255 marks a joint without a parent, so the three joints store 255, 0 and 1.
            skelJoints[j].parent = uint8_t(j == 0 ? 255 : j - 1);
        }
        model.skeleton = {kJoints, skelJoints, 0, nullptr};
        model.jointToMatrix = jointToMatrix;
        model.jointToMatrixCount = kJoints;
        QoMtxSetIdentity(&locator.offset);
        // The only locator has index 0 and sits on joint 1, five units along x from it. Any other
        // locator index is out of range for this model.
        locator.joint = 1;
        locator.offset.m[3][0] = 5.0f;
        model.locatorJoints = &locator;
        model.locatorJointCount = 1;
        scene.charModel = &model;
        scene.locatorCount = 1;
        Hold(&def.model, &scene);
    }
    void TearDown() override {
        // Instances go first, because they refer to the definition's attachments, which the next
        // lines delete.
        CharInst_FreeAll();
        def.attachments.DeleteAll();
        def.materialMappings.DeleteAll();
        def.FreeMaterialTextureTables();
        // The handle is emptied by hand before the resources below are destroyed, so def is not
        // left pointing at one of them.
        def.model.entry = nullptr;
        // The resources were built with placement new in raw blocks, so the destructor is called
        // directly and the deque frees the bytes later.
        for (CharacterResource* r : resources)
            r->~CharacterResource();
        QoMtlResetForTests();
        QoCharModelResetForTests();
        CharInstResetForTests();
        ResetCharSysAndFramework();
    }

    // The handle holds a loaded character model of its own entry (kept by
    // the fixture, never released).
    void Hold(ResourceEntryPtr* handle, QoScene* held) {
        // Overwrites whatever the handle held without releasing it, and builds a new entry on each
        // call. Switching a handle between two scenes is therefore just another call.
        ResourceKey key{};
        key.kind = kResourceCharacter;
        ResourceEntry& entry = entries.emplace_back();
        auto& block = blocks.emplace_back();
        auto* r = ::new (block.data()) CharacterResource(&entry, key);
        r->model = held;
        r->state = kResourceLoaded;
        entry.resource = r;
        entry.kind = kResourceCharacter;
        // A count this high keeps the releases made during a test from bringing the entry to zero,
        // since the fixture and not the resource system owns it.
        entry.refCount = 100;
        resources.push_back(r);
        handle->entry = &entry;
    }
    // Fills in by hand what a loaded definition would carry. The hash has to be set along with the
    // name because lookups compare only the hash. With the default layer of -1 the attachment
    // draws whatever the instance's layer mask is.
    CharAttachment* Attach(int32_t type, const char* name, int32_t at, int32_t layer = -1) {
        CharAttachmentParams params{type};
        auto* a = new CharAttachment(&params, &def);
        a->name = CharSysStrDup(name);
        a->nameHash = uint32_t(QoStrHash(name));
        a->locator = at;
        a->layer = layer;
        EXPECT_NE(def.attachments.AddTail(a), nullptr);
        return a;
    }
    // Returns null when no instance can be allocated. Attachments must already be in def, because
    // Init builds the attachment instances from that list.
    CharInst* Make() {
        CharInst* inst = CharSysAllocInstance();
        return inst ? inst->Init(&def, nullptr) : nullptr;
    }
    // Returns the first attachment instance, or null for an empty list. It does not check that
    // there is just one, so it suits tests that attach a single thing; inst itself must not be
    // null.
    CharAttachmentInst* Only(CharInst* inst) {
        return inst->attachments.head
                   ? CMList<CharAttachmentInst*>::NodeOf(inst->attachments.head)->value
                   : nullptr;
    }

    CharDef def;
    QoSkelJoint skelJoints[kJoints] = {};
    uint8_t jointToMatrix[kJoints] = {0, 1, 2};
    QoCharLocatorJoint locator = {};
    QoCharModel model = {};
    QoScene scene = {};
    // Deques, because emplace_back leaves existing elements where they are. Handles and resources
    // keep pointers to them, which a growing vector would break.
    std::deque<ResourceEntry> entries;
    std::deque<std::array<uint8_t, sizeof(CharacterResource)>> blocks;
    std::vector<CharacterResource*> resources;
};

// ---- Material mappings -----------------------------------------------------------

TEST_F(CharAttachmentTest, MappingsCopyTheFirstMaterialOfEachVariantOfTheirSlot) {
    // The model's materials: {slot, flagged}, told apart by their red.
    struct Material {
        uint8_t slot, flags;
    };
    struct Case {
        const char* name;
        std::vector<Material> materials;
        int32_t slot;
        int32_t flaggedFrom, plainFrom;  // material index; -1 none; 99 the plain copy
    };
    // In the case with both kinds, materials 0 and 2 are plain and 1 is flagged. The plain
    // replacement copies material 0 (red 0.1), the flagged one copies material 1 (red 0.2), and
    // material 2 is passed over.
    const Case cases[] = {
        {"flagged only", {{3, kQoMtlFlaggedVariant}, {3, kQoMtlFlaggedVariant}}, 3, 0, -1},
        {"plain only: the flagged one copies it", {{2, 0}, {3, 0}, {3, 0}}, 3, 99, 1},
        {"both, the first of each", {{3, 0}, {3, kQoMtlFlaggedVariant}, {3, 0}}, 3, 1, 0},
        {"no material of the slot", {{4, 0}, {5, kQoMtlFlaggedVariant}}, 3, -1, -1},
        {"slot 0 is never mapped", {{0, 0}}, 0, -1, -1},
        {"a slot past the table", {{16, 0}}, 16, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QoMaterial*> made;
        for (size_t i = 0; i < c.materials.size(); ++i) {
            QoMaterial* m = QoMtlCreate(-1, 0);
            ASSERT_NE(m, nullptr);
            // Red is the index plus one, over ten, so material 0 has 0.1 and material 1 has 0.2. A
            // copy's red then tells which material it came from.
            m->r = float(i + 1) / 10.0f;
            m->mappingSlot = c.materials[i].slot;
            m->mappingFlags = c.materials[i].flags;
            made.push_back(m);
        }
        // Taken only after the last push_back, since growing the vector would move the array.
        scene.materials = made.data();
        scene.materialCount = int32_t(made.size());
        // Counted after the case's own materials exist, so any later difference comes from the
        // replacements alone.
        const int32_t before = QoMtlCount();
        auto* mapping = new CharMaterialMapping(&def);
        mapping->materialSlot = c.slot;
        mapping->textureFile = CharSysStrDup("hero/cloth");
        ASSERT_NE(def.materialMappings.AddTail(mapping), nullptr);
        def.LoadMaterialMappings();

        // Valid only for real indexes and 99; the branches below deal with -1 before calling it.
        auto redOf = [&](int32_t from) { return from == 99 ? -1.0f : made[size_t(from)]->r; };
        if (c.plainFrom < 0) {
            EXPECT_EQ(mapping->plainMaterial, nullptr);
        } else {
            ASSERT_NE(mapping->plainMaterial, nullptr);
            EXPECT_FLOAT_EQ(mapping->plainMaterial->r, redOf(c.plainFrom));
        }
        if (c.flaggedFrom < 0) {
            EXPECT_EQ(mapping->flaggedMaterial, nullptr);
        } else {
            ASSERT_NE(mapping->flaggedMaterial, nullptr);
            // Even when the flagged replacement takes its look from the plain one, it must be a
            // separate material. In the plain-only case both have red 0.2, from material 1, yet
            // the pointers differ.
            EXPECT_NE(mapping->flaggedMaterial, mapping->plainMaterial);
            EXPECT_FLOAT_EQ(mapping->flaggedMaterial->r,
                            c.flaggedFrom == 99 ? mapping->plainMaterial->r : redOf(c.flaggedFrom));
        }
        // The tables take the replacements (none outside the slots).
        ASSERT_EQ(def.materialTableACount, kCharMaterialSlots);
        // The table entries must match even where a replacement is null: the flagged-only case
        // leaves entry 3 of table B null. Slots 0 and 16 are left out because they have no usable
        // entry.
        if (c.slot > 0 && c.slot < kCharMaterialSlots) {
            EXPECT_EQ(def.materialTableA[c.slot], mapping->flaggedMaterial);
            EXPECT_EQ(def.materialTableB[c.slot], mapping->plainMaterial);
        }
        // A slot outside 1 to 15 takes no texture either.
        EXPECT_EQ(mapping->texture.entry != nullptr, c.slot > 0 && c.slot < kCharMaterialSlots);

        // Releasing gives the replacements back to the material system.
        def.ReleaseMaterials();
        // The mapping still exists here, so it is ReleaseMaterials, not the mapping's deletion,
        // that has to bring the count back.
        EXPECT_EQ(QoMtlCount(), before);
        EXPECT_EQ(mapping->texture.entry, nullptr);
        EXPECT_EQ(def.materialTableA, nullptr);
        // Emptied so that the next case loads only its own mapping.
        def.materialMappings.DeleteAll();
        for (QoMaterial* m : made)
            QoMtlRelease(m);
        QoMtlFrameReset();
        // The vector behind this pointer dies at the end of the round, so the scene must stop
        // referring to it.
        scene.materials = nullptr;
        scene.materialCount = 0;
    }
}

// Allocates with at least 16-byte alignment and rounds the size up to a multiple of 16, so a
// request for 20 bytes takes 32.
void* CharAttachmentTest_alloc(uint32_t size, uint32_t alignment) {
    return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~15u);
}
// Memory from aligned_alloc is given back with plain free.
void CharAttachmentTest_free(void* p) { std::free(p); }

// A model file's material slots are what mappings replace: loaded from its
// file, the model's material is in the slot the file gives it, and the
// mapping of that slot puts a copy of it in the definition's tables; an
// older file (without slots) leaves the material in no slot, and the
// mapping replaces nothing.
TEST_F(CharAttachmentTest, AMappingReplacesTheMaterialOfItsSlotInAModelFile) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::string root =
        (std::filesystem::temp_directory_path() / ("qo-charmodel-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(root);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // The root ends in a slash because the scene is then loaded by its bare file name.
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    const QoAllocDesc heap =
        QoAllocatorCallbacks(CharAttachmentTest_alloc, CharAttachmentTest_free);
    // The first round writes a file that gives its material slot 2; the second, with -1, writes
    // one without slots.
    for (const int32_t slot : {2, -1}) {
        SCOPED_TRACE(slot);
        const std::vector<uint8_t> bytes = charmodel_test::ModelFile(true, slot);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file. The second round overwrites the first file.
        std::ofstream(root + "/hero.ghg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        QoScene* loaded = QoSceneLoadNamed("hero.ghg", &heap);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->materialCount, 1);
        // A file without slots leaves the material at 0, the slot that mappings never replace.
        EXPECT_EQ(loaded->materials[0]->mappingSlot, slot < 0 ? 0 : slot);
        Hold(&def.model, loaded);
        auto* mapping = new CharMaterialMapping(&def);
        mapping->materialSlot = 2;
        mapping->textureFile = CharSysStrDup("hero/cloth");
        ASSERT_NE(def.materialMappings.AddTail(mapping), nullptr);
        def.LoadMaterialMappings();
        if (slot == 2) {
            ASSERT_NE(mapping->plainMaterial, nullptr);
            // The replacement must be a copy: the model's own material stays as it was loaded.
            EXPECT_NE(mapping->plainMaterial, loaded->materials[0]);
            EXPECT_EQ(def.materialTableB[2], mapping->plainMaterial);
            EXPECT_EQ(def.materialTableA[2], mapping->flaggedMaterial);
        } else {
            EXPECT_EQ(mapping->plainMaterial, nullptr);
            EXPECT_EQ(def.materialTableB[2], nullptr);
        }
        // The order matters: the replacements are released and the mapping deleted while the
        // loaded scene still exists, then the handle goes back to the fixture's scene, and only
        // then is the loaded one freed. Otherwise def would point at a freed scene.
        def.ReleaseMaterials();
        def.materialMappings.DeleteAll();
        Hold(&def.model, &scene);
        QoSceneFree(loaded);
    }
    QoSceneLoadResetForTests();
    QoFileResetForTests();
    // The error code overload does not throw, so a directory that cannot be removed does not fail
    // the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST_F(CharAttachmentTest, ChangingATextureInUseKeepsTheOldOneUntilTheNextPlainUnload) {
    QoMaterial* body = QoMtlCreate(-1, 0);
    body->mappingSlot = 1;
    // The address of one pointer serves as a material array of length one, so body must outlive
    // every load in this test.
    scene.materials = &body;
    scene.materialCount = 1;
    auto* first = new CharMaterialMapping(&def);
    first->materialSlot = 1;
    first->textureFile = CharSysStrDup("hero/red");
    ASSERT_NE(def.materialMappings.AddTail(first), nullptr);
    auto* second = new CharMaterialMapping(&def);  // the same slot again
    second->materialSlot = 1;
    second->textureFile = CharSysStrDup("hero/blue");
    ASSERT_NE(def.materialMappings.AddTail(second), nullptr);
    def.LoadMaterialMappings();
    // Lookups find the first mapping of the slot; the tables hold the last.
    EXPECT_STREQ(def.GetMaterialTexture(1), "hero/red");
    EXPECT_EQ(def.GetMaterialTexture(2), nullptr);
    // Mappings load in list order and both write entry 1, so the later one's replacement is what
    // remains.
    EXPECT_EQ(def.materialTableB[1], second->plainMaterial);

    ResourceEntry* red = first->texture.entry;
    ASSERT_NE(red, nullptr);
    def.useCount = 1;  // in use: setting a texture reloads at once
    def.SetMaterialTexture(1, "hero/green");
    EXPECT_STREQ(first->textureFile, "hero/green");
    // The old texture moves to the kept handle while the new one is requested, so both are held at
    // once.
    EXPECT_EQ(first->keptTexture.entry, red);
    EXPECT_NE(first->texture.entry, red);
    EXPECT_NE(first->plainMaterial, nullptr);
    // Changing the first mapping does not win it the slot: the table still holds the second
    // mapping's replacement.
    EXPECT_EQ(def.materialTableB[1], second->plainMaterial);
    def.SetMaterialTexture(7, "nothing");  // no mapping of the slot: nothing
    // An edit unloads without keeping.
    CharMaterialMapping_OnPropertyChanged(first);
    // The kept red texture is let go, while the mapping ends up holding a current texture again.
    EXPECT_EQ(first->keptTexture.entry, nullptr);
    EXPECT_NE(first->texture.entry, nullptr);
    // The count was raised by hand with no load behind it, so it is lowered by hand too.
    def.useCount = 0;
    def.ReleaseMaterials();
}

// ---- Attachments -------------------------------------------------------------------

TEST_F(CharAttachmentTest, LookupsCompareNameHashesOnly) {
    CharAttachment* sword = Attach(kCharAttachmentSceneObject, "Sword", 0);
    sword->resourceFile = CharSysStrDup("props\\sword");
    sword->objectName = CharSysStrDup("sword_mesh");
    CharAttachment* other = Attach(kCharAttachmentAnimated, "Shield", 0);
    EXPECT_EQ(def.FindAttachment("SWORD"), sword);  // the hash ignores case
    EXPECT_EQ(def.FindAttachment("Bow"), nullptr);
    const char* objectName = nullptr;
    // One call gives both files: the resource file is the return value and the object name comes
    // back through the pointer.
    EXPECT_STREQ(def.GetAttachmentFiles("Sword", &objectName), "props\\sword");
    EXPECT_STREQ(objectName, "sword_mesh");
    EXPECT_EQ(def.GetAttachmentFiles("Bow", &objectName), nullptr);
    // Two names of one hash are not told apart: the first wins.
    other->nameHash = sword->nameHash;
    EXPECT_EQ(def.FindAttachment("Sword"), sword);
    // Without a loaded scene nothing is found or copied.
    QoHSpecial special;
    EXPECT_FALSE(sword->FindSpecial(&special));
    EXPECT_FALSE(other->FindSpecial(&special));
    EXPECT_EQ(sword->CopySceneObject(), nullptr);
}

TEST_F(CharAttachmentTest, RenamingRehashesWhileOtherEditsReloadAndAnnounce) {
    // Declared before the framework, so it is destroyed after the framework that holds a pointer
    // to it.
    CharAttachmentTest_Events events;
    GameFramework framework;
    framework.AddEventListener(&events);
    CharAttachment* a = Attach(kCharAttachmentAnimated, "Sword", 0);
    a->resourceFile = CharSysStrDup("props\\sword");
    a->Request();
    ResourceEntry* held = a->resource.entry;
    ASSERT_NE(held, nullptr);

    // An edit is imitated in two steps: the field is overwritten, freeing the old string first,
    // and then the attachment is told which property changed.
    CharSysStrFree(a->name);
    a->name = CharSysStrDup("Blade");
    CharAttachment_OnPropertyChanged(a, "Name");
    EXPECT_EQ(a->nameHash, uint32_t(QoStrHash("Blade")));
    EXPECT_EQ(a->resource.entry, held);  // not reloaded
    EXPECT_TRUE(events.ids.empty());

    CharAttachment_OnPropertyChanged(a, "Model File");
    EXPECT_NE(a->resource.entry, nullptr);
    // The list holds exactly one event after both edits, so the rename added none.
    ASSERT_EQ(events.ids, std::vector<int32_t>{kCharAttachmentChangedEvent});
    EXPECT_EQ(events.words,
              (std::vector<uint32_t>{uint32_t(kCharAttachmentChangedEvent), 0xFFFFFFFFu}));
    // New files while the definition is in use: the old model is kept
    // until the next unload that does not keep it.
    ResourceEntry* sword = a->resource.entry;
    // The count is raised only around Retarget, as it decides whether the old model is kept.
    def.useCount = 1;
    a->Retarget("props\\axe", "axe_mesh");
    def.useCount = 0;
    EXPECT_STREQ(a->resourceFile, "props\\axe");
    EXPECT_STREQ(a->objectName, "axe_mesh");
    EXPECT_EQ(a->keptResource.entry, sword);
    ASSERT_NE(a->resource.entry, nullptr);
    EXPECT_NE(a->resource.entry, sword);
    // Unloading with keep does not replace a model that is already kept: sword stays and the axe,
    // which was current, is dropped.
    a->Unload(true);  // keeping: the kept one stays
    EXPECT_EQ(a->keptResource.entry, sword);
    EXPECT_EQ(a->resource.entry, nullptr);
    a->Unload(false);
    EXPECT_EQ(a->keptResource.entry, nullptr);
    // Requested again so that the type change below has a resource to drop.
    a->Request();
    // A type other than 0 and 1 loads nothing.
    a->attachmentType = 2;
    CharAttachment_OnPropertyChanged(a, "Attachment Type");
    EXPECT_EQ(a->resource.entry, nullptr);
}

// The customiser's retarget: every attachment of the name (by its hash, so
// letter case does not count) takes the new files; while the definition
// holds a load hold the old resource is kept over and the new one requested.
TEST_F(CharAttachmentTest, RetargetingSwapsTheFilesOfEveryAttachmentOfTheName) {
    CharAttachment* hair = Attach(kCharAttachmentAnimated, "Hair", 0);
    hair->resourceFile = CharSysStrDup("heads\\short");
    // Has no file to begin with, and its name differs from the first only in case, so it must
    // still take the new file.
    CharAttachment* again = Attach(kCharAttachmentAnimated, "HAIR", 0);
    CharAttachment* face = Attach(kCharAttachmentAnimated, "Face", 0);
    face->resourceFile = CharSysStrDup("heads\\face");

    def.RetargetAttachments("Beard", "heads\\beard", "beard");
    EXPECT_STREQ(hair->resourceFile, "heads\\short") << "no attachment of that name";

    // The use count is still zero here, so the new paths are stored but nothing is requested.
    def.RetargetAttachments("hair", "heads\\long", "long_mesh");
    EXPECT_STREQ(hair->resourceFile, "heads\\long");
    EXPECT_STREQ(hair->objectName, "long_mesh");
    EXPECT_STREQ(again->resourceFile, "heads\\long");
    EXPECT_STREQ(face->resourceFile, "heads\\face");
    EXPECT_EQ(hair->resource.entry, nullptr) << "not loaded: the path waits for the next load";

    def.useCount = 1;
    // Requested directly, since the raised count alone loads nothing.
    face->Request();
    ResourceEntry* old = face->resource.entry;
    ASSERT_NE(old, nullptr);
    // A null object name is accepted and leaves the attachment without one.
    def.RetargetAttachments("Face", "heads\\other", nullptr);
    EXPECT_EQ(face->keptResource.entry, old) << "held over while the new one is requested";
    ASSERT_NE(face->resource.entry, nullptr);
    EXPECT_NE(face->resource.entry, old);
    EXPECT_EQ(face->objectName, nullptr);

    // A reload lets go of both and requests the resource again, held or not.
    def.useCount = 0;
    face->Reload();
    EXPECT_EQ(face->keptResource.entry, nullptr);
    ASSERT_NE(face->resource.entry, nullptr);
    // Searched for rather than compared, so anything the handle puts around the path does not
    // matter.
    EXPECT_NE(std::strstr(face->resource.GetFileName(), "heads\\other"), nullptr);
    def.ReleaseAttachments();
    EXPECT_EQ(face->resource.entry, nullptr);
}

TEST_F(CharAttachmentTest, AttachmentAnimsBindAndLoadAsTheirEntryDoes) {
    CharAnimSet set;
    set.folder = CharSysStrDup("hero");
    set.pakName = CharSysStrDup("hero");
    CharAnimEntry entry;
    entry.owner = &set;
    // The anim reaches its set through the entry, so the entry's owner must be set before Bind or
    // LoadAnims can use the set.
    auto* anim = new CharAttachmentAnim(&entry);
    anim->attachmentName = CharSysStrDup("Cape");
    anim->animFile = CharSysStrDup("cape_walk");
    anim->blendShapeFile = CharSysStrDup("cape_face");
    ASSERT_NE(entry.attachmentAnims.AddTail(anim), nullptr);
    struct Case {
        // Bit n stands for archive kind n: 0x02 is bit 1 and 0x20 is bit 5. 0x7D has bit 5 but not
        // bit 1, so it asks only for the blend shape archive.
        uint8_t packedMask;
        uint8_t needsAnim, needsBlendShape;
    };
    // The platform reads animations from kind 1 archives, blend shapes from kind 5.
    for (const Case& c : {Case{0x00, 0, 0}, Case{0x02, 1, 0}, Case{0x20, 0, 1}, Case{0x7D, 0, 1}}) {
        // Bind sets these flags on the shared set, so they are cleared for each case or one result
        // would carry into the next.
        set.needsAnimPak = set.needsBlendShapePak = 0;
        anim->packedMask = c.packedMask;
        // Cleared so that the check below proves Bind computes the hash.
        anim->nameHash = 0;
        anim->Bind();
        EXPECT_EQ(set.needsAnimPak, c.needsAnim) << int(c.packedMask);
        EXPECT_EQ(set.needsBlendShapePak, c.needsBlendShape) << int(c.packedMask);
        EXPECT_EQ(anim->nameHash, uint32_t(QoStrHash("Cape")));
    }
    // Loose files of the set's folder; a file whose masks lack the kind stays.
    anim->looseMasks[0] = 0x02;
    entry.LoadAttachmentAnims();
    EXPECT_EQ(entry.FindAttachmentAnim(uint32_t(QoStrHash("cape"))), anim);
    ASSERT_NE(anim->anim.entry, nullptr);
    // The path is the set's folder, a backslash and the anim's file name.
    EXPECT_NE(std::strstr(anim->anim.GetFileName(), "hero\\cape_walk"), nullptr);
    EXPECT_EQ(anim->blendShapeAnim.entry, nullptr);
    // Each file has its own mask: index 0 is for the animation and index 1 for the blend shape,
    // which is why only the first was loaded so far.
    anim->looseMasks[1] = 0x20;
    anim->LoadAnims();
    ASSERT_NE(anim->blendShapeAnim.entry, nullptr);
    EXPECT_NE(std::strstr(anim->blendShapeAnim.GetFileName(), "hero\\cape_face"), nullptr);
    entry.ReleaseAttachmentAnims();
    EXPECT_EQ(anim->anim.entry, nullptr);
    EXPECT_EQ(anim->blendShapeAnim.entry, nullptr);
    // Without a set nothing loads.
    entry.owner = nullptr;
    anim->LoadAnims();
    EXPECT_EQ(anim->anim.entry, nullptr);
    entry.attachmentAnims.DeleteAll();
}

// ---- Attachment instances ------------------------------------------------------

TEST_F(CharAttachmentTest, TheWorldMatrixIsTheLocatorsTimesTheOwnersElseTheOwners) {
    Attach(kCharAttachmentSceneObject, "Hat", 0);
    Attach(kCharAttachmentSceneObject, "Lost", 7);  // no such locator
    Attach(kCharAttachmentSceneObject, "Off", -1);  // no instance
    CharInst* inst = Make();
    ASSERT_NE(inst, nullptr);
    // Off, with locator -1, gets no instance. Lost does get one even though its locator 7 does not
    // exist.
    ASSERT_EQ(inst->attachments.GetCount(), 2);
    QoMtxSetIdentity(&inst->world);
    // A turn as well as a shift makes the order of the product matter: two pure shifts would give
    // the same matrix either way round.
    QoMtxRotateY(&inst->world, 0x2000);
    inst->world.m[3][0] = 10.0f;
    inst->world.m[3][2] = -3.0f;
    inst->UpdateAttachments();

    QoMtx loc, expected;
    ASSERT_TRUE(inst->GetJointMatrix(0, &loc));
    // The locator's matrix comes first and the owner's second, so the locator's offset is turned
    // along with the character.
    QoMtxMul(&expected, &loc, &inst->world);
    CharAttachmentInst* hat = inst->FindAttachment("hat");
    CharAttachmentInst* lost = inst->FindAttachment("Lost");
    ASSERT_TRUE(hat && lost);
    EXPECT_EQ(inst->FindAttachment("Off"), nullptr);
    for (int32_t i = 0; i < 16; ++i) {
        // Hat's matrix is a product and is compared with a tolerance; Lost's is the owner's matrix
        // unchanged and must match exactly.
        EXPECT_NEAR((&hat->world.m[0][0])[i], (&expected.m[0][0])[i], 1e-5f) << i;
        EXPECT_EQ((&lost->world.m[0][0])[i], (&inst->world.m[0][0])[i]) << i;
    }
    // Without a model the locator's matrix cannot be had either.
    def.model.entry = nullptr;
    inst->UpdateAttachments();
    EXPECT_EQ(std::memcmp(&hat->world, &inst->world, sizeof(QoMtx)), 0);
}

TEST_F(CharAttachmentTest, AnimatedAttachmentsFollowTheirModelsJointCount) {
    CharAttachment* a = Attach(kCharAttachmentAnimated, "Cape", 0);
    // Four joints are set up although the skeleton first counts two, so raising the count later
    // stays inside the array.
    QoSkelJoint capeJoints[4] = {};
    for (QoSkelJoint& j : capeJoints) {
        QoMtxSetIdentity(&j.bind);
        j.parent = 255;
    }
    QoCharModel capeModel = {};
    capeModel.skeleton = {2, capeJoints, 0, nullptr};
    QoScene cape = {};
    cape.charModel = &capeModel;
    // The model is in place before the instance is made, so the joint block is already there after
    // Init.
    Hold(&a->resource, &cape);
    CharInst* inst = Make();
    CharAttachmentInst* ai = Only(inst);
    ASSERT_NE(ai, nullptr);
    // Animated attachments start with every joint bit set, while scene object ones start with
    // none.
    EXPECT_EQ(ai->jointMask, 0xFFFFFFFFu);
    EXPECT_EQ(ai->GetModel(), &cape);
    ASSERT_EQ(ai->jointCount, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ai->joints) % 16, 0u);

    // The model is changed in place and the handle stays the same, so Update has to notice the new
    // count itself: the block goes from 2 joints to 4.
    capeModel.skeleton.jointCount = 4;  // another model: the block is remade
    ai->Update();
    EXPECT_EQ(ai->jointCount, 4);
    EXPECT_NE(ai->joints, nullptr);
    cape.charModel = nullptr;  // no joints: the block goes
    ai->Update();
    EXPECT_EQ(ai->jointCount, 0);
    EXPECT_EQ(ai->joints, nullptr);
    a->resource.entry = nullptr;  // no model at all
    EXPECT_EQ(ai->GetModel(), nullptr);
    ai->Draw(nullptr);  // draws nothing, safely
    // Cleared while the cape's scene and model, locals of this test, still exist. ai must not be
    // used after this.
    inst->ClearAttachments();
    a->resource.entry = nullptr;
}

TEST_F(CharAttachmentTest, SceneObjectAttachmentsCopyTheirPlacedObjectAndHideIt) {
    // A loaded scene of two specials in level-editor slot 9, with their
    // placed objects, and the framework's own scene for the copies.
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry specials[2] = {{nullptr, "Gate", &instances[0]},
                                       {nullptr, "Sword", &instances[1]}};
    uint8_t visibility[2] = {1, 1};
    QoSceneInstanceInfo info = {0, visibility, 2};
    QoScene props = {};
    props.instanceInfo = &info;
    props.specials = specials;
    props.specialCount = 2;
    ThingManager owner("props", 3);
    SceneObjectManager placed(&owner);
    // Wired by hand, and cleared by hand at the end of the test.
    owner.sceneObjectManager = &placed;
    // The level editor's slots are global, so slot 9 has to be reset before the test ends or later
    // tests would see pointers to its locals.
    g_levelEditor.scenes[9].scene = &props;
    g_levelEditor.scenes[9].owner = &owner;
    ObjectCreateArgs slot9{1, 9, nullptr};
    placed.OnSceneAdded(&slot9);
    ASSERT_EQ(placed.CountObjects(nullptr), 2);
    ThingMetaManager meta;
    ThingManager global("global", 1);
    SceneObjectManager copies(&global);
    global.sceneObjectManager = &copies;
    // Copies are created in the global manager's scene, which keeps them countable apart from the
    // placed originals.
    meta.globalManager = &global;

    CharAttachment* sword = Attach(kCharAttachmentSceneObject, "Sword", 0);
    sword->objectName = CharSysStrDup("SWORD");  // names compare without case
    ResourceKey key{};
    key.kind = kResourceScene;
    ResourceEntry& entry = entries.emplace_back();
    // Raw aligned storage for a resource built by placement new; its destructor is called by hand
    // below.
    alignas(SceneResource) uint8_t block[sizeof(SceneResource)];
    auto* scene = ::new (block) SceneResource(&entry, key);
    scene->scene = &props;
    scene->state = kResourceLoaded;
    entry.resource = scene;
    entry.kind = kResourceScene;
    entry.refCount = 100;
    sword->resource.entry = &entry;
    QoHSpecial found;
    ASSERT_TRUE(sword->FindSpecial(&found));
    EXPECT_EQ(found.entry, &specials[1]);
    // The copy is made from the placed object of the special, so one has to exist before the
    // instance is built.
    ASSERT_NE(SceneObject_FindForSpecial(&found), nullptr);

    CharInst* inst = Make();
    CharAttachmentInst* ai = Only(inst);
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->sceneObject, nullptr);
    EXPECT_EQ(copies.CountObjects(nullptr), 1);  // a copy in the framework's scene
    EXPECT_EQ(ai->sceneObject->IsVisible(), 0);  // hidden: only the attachment draws it
    EXPECT_EQ(placed.CountObjects(nullptr), 2);  // the source stays
    inst->world.m[3][2] = 9.0f;
    inst->UpdateAttachments();
    VuMtx at;
    ai->sceneObject->GetMatrix(&at);
    EXPECT_FLOAT_EQ(at.m[3][2], ai->world.m[3][2]);
    // An object the scene lacks makes no copy.
    CharSysStrFree(sword->objectName);
    sword->objectName = CharSysStrDup("Shield");
    // The copy that the instance already holds is not affected by this edit.
    EXPECT_EQ(sword->CopySceneObject(), nullptr);

    // Done while the copies' manager is still alive, since the copy has to leave that manager's
    // scene.
    inst->ClearAttachments();  // the copy removes itself
    EXPECT_EQ(copies.CountObjects(nullptr), 0);
    // The handle is emptied before the resource it leads to is destroyed.
    sword->resource.entry = nullptr;
    scene->~SceneResource();
    // The placed objects are removed while slot 9 still describes their scene; the slot is reset
    // only afterwards.
    placed.OnSceneRemoved(&slot9);
    meta.globalManager = nullptr;
    g_levelEditor.scenes[9] = SceneSlot{};
    // Locals are destroyed in reverse order, so each object manager goes before its owner.
    // Clearing the pointers keeps the owners from reaching a destroyed manager.
    owner.sceneObjectManager = nullptr;
    global.sceneObjectManager = nullptr;
}

TEST_F(CharAttachmentTest, SceneObjectsFollowTheWorldAndDrawOnlyWithTheirLayer) {
    Attach(kCharAttachmentSceneObject, "Hat", 0, 5);
    Attach(kCharAttachmentSceneObject, "Badge", 0, 37);  // bit 37 mod 32 = 5
    Attach(kCharAttachmentSceneObject, "Always", 0, -1);
    Attach(2, "Odd", 0, -1);  // a type that never draws
    CharInst* inst = Make();
    ASSERT_EQ(inst->attachments.GetCount(), 4);
    // Indexed in list order, which is the order of attaching: Hat, Badge, Always, Odd.
    CharAttachmentTest_Object objects[4];
    int32_t k = 0;
    for (CSListLinkBase* l = inst->attachments.head; l; l = l->next, ++k) {
        CharAttachmentInst* ai = CMList<CharAttachmentInst*>::NodeOf(l)->value;
        EXPECT_EQ(ai->sceneObject, nullptr);  // no scene loaded: nothing copied
        EXPECT_EQ(ai->jointMask, 0u);
        // With no scene there is nothing to copy, so a recording object is put in by hand.
        ai->sceneObject = &objects[k];
    }
    // Only bit 0 is set, so Hat and Badge, both on bit 5, are not drawn.
    inst->layerMask = 1;
    inst->world.m[3][0] = 4.0f;
    inst->UpdateAttachments();
    inst->RenderAttachments(nullptr);
    struct Row {
        int32_t sets, renders;
    };
    // The matrix is set whether or not the layer is shown, so an object is in place when its layer
    // comes on. Odd gets neither a matrix nor a draw.
    const Row hidden[] = {{1, 0}, {1, 0}, {1, 1}, {0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(objects[i].matrixSets, hidden[i].sets) << i;
        EXPECT_EQ(objects[i].renders, hidden[i].renders) << i;
    }
    EXPECT_FLOAT_EQ(objects[0].last.m[3][0], inst->FindAttachment("Hat")->world.m[3][0]);
    EXPECT_EQ(objects[2].lastContext, nullptr);  // the matrix of the last update

    // Layer 37 wraps to 37 - 32 = 5, so this single bit shows both Hat and Badge.
    inst->layerMask = 1u << 5;
    QoMtx extra;
    QoMtxSetIdentity(&extra);
    extra.m[3][1] = 100.0f;
    inst->RenderAttachments(&extra);  // a second draw at another matrix
    // Draw counts add up over both calls: Hat and Badge go from 0 to 1, Always from 1 to 2. No
    // update ran in between, and the loop reads only the renders.
    const Row shown[] = {{1, 1}, {1, 1}, {1, 2}, {0, 0}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(objects[i].renders, shown[i].renders) << i;
    // Given an extra matrix, the draw passes a context of its own instead of null.
    ASSERT_NE(objects[0].lastContext, nullptr);

    // The objects are locals, so the instance has to let go of them here, before TearDown frees
    // it. Odd is told of its removal too, although it never drew.
    inst->ClearAttachments();  // each copy announces its removal
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(objects[i].removals, 1) << i;
}

}  // namespace
