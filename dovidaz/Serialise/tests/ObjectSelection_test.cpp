/*
 * Checks how an object selection filters registered objects, and how the game framework tells its
 * listeners about changes. Each selection test registers its own classes with the fixture and
 * keeps their objects in local lists. Where events are sent, the test creates a framework and
 * attaches a SelectionRecorder, which notes what it is told so that the expectations can be read
 * afterwards. Recorder and framework are both locals of the test, so the recorder is removed
 * before either is destroyed.
 */
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

class SelectionFramework : public GameFramework {};

struct SelectionRecorder : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        if (eventId == kFrameworkEventAttributeCleared) {
            // The event id decides the real type behind data, so this cast is valid only under the
            // test for that id.
            const auto* record = static_cast<ObjectAttributeEvent*>(data);
            cleared.push_back(record->object);
            classes.push_back(record->classInfo);
        }
        // The whole record is copied because the expectations read it after the send has returned.
        if (eventId == kFrameworkEventObjectChanged)
            changed = *static_cast<ObjectChangedEvent*>(data);
        return 1;
    }
    std::vector<int32_t> ids;
    std::vector<void*> cleared;
    std::vector<EdClassInfo*> classes;
    ObjectChangedEvent changed = {};
};

// "Attributes", "Name" and the scene slot ("LEDFile", kept in the user-data
// word).
void DeclarePlaced(EdClassInfo* c) {
    DeclareListed(c);
    // The slot is bound by offset, so the selection reads it from userData. A class declared with
    // DeclareListed alone has no slot and is treated as being in slot 0.
    RegistryTest::Prop(c, "Int", "LEDFile", int32_t(offsetof(ListedThing, userData)), 0,
                       kEdRoleLayerFile);
}

using ObjectSelectionTest = RegistryTest;

TEST_F(ObjectSelectionTest, AcceptsBySceneSlotObjectAndClass) {
    ListInterface placedObjects, animObjects, bareObjects;
    EdClassInfo* placed = Class("Placed", &placedObjects);
    EdClassInfo* anim = Class("Anim", &animObjects, kEdClassAnimation);  // not a level-editor class
    EdClassInfo* bare = Class("Bare", &bareObjects);                     // no LEDFile
    DeclarePlaced(placed);
    DeclarePlaced(anim);
    DeclareListed(bare);
    ListedThing* inSlot3 = placedObjects.Add("A");
    inSlot3->userData = 3;
    ListedThing* other = placedObjects.Add("B");
    ListedThing* fromScene = placedObjects.Add("C");
    fromScene->attributes = int32_t(kEdAttributeFromScene);
    ListedThing* animThing = animObjects.Add("D");
    animThing->userData = 3;
    ListedThing* bareThing = bareObjects.Add("E");

    struct Case {
        const char* what;
        ObjectSelection selection;
        const EdClassInfo* record;
        ListedThing* object;
        bool want;
    };
    // A selection starts with the slot and ends with class and object. Rows that must fail on
    // class or object alone put -1 in the slot place. In the last row slot, class and object all
    // mismatch, yet the result is true: a class that is not a level-editor class is not held to
    // the selection.
    const Case cases[] = {
        {"any", {}, placed, inSlot3, true},
        {"made from scene data", {}, placed, fromScene, false},
        {"same slot", {3, -1, nullptr, nullptr, nullptr}, placed, inSlot3, true},
        {"other slot", {2, -1, nullptr, nullptr, nullptr}, placed, inSlot3, false},
        {"this object", {3, -1, nullptr, placed, inSlot3}, placed, inSlot3, true},
        {"other object", {-1, -1, nullptr, nullptr, other}, placed, inSlot3, false},
        {"other class", {-1, -1, nullptr, bare, nullptr}, placed, inSlot3, false},
        {"no LEDFile reads 0", {0, -1, nullptr, nullptr, nullptr}, bare, bareThing, true},
        {"no LEDFile, slot 1", {1, -1, nullptr, nullptr, nullptr}, bare, bareThing, false},
        {"not a level-editor class", {2, -1, nullptr, bare, other}, anim, animThing, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ObjectSelection::Accepts(&c.selection, c.record, c.object), c.want);
    }
    // A null selection sets no conditions, but an object made from scene data is still refused.
    EXPECT_TRUE(ObjectSelection::Accepts(nullptr, placed, other));
    EXPECT_FALSE(ObjectSelection::Accepts(nullptr, placed, fromScene));
}

TEST_F(ObjectSelectionTest, ClearAttributeBit0VisitsSelectedObjectsAndTheirParts) {
    SelectionFramework framework;
    SelectionRecorder recorder;
    framework.AddEventListener(&recorder);
    ListInterface lampObjects, holderObjects, partObjects, hiddenObjects;
    EdClassInfo* lamp = Class("Lamp", &lampObjects);
    EdClassInfo* holder = Class("Holder", &holderObjects);
    EdClassInfo* part = Class("Part", &partObjects, kEdClassHidden);
    EdClassInfo* hidden = Class("Secret", &hiddenObjects, kEdClassHidden);
    for (EdClassInfo* c : {lamp, holder, part, hidden})
        DeclarePlaced(c);
    // Holder alone goes without this flag. Its box starts with bit 0 clear, so it could not add to
    // the count in any case.
    lamp->selectionFlags = part->selectionFlags = hidden->selectionFlags = kEdClassOwnSelection;
    // This link is how the clear reaches inBox although Part is hidden. Secret gets no such link,
    // and its object keeps the bit.
    ASSERT_NE(holder->AddObject(part, "Parts"), nullptr);

    auto add = [](ListInterface& list, const char* name, int32_t attributes, int32_t slot,
                  void* parent = nullptr) {
        ListedThing* t = list.Add(name, parent);
        t->attributes = attributes;
        t->userData = slot;
        return t;
    };
    const int32_t scene = int32_t(kEdAttributeFromScene);
    // 0x41 has bit 0 and one more bit set, so the later 0x40 shows that nothing but bit 0 is
    // cleared.
    ListedThing* lit = add(lampObjects, "Lit", 0x41, 1);
    // Passes the selection, but its bit 0 is already clear, so it is neither counted nor
    // announced.
    ListedThing* dark = add(lampObjects, "Dark", 0x40, 1);
    ListedThing* sceneLamp = add(lampObjects, "SceneLamp", scene | 1, 1);
    ListedThing* otherSlot = add(lampObjects, "Elsewhere", 1, 2);
    ListedThing* box = add(holderObjects, "Box", 0, 1);
    ListedThing* inBox = add(partObjects, "InBox", 1, 1, box);
    ListedThing* loose = add(partObjects, "Loose", 1, 1, &recorder);  // under no holder
    ListedThing* secret = add(hiddenObjects, "Secret", 1, 1);

    const ObjectSelection slot1 = {1, -1, nullptr, nullptr, nullptr};
    // Two of the eight objects count. The others drop out for a clear bit (dark, box), scene
    // origin (sceneLamp), slot 2 (otherSlot) or no way in from a holder (loose, secret).
    EXPECT_EQ(registry().ClearAttributeBit0(&slot1), 2);
    EXPECT_EQ(recorder.cleared, (std::vector<void*>{lit, inBox}));
    // inBox is announced with its own class Part, not with Holder, through which it was reached.
    EXPECT_EQ(recorder.classes, (std::vector<EdClassInfo*>{lamp, part}));
    EXPECT_EQ(lit->attributes, 0x40);
    EXPECT_EQ(dark->attributes, 0x40);
    EXPECT_EQ(inBox->attributes, 0);
    for (ListedThing* kept : {sceneLamp, otherSlot, loose, secret})
        EXPECT_EQ(kept->attributes & 1, 1) << kept->name;

    // A class test leaves the other classes alone.
    const ObjectSelection holders = {-1, -1, nullptr, holder, nullptr};
    // otherSlot still has its bit here, yet the result is 0 because it belongs to Lamp.
    EXPECT_EQ(registry().ClearAttributeBit0(&holders), 0);
    EXPECT_EQ(otherSlot->attributes, 1);
    // Without a selection the slot no longer matters. A result of exactly 1 also shows that
    // sceneLamp, loose and secret are still passed over.
    EXPECT_EQ(registry().ClearAttributeBit0(nullptr), 1);  // the lamp in slot 2
    EXPECT_EQ(otherSlot->attributes, 0);
    framework.RemoveEventListener(&recorder);
}

TEST_F(ObjectSelectionTest, ChangeAnnouncerAndPlainBroadcast) {
    EXPECT_EQ(FrameworkSendObjectChanged(1, 2, 3), 1);  // no framework: nothing sent
    SelectionFramework framework;
    SelectionRecorder recorder;
    framework.AddEventListener(&recorder);
    int32_t object = 0;
    // The result is 1 with or without a framework, so delivery is proved by the recorder's copy
    // and not by the return value.
    EXPECT_EQ(FrameworkSendObjectChanged(uintptr_t(&object), 5, 6), 1);
    EXPECT_EQ(recorder.changed.eventId, kFrameworkEventObjectChanged);
    EXPECT_EQ(recorder.changed.channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(recorder.changed.payload, uintptr_t(&object));
    EXPECT_EQ(recorder.changed.words[1], 5u);
    EXPECT_EQ(recorder.changed.words[2], 6u);
    // The id starts at 0, so the 0x8006 read back below must have been written by
    // FrameworkSendEvent.
    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    EXPECT_EQ(FrameworkSendEvent(0x8006, &data), 1);
    EXPECT_EQ(data.eventId, 0x8006);
    // The send made before the framework existed is absent: it was dropped, not queued for later
    // listeners.
    EXPECT_EQ(recorder.ids, (std::vector<int32_t>{kFrameworkEventObjectChanged, 0x8006}));
    framework.RemoveEventListener(&recorder);
}

}  // namespace
