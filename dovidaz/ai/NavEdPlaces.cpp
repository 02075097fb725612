/*
 * Creates, deletes, walks and registers the editable AI records that lie in each scene's AI
 * manager, from locators with their sets and links to custom outlines with their vertices. One
 * static interface object serves each class: creation finds the manager through the creation
 * record and puts the new object in its list, and deletion takes it out before freeing it. Some
 * deletions spread: a locator takes along the links that touch it in every scene, and an outline
 * and its last vertex go together. The set interface's current set is shared state, since new
 * locators join it. Links are also found or made here between two locators, and named after their
 * edge group or the list places of their ends.
 */
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavEdRefs.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// constinit makes the compiler reject a constructor that would need run-time work, so these
// objects are ready before any dynamic initialiser runs and Instance() can be called from one.
constinit AIConvexLocatorHelper g_navEdPlacesLocators;
constinit AIConvexLocatorSetHelper g_navEdPlacesSets;
constinit AIConvexLocatorLinkHelper g_navEdPlacesLinks;
constinit AIConvexAreaHelper g_navEdPlacesAreas;
constinit AIConvexCreatureHelper g_navEdPlacesCreatures;
constinit AIConvexDoorHelper g_navEdPlacesDoors;
constinit GrouperHelper g_navEdPlacesGroupers;
constinit CustomConvexNodeVertexHelper g_navEdPlacesVertices;
constinit CustomConvexNodeHelper g_navEdPlacesOutlines;

constexpr const char* kNavEdPlacesGroup = "ai";
constexpr uint32_t kNavEdPlacesEventRenamed = 0x8008;

// The list comes as a pointer to member, so one body serves all the record classes. The cast is
// unchecked: the manager handed in has to be an AIManager. No manager counts as an empty list.
template <class T>
int32_t NavEdPlaces_count(EdPlaceableManager* manager, NavEdList<T> list) {
    return manager ? (static_cast<AIManager*>(manager)->*list).Count() : 0;
}

// Turns the previous handle back into its object, steps within the given list and wraps the result
// as a handle again. Without a manager the walk ends at once.
template <class T>
void* NavEdPlaces_next(EdPlaceableManager* manager, void* previous, NavEdList<T> list) {
    if (!manager)
        return nullptr;
    return NavEd_Handle(NavEd_Next(static_cast<AIManager*>(manager)->*list, NavEd_As<T>(previous)));
}

EdClassInfo* NavEdPlaces_register(const char* name, EdClassInterface* classInterface,
                                  uint32_t flags, void (*addProperties)(EdClassInfo*)) {
    EdClassInfo* record = g_edClassRegistry.RegisterClass(name, classInterface, flags,
                                                          kNavEdPlacesGroup, kNavEdCategory);
    // Properties go onto the record, so there are none to add when the registry refuses the class.
    // The callers take the null as their sign to skip their own follow-up steps.
    if (record && addProperties)
        addProperties(record);
    return record;
}

// Into the framework's listeners once.
void NavEdPlaces_listen(IFrameworkEventListener* listener) {
    // Without a framework this step is skipped and registration still succeeds, so the framework
    // has to exist before Register runs if the interface is to hear its events.
    if (GameFramework* framework = g_gameFramework)
        if (!framework->listeners.Contains(listener))
            framework->AddEventListener(listener);
}

// Into the level editor's name-searched interfaces (when it has the list);
// the class is marked as listed either way.
void NavEdPlaces_searchable(PlaceableInterface* classInterface, EdClassInfo* record) {
    if (EdClassInterfaceList* list = g_levelEditor.placeables)
        list->Add(classInterface);
    record->flags |= kEdClassPlaceableListed;
}

// Bit 0 of a link's editor flags.
void NavEdPlaces_editorFlag(AIConvexLocatorLink* link, int32_t on) {
    // Any non-zero value sets the bit and the other seven keep their values: flags 6 become 7 when
    // on, and 7 become 6 when off. The cast is there because the bit arithmetic is done in a wider
    // type than the byte.
    link->editorFlags = uint8_t(on ? link->editorFlags | 1u : link->editorFlags & ~1u);
}

}  // namespace

AIConvexLocatorHelper* AIConvexLocatorHelper::Instance() { return &g_navEdPlacesLocators; }
AIConvexLocatorSetHelper* AIConvexLocatorSetHelper::Instance() { return &g_navEdPlacesSets; }
AIConvexLocatorLinkHelper* AIConvexLocatorLinkHelper::Instance() { return &g_navEdPlacesLinks; }
AIConvexAreaHelper* AIConvexAreaHelper::Instance() { return &g_navEdPlacesAreas; }
AIConvexCreatureHelper* AIConvexCreatureHelper::Instance() { return &g_navEdPlacesCreatures; }
AIConvexDoorHelper* AIConvexDoorHelper::Instance() { return &g_navEdPlacesDoors; }
GrouperHelper* GrouperHelper::Instance() { return &g_navEdPlacesGroupers; }
CustomConvexNodeVertexHelper* CustomConvexNodeVertexHelper::Instance() {
    return &g_navEdPlacesVertices;
}
CustomConvexNodeHelper* CustomConvexNodeHelper::Instance() { return &g_navEdPlacesOutlines; }

// ---------------------------------------------------------------------------
// Locators

EdClassInfo* AIConvexLocatorHelper::Register() {
    // The names the membership property shows for its bits.
    AIConvexLocator_RebuildSetTable();
    EdClassInfo* record =
        NavEdPlaces_register("AI Locator", this, 0x08000040u, AIConvexLocator_AddProperties);
    if (!record)
        return nullptr;
    // Reached only with a class record, so a refused class does not start listening.
    NavEdPlaces_listen(this);
    return record;
}

void* AIConvexLocatorHelper::CreateObject(void*, int32_t, uint32_t createFlags, void*,
                                          ObjectCreateArgs* args) {
    // The manager is looked up first, so a record that names no usable scene gives null before
    // anything is allocated. args is read again further down on the strength of this lookup.
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* locator = new AIConvexLocator(args);
    if (!locator)
        return nullptr;
    // Bit 4 of the creation flags is kept in the object as 0 or 1: flags 0x12 give 1, flags 0x06
    // give 0.
    locator->spareByte = (createFlags & 0x10) ? 1 : 0;
    // Each new locator starts with this same text, so a name does not identify a locator until
    // somebody changes it.
    locator->SetNames("Locator000");
    // The slot has to match the list the locator joins: FindOrCreateLink and the naming of links
    // go from the locator's scene index back to its manager.
    locator->SetSceneIndex(args->sceneSlot);
    manager->locators.InsertAfter(locator, nullptr);
    // The current set is held by the set interface, whose DeleteObject clears it when that set
    // goes; a set deleted that way is therefore not reached from here.
    if (AIConvexLocatorSet* set = g_navEdPlacesSets.currentSet)
        set->AddLocator(locator);
    return NavEd_Handle(locator);
}

int32_t AIConvexLocatorHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* locator = NavEd_As<AIConvexLocator>(object);
    if (!locator)
        return 0;
    // The holder may be null for a locator that lies in no manager's list; the links of the scenes
    // are still searched below and the object is still freed.
    AIManager* holder = NavEd_Holder(locator, &AIManager::locators);
    if (holder)
        holder->DeleteLinksOfLocator(locator);
    // A link made in another scene may end at this locator: none may be
    // left pointing at it.
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        AIManager* manager = AIManager::ForScene(slot);
        // The slots start at -1, one before the first numbered scene, and a slot without a manager
        // is passed over. The holder is skipped because its links went in the call above.
        if (manager && manager != holder)
            manager->DeleteLinksOfLocator(locator);
    }
    // The locator leaves its list after its links are gone and is freed last, so every link
    // deletion above runs while the locator it points at still exists.
    if (holder)
        holder->locators.Remove(locator);
    delete locator;
    // The result is 0 with or without an object, so a caller cannot tell from it whether something
    // was deleted. The other DeleteObject methods here answer in the same way.
    return 0;
}

int32_t AIConvexLocatorHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::locators);
}

void* AIConvexLocatorHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::locators);
}

// A locator with a moving owner copies the owner's position, raised by 0.15 in y: an owner at y
// 2.0 puts it at 2.15. Its own earlier position is overwritten at each refresh; a locator without
// such an owner keeps what it has.
void AIConvexLocatorHelper::RefreshObject(void* object, int32_t) {
    auto* locator = NavEd_As<AIConvexLocator>(object);
    if (!locator || !locator->movingOwner)
        return;
    VuVec at;
    locator->movingOwner->GetPosition(&at);
    locator->position.x = at.x;
    locator->position.y = at.y + 0.15f;
    locator->position.z = at.z;
}

void AIConvexLocatorHelper::OnObjectCreated(void*, EdClassInfo*, void*, void*, int32_t, int32_t,
                                            uint32_t) {}

int AIConvexLocatorHelper::OnEvent(int32_t, FrameworkEventData*) { return 1; }

// Covers this manager's links only. A link lies in the scene of its root, which need not be the
// scene of its destination, so the locator's deletion calls this for one manager after another.
void AIManager::DeleteLinksOfLocator(AIConvexLocator* locator) {
    if (!locator)
        return;
    AIConvexLocatorLink* link = locatorLinks.Head();
    while (link) {
        // Taken before the deletion, because the link that holds the pointer to its successor may
        // be freed below.
        AIConvexLocatorLink* next = link->Next();
        // Both ends are tested at once, so a link from the locator to itself is deleted a single
        // time. The deletion goes through the link interface, which also takes the link out of its
        // list.
        if (link->root == locator || link->destination == locator)
            NavEd_Delete(&g_navEdPlacesLinks, NavEd_Handle(link), nullptr);
        link = next;
    }
}

// ---------------------------------------------------------------------------
// Locator sets

EdClassInfo* AIConvexLocatorSetHelper::Register() {
    return NavEdPlaces_register("Locator Set", this, 0x08000020u, AIConvexLocatorSet_AddProperties);
}

void* AIConvexLocatorSetHelper::CreateObject(void*, int32_t, uint32_t, void*,
                                             ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* set = new AIConvexLocatorSet(args);
    if (!set)
        return nullptr;
    manager->locatorSets.InsertAfter(set, nullptr);
    AIRecordName_Set(set->fixedName, "LocSet000");
    return NavEd_Handle(set);
}

int32_t AIConvexLocatorSetHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* set = NavEd_As<AIConvexLocatorSet>(object);
    if (!set)
        return 0;
    NavEd_Unlink(set, &AIManager::locatorSets);
    // Must be cleared before the set is freed: the locator interface adds each new locator to the
    // current set and would otherwise write into freed memory.
    if (currentSet == set)
        currentSet = nullptr;
    delete set;
    return 0;
}

int32_t AIConvexLocatorSetHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::locatorSets);
}

void* AIConvexLocatorSetHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::locatorSets);
}

// The current scene's sets are walked; there is nothing to update or draw
// for them yet.
void AIConvexLocatorSetHelper::EditorUpdate() {
    if (AIManager* manager = NavEd_ManagerOf(g_levelEditor.currentSceneSlot))
        for (AIConvexLocatorSet* set = manager->locatorSets.Head(); set; set = set->Next()) {
        }
}

void AIConvexLocatorSetHelper::EditorDraw() { EditorUpdate(); }

// ---------------------------------------------------------------------------
// Locator links

EdClassInfo* AIConvexLocatorLinkHelper::Register() {
    return NavEdPlaces_register("AI Link", this, 0x08000020u, AIConvexLocatorLink_AddProperties);
}

void* AIConvexLocatorLinkHelper::CreateObject(void*, int32_t, uint32_t, void*,
                                              ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    // A new link has neither a root nor a destination. FindOrCreateLink fills both in afterwards;
    // other callers have to do so themselves.
    auto* link = new AIConvexLocatorLink(args, nullptr, nullptr, 0.0f, nullptr);
    if (!link)
        return nullptr;
    // This text is not empty, so RenameLinks leaves a link that carries it alone; a call of
    // AIConvexLocatorLink_MakeName replaces it.
    link->SetLongName("EmptyLink");
    manager->locatorLinks.InsertAfter(link, nullptr);
    return NavEd_Handle(link);
}

int32_t AIConvexLocatorLinkHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* link = NavEd_As<AIConvexLocatorLink>(object);
    if (!link)
        return 0;
    // The list runs through the objects' own Next pointers, so freeing a link that is still listed
    // would leave its neighbour pointing at freed memory.
    NavEd_Unlink(link, &AIManager::locatorLinks);
    delete link;
    return 0;
}

int32_t AIConvexLocatorLinkHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::locatorLinks);
}

void* AIConvexLocatorLinkHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::locatorLinks);
}

// A link already found between the two ends is handed back with only bit 0 of its editor flags
// changed: it keeps its name and no creation is announced. The root is required, while the
// destination may be null. The link belongs to the root's scene, whatever scene the destination is
// in.
AIConvexLocatorLink* AIConvexLocatorLinkHelper::FindOrCreateLink(AIConvexLocator* root,
                                                                 AIConvexLocator* destination,
                                                                 int32_t editorFlag) {
    if (!root)
        return nullptr;
    const int32_t slot = root->GetSceneIndex();
    if (AIManager* manager = NavEd_ManagerOf(slot))
        if (AIConvexLocatorLink* link = manager->FindLocatorLink(root, destination, false)) {
            NavEdPlaces_editorFlag(link, editorFlag);
            return link;
        }
    // The record names the root's own slot and not the scene current in the level editor, so the
    // new link lands in the manager that the search above looks through on the next call.
    ObjectCreateArgs args{1, slot};
    auto* link = NavEd_As<AIConvexLocatorLink>(NavEd_Create(this, &args, nullptr));
    if (!link)
        return nullptr;
    link->root = root;
    link->destination = destination;
    NavEdPlaces_editorFlag(link, editorFlag);
    // The ends have to be set first, because the name may be built from them; named any earlier, a
    // link without a group would be called Link_NULL_NULL. The announcement follows last, so that
    // listeners meet a finished link.
    AIConvexLocatorLink_MakeName(link);
    FrameworkSendObjectCreated(NavEd_Handle(link), classInfo, nullptr, nullptr, 0, 0, 0, nullptr);
    return link;
}

// Works on the level editor's current scene only. Links whose name is missing or empty get one;
// existing names stay, even when the list places they were made from have changed since.
void AIConvexLocatorLinkHelper::RenameLinks() {
    AIManager* manager = NavEd_ManagerOf(g_levelEditor.currentSceneSlot);
    if (!manager)
        return;
    for (AIConvexLocatorLink* link = manager->locatorLinks.Head(); link; link = link->Next()) {
        const char* name = link->GetLongName();
        if (!name || !*name)
            AIConvexLocatorLink_MakeName(link);
    }
    // A second pass, so that all names are final before the first listener hears of one. Every
    // link is announced, including those whose name did not change.
    for (AIConvexLocatorLink* link = manager->locatorLinks.Head(); link; link = link->Next()) {
        ObjectAttributeEvent record;
        record.eventId = kNavEdPlacesEventRenamed;
        record.channelMask = 0xFFFFFFFFu;
        record.managerId = -1;
        record.object = NavEd_Handle(link);
        record.payload = reinterpret_cast<uintptr_t>(record.object);
        record.classInfo = classInfo;
        FrameworkSendEvent(kNavEdPlacesEventRenamed, &record);
    }
}

namespace {

// The number a link name ends in: the text after its last '_', an optional
// '-' and decimal digits. False when there is no '_' or no digit, or the
// number is too large to be a place in a list.
bool NavEdPlaces_nameNumber(const char* name, int32_t* out) {
    // The last underscore counts, so a group may contain some itself: "Cave_B_07" gives 7. A null
    // name is handled like one without an underscore.
    const char* under = name ? std::strrchr(name, '_') : nullptr;
    if (!under)
        return false;
    const char* p = under + 1;
    // Link names can end in a negative number, since a locator without a list place is written as
    // -1: "Link_3_-1" gives -1.
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    int64_t value = 0;
    // The 64-bit value is tested after each digit, so it cannot overflow: it is at most 2147483647
    // before a step and at most 21474836479 after it. Text after the digits is ignored, so
    // "Cave_07b" gives 7. On failure the output is left untouched.
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return false;
    }
    *out = int32_t(negative ? -value : value);
    return true;
}

// Case is ignored, so "Cave" and "CAVE" share one series of numbers. A null group matches nothing,
// not even another null.
bool NavEdPlaces_sameGroup(const char* a, const char* b) { return a && b && QoStrICmp(a, b) == 0; }

// The smallest number from 0 that no other link of the manager in the group
// carries. Each other link takes at most one number, so the answer is at
// most their count: one pass marks the numbers below it.
int32_t NavEdPlaces_freeNumber(AIManager* manager, const AIConvexLocatorLink* self,
                               const char* group) {
    // One entry more than there are links: with every one of the numbers from 0 to count - 1
    // taken, count itself is still there as the answer.
    std::vector<uint8_t> taken(size_t(manager->locatorLinks.Count()) + 1, 0);
    for (AIConvexLocatorLink* other = manager->locatorLinks.Head(); other; other = other->Next()) {
        int32_t n = 0;
        // The link being named is left out, so its present number is free to be given to it again.
        // Negative numbers and those past the array are dropped, as they cannot be the smallest
        // free one.
        if (other != self && NavEdPlaces_sameGroup(other->GetEdgeGroup(), group) &&
            NavEdPlaces_nameNumber(other->GetLongName(), &n) && n >= 0 && size_t(n) < taken.size())
            taken[size_t(n)] = 1;
    }
    int32_t i = 0;
    // Stops at the last entry at the latest. With four links in the manager, of which the three
    // others end in 00, 01 and 03, the array has five entries, 0, 1 and 3 are marked, and the
    // answer is 2.
    while (size_t(i) + 1 < taken.size() && taken[size_t(i)])
        ++i;
    return i;
}

// The locator's place in its own scene's locator list; -1 when it has none.
int32_t NavEdPlaces_locatorPlace(AIConvexLocator* locator) {
    AIManager* manager = NavEd_ManagerOf(locator->GetSceneIndex());
    return manager ? manager->locators.IndexOf(locator) : -1;
}

}  // namespace

void AIConvexLocatorLink_MakeName(AIConvexLocatorLink* link) {
    if (!link)
        return;
    // snprintf cuts anything longer than 299 characters to fit and still terminates the text.
    char text[300];
    AIManager* manager = NavEd_ManagerOf(link->GetSceneIndex());
    const char* group = link->GetEdgeGroup();
    // The group wins over the ends whenever it is not empty. It also needs the manager, because
    // the free number is searched among that manager's links.
    if (manager && group && *group) {
        const int32_t i = NavEdPlaces_freeNumber(manager, link, group);
        // The number has at least two digits and grows when needed: 7 gives "Cave_07" and 123
        // gives "Cave_123". NavEdPlaces_nameNumber reads this form back, so the underscore and the
        // closing digits have to stay.
        std::snprintf(text, sizeof(text), "%s_%.2d", group, int(i));
    } else if (link->root && link->destination) {
        // Each end is counted in its own scene's list at the time of naming. Later insertions or
        // deletions there can shift the places without changing the name, so the numbers are no
        // lasting key to the locators.
        std::snprintf(text, sizeof(text), "Link_%d_%d", int(NavEdPlaces_locatorPlace(link->root)),
                      int(NavEdPlaces_locatorPlace(link->destination)));
    } else if (link->root) {
        // NULL stands for an end that is not set. An end that is set but has no list place shows
        // as -1 instead, as in "Link_-1_NULL".
        std::snprintf(text, sizeof(text), "Link_%d_NULL",
                      int(NavEdPlaces_locatorPlace(link->root)));
    } else if (link->destination) {
        std::snprintf(text, sizeof(text), "Link_NULL_%d",
                      int(NavEdPlaces_locatorPlace(link->destination)));
    } else {
        std::snprintf(text, sizeof(text), "Link_NULL_NULL");
    }
    link->SetLongName(text);
}

// ---------------------------------------------------------------------------
// Areas, creatures, doors, groupers

EdClassInfo* AIConvexAreaHelper::Register() {
    return NavEdPlaces_register("AI Area", this, 0x08000000u, AIConvexArea_AddProperties);
}

void* AIConvexAreaHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* area = new AIConvexArea(args);
    if (!area)
        return nullptr;
    area->SetNames("Area000");
    // The slot comes from the same record that led to the manager, so the area's scene index
    // agrees with the list it joins.
    area->SetSceneIndex(args->sceneSlot);
    manager->areas.InsertAfter(area, nullptr);
    return NavEd_Handle(area);
}

int32_t AIConvexAreaHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* area = NavEd_As<AIConvexArea>(object);
    if (!area)
        return 0;
    NavEd_Unlink(area, &AIManager::areas);
    delete area;
    return 0;
}

int32_t AIConvexAreaHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::areas);
}

void* AIConvexAreaHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::areas);
}

EdClassInfo* AIConvexCreatureHelper::Register() {
    return NavEdPlaces_register("AI Creature", this, 0x08000000u, AIConvexCreature_AddProperties);
}

void* AIConvexCreatureHelper::CreateObject(void*, int32_t, uint32_t, void*,
                                           ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* creature = new AIConvexCreature(args);
    if (!creature)
        return nullptr;
    // Both names are fixed starting texts. Nothing here makes them unique, so two new creatures
    // carry the same pair.
    AIRecordName_Set(creature->fixedName, "Creature000");
    AIRecordName_Set(creature->scriptName, "default");
    creature->SetSceneIndex(args->sceneSlot);
    manager->creatures.InsertAfter(creature, nullptr);
    return NavEd_Handle(creature);
}

int32_t AIConvexCreatureHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* creature = NavEd_As<AIConvexCreature>(object);
    if (!creature)
        return 0;
    NavEd_Unlink(creature, &AIManager::creatures);
    delete creature;
    return 0;
}

int32_t AIConvexCreatureHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::creatures);
}

void* AIConvexCreatureHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::creatures);
}

EdClassInfo* AIConvexDoorHelper::Register() {
    return NavEdPlaces_register("AI Door", this, 0x08000000u, AIConvexDoor_AddProperties);
}

void* AIConvexDoorHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* door = new AIConvexDoor(args);
    if (!door)
        return nullptr;
    door->SetDoorName("Door000");
    door->SetSceneIndex(args->sceneSlot);
    manager->doors.InsertAfter(door, nullptr);
    return NavEd_Handle(door);
}

int32_t AIConvexDoorHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* door = NavEd_As<AIConvexDoor>(object);
    if (!door)
        return 0;
    NavEd_Unlink(door, &AIManager::doors);
    delete door;
    return 0;
}

int32_t AIConvexDoorHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::doors);
}

void* AIConvexDoorHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::doors);
}

EdClassInfo* GrouperHelper::Register() {
    EdClassInfo* record = NavEdPlaces_register("Grouper", this, 0x08000000u, Grouper_AddProperties);
    // The listing marks the class record, so it can only follow a successful registration.
    if (record)
        NavEdPlaces_searchable(this, record);
    return record;
}

void* GrouperHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    // The grouper gets neither a name nor a scene slot in this method, unlike the areas and doors;
    // the constructor is handed the creation record.
    auto* grouper = new Grouper(args);
    if (!grouper)
        return nullptr;
    manager->groupers.InsertAfter(grouper, nullptr);
    return NavEd_Handle(grouper);
}

int32_t GrouperHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* grouper = NavEd_As<Grouper>(object);
    if (!grouper)
        return 0;
    NavEd_Unlink(grouper, &AIManager::groupers);
    delete grouper;
    return 0;
}

int32_t GrouperHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::groupers);
}

void* GrouperHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::groupers);
}

// ---------------------------------------------------------------------------
// Custom outlines and their vertices

int32_t CustomConvexNodeVertexHelper::CountObjects(void* node) {
    // Vertices lie in their outline and not in a scene list, so the filter has to be the outline;
    // without one the count is 0.
    auto* outline = NavEd_As<CustomConvexNode>(node);
    return outline ? outline->vertices.Count() : 0;
}

void* CustomConvexNodeVertexHelper::NextObject(void* previous, void* node) {
    auto* outline = NavEd_As<CustomConvexNode>(node);
    if (!outline)
        return nullptr;
    // No previous vertex means the start of the list. The previous one is not checked against the
    // given outline: its own Next is followed whichever outline it belongs to.
    CustomConvexNodeVertex* next =
        previous ? NavEd_As<CustomConvexNodeVertex>(previous)->Next() : outline->vertices.Head();
    return NavEd_Handle(next);
}

void* CustomConvexNodeVertexHelper::CreateObject(void*, int32_t, uint32_t, void* parent,
                                                 ObjectCreateArgs*) {
    auto* outline = NavEd_As<CustomConvexNode>(parent);
    if (!outline)
        return nullptr;
    auto* vertex = new CustomConvexNodeVertex(outline);
    if (!vertex)
        return nullptr;
    // DeleteObject and GetObjectKind rely on the owner to find the outline again, so it has to be
    // the outline whose list the vertex joins.
    vertex->owner = outline;
    outline->vertices.InsertAfter(vertex, nullptr);
    return NavEd_Handle(vertex);
}

int32_t CustomConvexNodeVertexHelper::DeleteObject(void* object, uint32_t, void* parent,
                                                   ObjectCreateArgs*) {
    auto* vertex = NavEd_As<CustomConvexNodeVertex>(object);
    if (!vertex)
        return 0;
    auto* parentOutline = NavEd_As<CustomConvexNode>(parent);
    // The vertex's own owner goes before the parent passed in, which stands in only for a vertex
    // without an owner.
    CustomConvexNode* outline = vertex->owner ? vertex->owner : parentOutline;
    if (outline && outline->vertices.Contains(vertex))
        outline->vertices.Remove(vertex);
    // A parent other than the owner that lists the vertex lets go of it too,
    // and goes with its last vertex like the owner.
    if (parentOutline == outline || !parentOutline || !parentOutline->vertices.Contains(vertex))
        parentOutline = nullptr;
    if (parentOutline)
        parentOutline->vertices.Remove(vertex);
    // Freed once it is out of both lists and before any Recompute, so the outlines are worked out
    // from the remaining vertices alone.
    delete vertex;
    // From here on parentOutline is set only if it was a second outline that also listed the
    // vertex. With vertices left it is recomputed, otherwise deleted.
    if (parentOutline) {
        if (parentOutline->vertices.Count() > 0)
            parentOutline->Recompute();
        else
            NavEd_Delete(&g_navEdPlacesOutlines, NavEd_Handle(parentOutline), nullptr);
    }
    if (!outline)
        return 0;
    // An outline does not outlive its last vertex: going from 3 vertices to 2 recomputes it, going
    // from 1 to 0 deletes it. The nested deletion finds no vertices and so does not come back
    // here. The outline must not be used after this.
    if (outline->vertices.Count() > 0)
        outline->Recompute();
    else
        NavEd_Delete(&g_navEdPlacesOutlines, NavEd_Handle(outline), nullptr);
    return 0;
}

// A vertex's kind is the handle of its outline as an integer, which leads from the child back to
// its parent; 0 without a vertex.
intptr_t CustomConvexNodeVertexHelper::GetObjectKind(void* object) {
    auto* vertex = NavEd_As<CustomConvexNodeVertex>(object);
    return vertex ? reinterpret_cast<intptr_t>(NavEd_Handle(vertex->owner)) : 0;
}

EdClassInfo* CustomConvexNodeHelper::Register() {
    // The vertex class is registered here, ahead of the outline class, because its record becomes
    // the component "Vertices" of the outline's record.
    EdClassInfo* vertexRecord =
        NavEdPlaces_register("CustomConvexNodeVertex", &g_navEdPlacesVertices, 0x080A0040u,
                             CustomConvexNodeVertex_AddProperties);
    EdClassInfo* record =
        NavEdPlaces_register("CustomConvexNode", this, 0x08000020u, CustomConvexNode_AddProperties);
    // Both registrations are tried before this test. If one is refused the result is null, the
    // other is not undone, and the outline class is neither made searchable nor set to listen.
    if (!vertexRecord || !record)
        return nullptr;
    record->AddObject(vertexRecord, "Vertices");
    NavEdPlaces_searchable(this, record);
    NavEdPlaces_listen(this);
    return record;
}

void* CustomConvexNodeHelper::CreateObject(void*, int32_t, uint32_t, void*,
                                           ObjectCreateArgs* args) {
    AIManager* manager = NavEd_CreationManager(args);
    if (!manager)
        return nullptr;
    auto* outline = new CustomConvexNode(args);
    if (!outline)
        return nullptr;
    manager->customNodes.InsertAfter(outline, nullptr);
    return NavEd_Handle(outline);
}

int32_t CustomConvexNodeHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* outline = NavEd_As<CustomConvexNode>(object);
    if (!outline)
        return 0;
    // Each vertex goes through its own interface; the last one's deletion
    // deletes the outline (through this operation again, then without
    // vertices), after which the outline must not be touched here.
    while (CustomConvexNodeVertex* vertex = outline->vertices.Head()) {
        // Read before the deletion, because the outline may no longer exist afterwards. With three
        // vertices the first two passes leave 2 and then 1; the third sees true, the nested call
        // frees the outline and this one returns.
        const bool last = outline->vertices.Count() == 1;
        // The outline is passed as the parent so that a listed vertex with a different owner
        // leaves this list too; otherwise it would stay at the head and the loop would meet it
        // again after it was freed.
        NavEd_Delete(&g_navEdPlacesVertices, NavEd_Handle(vertex), nullptr, NavEd_Handle(outline));
        if (last)
            return 0;
    }
    // Reached only when the outline had no vertices on entry, either because it was empty or
    // because this is the nested call made for its last vertex.
    NavEd_Unlink(outline, &AIManager::customNodes);
    delete outline;
    return 0;
}

int32_t CustomConvexNodeHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return NavEdPlaces_count(manager, &AIManager::customNodes);
}

void* CustomConvexNodeHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return NavEdPlaces_next(manager, previous, &AIManager::customNodes);
}

void CustomConvexNodeHelper::OnObjectCreated(void*, EdClassInfo*, void*, void*, int32_t, int32_t,
                                             uint32_t) {}

int CustomConvexNodeHelper::OnEvent(int32_t eventId, FrameworkEventData* data) {
    // The event id decides what the data is: only for a creation may it be read as an
    // ObjectCreatedEvent. Other events, and a creation without data, are passed over with the same
    // answer 1.
    if (eventId == kFrameworkEventObjectCreated && data) {
        const auto* r = static_cast<ObjectCreatedEvent*>(data);
        OnObjectCreated(r->object, r->classInfo, r->parent, r->templ, r->kind, r->userValue,
                        r->flags);
    }
    return 1;
}

// ---------------------------------------------------------------------------

void NavEdPlacesResetForTests() {
    // The vertex interface is not in this array and is reset on its own below. Only the
    // interfaces' own state is put back: objects in the managers' lists are not deleted.
    EdPlaceableHelper* helpers[] = {&g_navEdPlacesLocators,  &g_navEdPlacesSets,
                                    &g_navEdPlacesLinks,     &g_navEdPlacesAreas,
                                    &g_navEdPlacesCreatures, &g_navEdPlacesDoors,
                                    &g_navEdPlacesGroupers,  &g_navEdPlacesOutlines};
    for (EdPlaceableHelper* helper : helpers) {
        helper->classInfo = nullptr;
        helper->listPosition = -1;
    }
    g_navEdPlacesVertices.classInfo = nullptr;
    // Otherwise a locator made by the next test would be added to a set left over from the
    // previous one.
    g_navEdPlacesSets.currentSet = nullptr;
    // These two are the interfaces whose Register adds a listener. Once they are out, a later
    // Register can add them again.
    if (GameFramework* framework = g_gameFramework) {
        framework->RemoveEventListener(&g_navEdPlacesLocators);
        framework->RemoveEventListener(&g_navEdPlacesOutlines);
    }
}
