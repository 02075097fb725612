/*
 * Checks class interfaces from single helpers up to whole registries: searching and walking
 * objects, lists of interfaces, singleton helpers, object factories, stub classes and broadcasts.
 * The tests share a fixture that supplies the live registry, a memory pool and the captured
 * warnings. For the stub tests, StubFileClasses plays a second registry, as if read from a file;
 * StubHelper::Make or MakeStubClasses turns its classes into live ones, and the tests then look at
 * offsets, sizes and component objects. Counters kept in statics and globals are zeroed just
 * before the step they measure.
 */
#include "dovidaz/Serialise/EdClassInterface.h"

#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/StubHelper.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <string>
#include <vector>

namespace {

using ClassInterfaceTest = RegistryTest;

// Holders named as given, in the helper's list.
template <class Helper>
std::vector<PlaceableHolder*> Named(Helper& helper, std::vector<const char*> names) {
    std::vector<PlaceableHolder*> made;
    for (const char* name : names) {
        ObjectCreateArgs args{0, -1};
        // CreateObject returns an untyped pointer to the PlaceableBase part of the new holder. It
        // must be cast back to that base first, since a direct cast to PlaceableHolder would skip
        // the pointer adjustment. For the same reason, the tests cast holders to PlaceableBase
        // before comparing them with search results.
        auto* h = static_cast<PlaceableHolder*>(
            static_cast<PlaceableBase*>(helper.CreateObject(nullptr, 0, 0, nullptr, &args)));
        h->SetName(name);
        made.push_back(h);
    }
    return made;
}

// Counts the calls of a search callback. It lives at namespace scope so that the lambda can reach
// it without a capture.
int g_visits = 0;

TEST_F(ClassInterfaceTest, SearchesOverOneInterface) {
    ParticlesHelper helper;
    const auto holders = Named(helper, {"Torch", "Brazier", "torch", "Fountain"});
    EXPECT_EQ(helper.CountByWalking(), 4);
    EXPECT_EQ(helper.CountObjects(nullptr), 4);
    // Names are compared without regard to case and the first match in list order wins, so "TORCH"
    // finds the first holder and not the "torch" made third.
    EXPECT_EQ(helper.FindObjectByName("TORCH"), static_cast<PlaceableBase*>(holders[0]));
    EXPECT_EQ(helper.FindObjectByName("Lamp"), nullptr);
    void* found[4];
    // The text may stand anywhere in the name: "Torch", "Brazier" and "torch" hold an r,
    // "Fountain" does not. With room for 2, the result is 2, so it tells how many were stored and
    // not how many match.
    EXPECT_EQ(helper.FindObjectsByText("R", found, 4), 3);
    EXPECT_EQ(found[2], static_cast<PlaceableBase*>(holders[2]));
    EXPECT_EQ(helper.FindObjectsByText("r", found, 2), 2);

    g_visits = 0;
    // The callback counts the visit and then yields 0, which means no match, so the search has to
    // pass all four objects before it gives null.
    EXPECT_EQ(helper.FindObject([](void*) { return ++g_visits, 0; }, nullptr, nullptr), nullptr);
    EXPECT_EQ(g_visits, 4);
    EXPECT_EQ(helper.FindObject(
                  [](void* o) {
                      return int32_t(std::string(static_cast<PlaceableBase*>(o)->GetName()) ==
                                     "Fountain");
                  },
                  nullptr, nullptr),
              static_cast<PlaceableBase*>(holders[3]));

    ParticlesHelper empty;
    EXPECT_EQ(empty.NextObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(empty.FindObjectByName("Torch"), nullptr);
    for (PlaceableHolder* h : holders)
        helper.DeleteObject(static_cast<PlaceableBase*>(h), 0, nullptr, nullptr);
    // Four deletions leave the value at 1, so it works as a mark and not as a count.
    EXPECT_EQ(g_levelEditor.deletingObject, 1);
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
}

TEST_F(ClassInterfaceTest, InterfaceListsSearchTheirInterfacesInOrder) {
    ParticlesHelper particles;
    PartsHelper parts;
    // An interface without objects, listed between the two others so that walks and searches have
    // to step over it.
    PartsHelper none;
    EdClassInfo* particleClass = Class("ParticlesHolder", &particles, 0x8000000);
    Class("PartsHolder", &parts, 0x8000000);
    const auto a = Named(particles, {"Smoke", "Sparks"});
    const auto b = Named(parts, {"Debris"});
    EdClassInterfaceList list;
    ASSERT_TRUE(list.Add(&particles));
    ASSERT_TRUE(list.Add(&none));
    ASSERT_TRUE(list.Add(&parts));
    // Positions count from 1, and the empty interface takes 2 although it adds nothing to a walk.
    EXPECT_EQ(particles.listPosition, 1);
    EXPECT_EQ(parts.listPosition, 3);
    EXPECT_EQ(particleClass->flags, 0x28080001u);

    std::vector<void*> walked;
    // Null starts the walk and each object is then handed back to get its successor. After
    // "Sparks", the last of the first interface, the list has to pass the empty one to reach
    // "Debris".
    for (void* o = list.NextObject(nullptr, nullptr); o; o = list.NextObject(o, nullptr))
        walked.push_back(o);
    EXPECT_EQ(walked, (std::vector<void*>{static_cast<PlaceableBase*>(a[0]),
                                          static_cast<PlaceableBase*>(a[1]),
                                          static_cast<PlaceableBase*>(b[0])}));
    // A walk ended part-way restarts at the first interface.
    EXPECT_EQ(list.NextObject(nullptr, nullptr), walked[0]);

    EXPECT_EQ(list.FindObjectByName("debris"), walked[2]);
    EXPECT_EQ(list.FindObjectByNameFiltered("sparks", nullptr), walked[1]);
    // The callback accepts anything, so the result shows where the search begins: after the object
    // given, not at it.
    EXPECT_EQ(list.FindObject([](void* o) { return int32_t(o != nullptr); }, walked[0], nullptr),
              walked[1]);
    void* found[2];
    // All three names hold an s, but the array has room for two.
    EXPECT_EQ(list.FindObjectsByText("s", found, 2), 2);
    EXPECT_EQ(list.FindObjectsByText("e", found, 2), 2);  // Smoke, then Debris
    EXPECT_EQ(found[1], walked[2]);

    EdClassObjectValue value{particleClass, walked[0], 0};
    // Both halves count: the value needs an object, and its class must be that of a listed
    // interface. The next two checks take away one of them at a time.
    EXPECT_EQ(list.HasClass(&value), 1);
    value.object = nullptr;
    EXPECT_EQ(list.HasClass(&value), 0);
    value = {Class("Elsewhere"), walked[0], 0};
    EXPECT_EQ(list.HasClass(&value), 0);

    // The list accepts the same interface again, which lets the empty one fill it up. Once
    // kCapacity is reached, Add returns false and a warning is recorded.
    while (list.count < EdClassInterfaceList::kCapacity)
        list.Add(&none);
    EXPECT_FALSE(list.Add(&none));
    EXPECT_FALSE(g_serialiseWarnings.empty());
}

// A singleton helper with its registration function.
class SoloHelper : public EdClassInterface, public Singleton<SoloHelper> {
public:
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }

    static EdClassInfo* Register(MemoryManager* memory) {
        // Create gives the existing helper or makes one, and registration fills in classInfo. A
        // later call therefore finds classInfo set and returns it without registering "Solo" a
        // second time.
        SoloHelper* helper = Create(memory);
        if (!helper)
            return nullptr;
        if (helper->classInfo)
            return helper->classInfo;
        return g_edClassRegistry.RegisterClass("Solo", helper, 0x20020, nullptr,
                                               "Animation Editor");
    }
};

TEST_F(ClassInterfaceTest, SingletonHelpersAreMadeOnceFromTheirMemory) {
    EXPECT_EQ(SoloHelper::Create(nullptr), nullptr);  // no memory: tried again later
    EdClassInfo* info = SoloHelper::Register(&pool);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(SoloHelper::Register(&pool), info);
    EXPECT_EQ(registry().classCount, 1);
    SoloHelper* solo = SoloHelper::Instance();
    EXPECT_EQ(solo->classInfo, info);
    // Once the instance exists the memory argument no longer matters, so even a null one gives the
    // instance.
    EXPECT_EQ(SoloHelper::Create(nullptr), solo);
    // The address is noted before the delete, to be compared with that of the next instance.
    void* block = solo;
    // Deleting through the interface base must still run the singleton part's destructor, which
    // clears the instance and gives the block back.
    delete static_cast<EdClassInterface*>(solo);
    EXPECT_EQ(SoloHelper::Instance(), nullptr);
    SoloHelper* again = SoloHelper::Create(&pool);
    EXPECT_EQ(static_cast<void*>(again), block);  // the memory went back to the pool
    // The instance is static and would outlive this test's pool, so it is deleted here.
    delete again;
}

// An object that keeps its factory argument, cut to 8 bits, and counts destructions. The count is
// static and shared by all tests, hence the reset before each use.
struct Made {
    explicit Made(intptr_t argument) : slot(int8_t(argument)) {}
    ~Made() { ++destroyed; }
    int8_t slot;
    int32_t other = 0;
    static inline int destroyed = 0;
};

TEST_F(ClassInterfaceTest, FactoriesMakeAlignedObjectsOfThePool) {
    EdClassFactoryT<Made> factory;
    auto* made = static_cast<Made*>(factory.Create(-1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u);
    EXPECT_EQ(made->slot, -1);
    EXPECT_EQ(made->other, 0);
    Made::destroyed = 0;
    factory.Destroy(made);
    EXPECT_EQ(Made::destroyed, 1);
    // The factory was built while the pool was set and still gives null now, so it looks the pool
    // up at each Create. The pool is put back for what follows.
    g_frameworkPool = nullptr;
    EXPECT_EQ(factory.Create(3), nullptr);
    g_frameworkPool = &pool;
}

// The file's classes, as an object file's reader leaves them, with a class
// "Piece" for components.
struct StubFileClasses {
    StubFileClasses() {
        // The registry's tables are carved out of the block. As the block is declared before the
        // registry, it is destroyed after it, and the destructor releases the registry earlier
        // still.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        file.Init(&cursor, cursor + 0x20000, 16, 32, 10, 16, 16);
        file.RegisterBuiltInTypes();
        piece = file.RegisterClass("Piece", nullptr, 0, nullptr, nullptr);
    }
    ~StubFileClasses() { file.Release(); }
    // A stored property of a type (a class index for class-typed ones).
    void Store(EdClassInfo* c, int32_t type, const char* name, int32_t count, uint32_t flags) {
        EdRef* ref = new EdRef();
        ref->typeIndex = type;
        ref->name = name;
        ref->count = count;
        ref->flags = flags;
        c->AddRef(ref);
    }

    std::unique_ptr<uint8_t[]> block{new uint8_t[0x20000]};
    EdClassRegistry file;
    EdClassInfo* piece = nullptr;
};

TEST_F(ClassInterfaceTest, StubClassesRepeatTheStoredPropertiesOfAFileClass) {
    StubFileClasses fc;
    EdClassRegistry& file = fc.file;
    EdClassInfo* piece = fc.piece;
    EdClassInfo* mystery = file.RegisterClass("Mystery", nullptr, 0x400, nullptr, nullptr);
    // A file cannot make a stored value into a pointer the stub would follow.
    fc.Store(mystery, kEdTypeInt, "Count", 0, kEdRefPointer);
    fc.Store(mystery, kEdTypeString, "Label", 32, 0);
    // With kEdRefClassTyped set, the type number is an index into the file registry's classes, not
    // a type. That index means nothing in the live registry, so the stub has to find the class
    // again by name.
    fc.Store(mystery, file.IndexOfClass(piece), "Part", 0, kEdRefClassTyped);
    mystery->AddObject(piece, "Pieces");

    // The live registry knows the piece class, with a factory.
    EdClassFactoryT<Made> pieces;
    // Registered before the stub is made, so that "Part" and "Pieces" resolve to this class and
    // the component can be built by its factory.
    EdClassInfo* livePiece = Class("Piece");
    livePiece->classFactory = &pieces;

    StubHelper* stub = StubHelper::Make(mystery);
    ASSERT_NE(stub, nullptr);
    EdClassInfo* live = registry().FindClass("Mystery");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->classInterface, stub);
    EXPECT_EQ(live->classFactory, stub->factory);
    // The stub keeps the file class's flags, here 0x400, and adds 0x40000.
    EXPECT_EQ(live->flags, mystery->flags | 0x40000u);
    EXPECT_EQ(live->layerIndex, 0);
    EXPECT_EQ(live->categoryPath, nullptr);
    std::vector<int32_t> offsets;
    for (EdRef* ref = live->properties.Head(); ref; ref = ref->Next())
        offsets.push_back(ref->fieldOffset);
    // A component pointer is pointer-aligned: 8 bytes on this build.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 4, 40}));
    EXPECT_EQ(stub->layout.dataSize, 48);
    EXPECT_EQ(live->FindRef("Part", 0)->ReferencedClass(), livePiece);
    EXPECT_EQ(live->FindComponentByName("pieces")->componentClass, livePiece);

    // Just an address to file objects under; its value is not used.
    int parent = 0;
    EXPECT_EQ(stub->CountObjects(&parent), 0);
    auto* object = static_cast<StubObject*>(
        registry().CreateObject(stub, nullptr, 0, 0, kEdCreateNoAnnounce, &parent, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(stub->CountObjects(&parent), 1);
    // For a stub, a null parent is not a wildcard: objects made under another parent are not
    // counted.
    EXPECT_EQ(stub->CountObjects(nullptr), 0);
    EXPECT_EQ(stub->NextObject(nullptr, &parent), object);
    const int32_t count = 12;
    live->FindRef("Count", 0)->SetValue(object, kEdTypeInt, &count, 4);
    int32_t back = 0;
    EXPECT_EQ(live->FindRef("Count", 0)->GetValue(object, kEdTypeInt, &back, 4), 4);
    EXPECT_EQ(back, 12);
    // "Count" has offset 0, so its field is the very start of the object's data block.
    EXPECT_EQ(live->FindRef("Count", 0)->GetFieldPtr(object), object->data);
    EXPECT_NE(live->FindRef("Part", 0)->GetFieldPtr(object), nullptr);  // the made piece

    Made::destroyed = 0;
    // Deleting the object also destroys the piece it holds, and the parent's entry goes with its
    // last object. The second call then finds nothing under that parent and returns 0.
    EXPECT_EQ(stub->DeleteObject(object, 0, &parent, nullptr), 1);
    EXPECT_EQ(Made::destroyed, 1);
    EXPECT_EQ(stub->parents.GetCount(), 0);
    EXPECT_EQ(stub->DeleteObject(object, 0, &parent, nullptr), 0);
}

TEST_F(ClassInterfaceTest, StubsOfClassesTheLayoutCannotHoldAreRefusedWhole) {
    StubFileClasses fc;
    struct Case {
        const char* name;
        int32_t components;
        int32_t stringCount;
        bool made;
    };
    // Each class also gets two integers, 8 bytes. 32 components make 8 + 32 * 8 = 264 bytes and 33
    // make 272, far below the size limit, so it is their number that is refused. "Large" comes to
    // exactly 0x10000 bytes and is accepted; "TooLarge" comes to 0x10008. A negative count is
    // refused as well.
    const Case cases[] = {
        {"ThirtyTwo", 32, 0, true},      {"ThirtyThree", 33, 0, false},
        {"Large", 0, 0x10000 - 8, true}, {"TooLarge", 0, 0x10000, false},
        {"Negative", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdClassInfo* fileClass = fc.file.RegisterClass(c.name, nullptr, 0, nullptr, nullptr);
        fc.Store(fileClass, kEdTypeInt, "A", 0, 0);
        fc.Store(fileClass, kEdTypeInt, "B", 0, 0);
        if (c.stringCount)
            fc.Store(fileClass, kEdTypeString, "Text", c.stringCount, 0);
        for (int32_t i = 0; i < c.components; ++i)
            fc.Store(fileClass, fc.file.IndexOfClass(fc.piece), "Part", 0, kEdRefClassTyped);
        const int32_t before = registry().classCount;
        StubHelper* stub = StubHelper::Make(fileClass);
        EXPECT_EQ(stub != nullptr, c.made);
        // A refused class leaves nothing registered.
        EXPECT_EQ(registry().classCount, before + (c.made ? 1 : 0));
        EXPECT_EQ(registry().FindClass(c.name) != nullptr, c.made);
    }
    // MakeStubClasses makes a stub of each class the live registry lacks:
    // "Piece" now; the refused classes stay refused.
    EXPECT_EQ(registry().MakeStubClasses(&fc.file), 1);
    EXPECT_NE(registry().FindClass("Piece"), nullptr);
    EXPECT_EQ(registry().MakeStubClasses(&fc.file), 0);
}

TEST_F(ClassInterfaceTest, StubsTakeNoPointerArrayOrClassFromAFilesTypeNames) {
    StubFileClasses fc;
    Class("Piece");  // a live class that the file names as a type
    // Three type names that could mislead a stub: one spelled as a pointer, one equal to a live
    // class and one spelled as an array.
    fc.file.AddType(20, "Int*", 4, nullptr, nullptr);
    fc.file.AddType(21, "Piece", 64, nullptr, nullptr);
    fc.file.AddType(22, "Int[]", 4, nullptr, nullptr);
    EdClassInfo* odd = fc.file.RegisterClass("Odd", nullptr, 0, nullptr, nullptr);
    fc.Store(odd, 20, "Pointer", 0, 0);
    fc.Store(odd, 21, "Embedded", 0, 0);
    fc.Store(odd, 22, "Array", 1000, 0);
    fc.Store(odd, kEdTypeInt, "Plain", 0, 0);
    // Unlike a layout that does not fit, properties of unknown types do not refuse the class. They
    // are left out and take up no room, so "Plain" sits at offset 0 and the data size is 4.
    StubHelper* stub = StubHelper::Make(odd);
    ASSERT_NE(stub, nullptr);
    // Values of types this program lacks are not kept; the plain one is.
    std::vector<std::string> names;
    for (EdRef* ref = registry().FindClass("Odd")->properties.Head(); ref; ref = ref->Next()) {
        names.push_back(ref->name);
        EXPECT_EQ(ref->flags & (kEdRefPointer | kEdRefClassTyped | kEdRefArray), 0u);
        EXPECT_EQ(ref->fieldOffset, 0);
    }
    EXPECT_EQ(names, std::vector<std::string>{"Plain"});
    EXPECT_EQ(stub->layout.dataSize, 4);
}

// Keeps its counts per instance and makes plain heap integers, so the pieces take nothing from the
// pool. Destroy counts every call, even one with null.
struct CountingFactory : EdClassFactory {
    void* Create(intptr_t) override { return ++created, new int(0); }
    void Destroy(void* object) override { ++destroyed, delete static_cast<int*>(object); }
    int created = 0;
    int destroyed = 0;
};

TEST_F(ClassInterfaceTest, StubComponentsOfThemselvesOrTooManyAreLeftNull) {
    StubFileClasses fc;
    // "Loop" holds itself; "Level0" to "Level4" each hold 8 of the next,
    // "Level4" 8 live pieces: 32768 pieces, were nothing bounded.
    EdClassInfo* loop = fc.file.RegisterClass("Loop", nullptr, 0, nullptr, nullptr);
    fc.Store(loop, fc.file.IndexOfClass(loop), "Self", 0, kEdRefClassTyped);
    static const char* const kLevels[] = {"Level0", "Level1", "Level2", "Level3", "Level4"};
    EdClassInfo* levels[5];
    // All five are registered before any property is stored, since each level needs the class
    // index of the next.
    for (int32_t i = 0; i < 5; ++i)
        levels[i] = fc.file.RegisterClass(kLevels[i], nullptr, 0, nullptr, nullptr);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t k = 0; k < 8; ++k)
            fc.Store(levels[i], fc.file.IndexOfClass(i < 4 ? levels[i + 1] : fc.piece), "Part", 0,
                     kEdRefClassTyped);
    CountingFactory pieces;
    // The piece class is live beforehand, so the six stubs made next are "Loop" and the five
    // levels.
    Class("Piece")->classFactory = &pieces;
    EXPECT_EQ(registry().MakeStubClasses(&fc.file), 6);

    EdClassInfo* liveLoop = registry().FindClass("Loop");
    auto* outer = static_cast<StubObject*>(liveLoop->classFactory->Create(0));
    ASSERT_NE(outer, nullptr);
    // Self-containment stops after one step: the outer object holds an inner one, whose own "Self"
    // is null and has to be handled as such by readers.
    auto* inner = static_cast<StubObject*>(liveLoop->FindRef("Self", 0)->GetFieldPtr(outer));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(liveLoop->FindRef("Self", 0)->GetFieldPtr(inner), nullptr);
    liveLoop->classFactory->Destroy(outer);

    // 1024 component objects at most, depth first: 9 for each "Level4".
    EdClassFactory* top = registry().FindClass("Level0")->classFactory;
    void* tree = top->Create(0);
    ASSERT_NE(tree, nullptr);
    // Eight of the nine objects in a full "Level4" group are pieces, so the count stays below 1024
    // * 8 / 9, about 910, less what the upper levels take.
    EXPECT_GT(pieces.created, 800);
    EXPECT_LE(pieces.created, 1024);
    EXPECT_TRUE(g_serialiseWarnings.empty());  // the pool held them all
    top->Destroy(tree);
    // Equal counts mean that each piece is destroyed once, and that components left null are not
    // passed to Destroy, which would count them.
    EXPECT_EQ(pieces.destroyed, pieces.created);
}

TEST_F(ClassInterfaceTest, TheClassEditorSetsUpTheRegistry) {
    EdClassRegistryResetForTests();
    std::unique_ptr<uint8_t[]> block(new uint8_t[0x20000]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    // 256 bytes are too few for the tables, and Init says so by returning false. The end of the
    // next call is reckoned from the same cursor, so the failed call must not have moved it, or
    // the range would run past the block.
    EXPECT_FALSE(g_classEditor.Init(&cursor, cursor + 256, 0));
    ASSERT_TRUE(g_classEditor.Init(&cursor, cursor + 0x20000, 0));
    EXPECT_EQ(registry().classCapacity, 256);
    EXPECT_EQ(registry().layerCapacity, 16);
    EXPECT_EQ(registry().typeCount, kEdTypeBuiltInCount);
    EXPECT_STREQ(g_classEditor.GetName(), "Class Editor");
    EXPECT_EQ(g_classEditor.eventMask, 0x8000u);
    EXPECT_EQ(g_classEditor.OnEvent(0x1234, nullptr), 1);
}

// Scene notifications and loading reach every class interface in class order.
struct Notified : ListInterface {
    // Each callback appends the tag, a mark for the kind of call and its number, if it has one.
    // Both instances write to one log, so the log shows the order across interfaces too.
    explicit Notified(std::vector<std::string>* to, std::string tag) : log(to), name(tag) {}
    void OnSceneAdded(int32_t slot) override { log->push_back(name + "+" + std::to_string(slot)); }
    void OnSceneRemoved(int32_t key) override { log->push_back(name + "-" + std::to_string(key)); }
    void OnBeginLoad() override { log->push_back(name + "<"); }
    void OnEndLoad() override { log->push_back(name + ">"); }
    void RefreshObject(void*, int32_t word) override {
        log->push_back(name + "r" + std::to_string(word));
    }
    std::vector<std::string>* log;
    std::string name;
};

TEST_F(ClassInterfaceTest, NotificationsGoToEveryInterfaceInClassOrder) {
    std::vector<std::string> log;
    Notified a(&log, "a"), b(&log, "b");
    // "B" is registered ahead of "A" to show that class order is the order of registration, not of
    // names. "Plain" has no interface, and the broadcasts have to pass over it.
    Class("B", &b);
    Class("Plain");
    EdClassInfo* first = Class("A", &a, 0);
    DeclareListed(first);
    a.Add("one");
    a.Add("two");
    registry().BroadcastSceneAdded(4);
    registry().BroadcastSceneRemoved(9);
    registry().BeginLoadAll();
    registry().EndLoadAll();
    // A refresh goes to the interface of the given class alone, so the log gains just "ar3". A
    // null class is ignored.
    EdClassInfo::RefreshObject(first, nullptr, 3);
    EdClassInfo::RefreshObject(nullptr, nullptr, 3);
    EXPECT_EQ(
        log, (std::vector<std::string>{"b+4", "a+4", "b-9", "a-9", "b<", "a<", "b>", "a>", "ar3"}));
    EXPECT_EQ(registry().CountNamedObjects(), 2);  // only A has the name role
}

}  // namespace
