// Character definitions for tests, made in memory without files: one whose
// model is a loaded scene with the given numbered locators (each mapped to a
// special record of the scene), or one without a scene; and anim sets that a
// definition refers to, each at an archive locator of the test's choosing.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

struct CharModelFixtureDef {
    explicit CharModelFixtureDef(bool withScene = true, std::initializer_list<int> locators = {})
        : resource(&entry, Key()) {
        std::memset(locatorTable, 255, sizeof locatorTable);
        int32_t top = -1, n = 0;
        for (int locator : locators) {
            locatorTable[locator] = uint8_t(n++);
            top = locator > top ? locator : top;
        }
        scene.specials = specials;
        scene.specialCount = n;
        scene.nameBytes = locatorTable;
        scene.nameByteCount = top + 1;
        if (withScene) {
            entry.kind = kResourceCharacter;
            entry.resource = &resource;
            resource.model = &scene;
            resource.state = kResourceLoaded;
            Attach();
        }
    }
    // Gives the definition its model again, as a model load does (the last
    // unload of a definition lets go of it).
    void Attach() {
        if (entry.resource)
            def.model.entry = &entry;  // uncounted: a release leaves it alone
    }
    ~CharModelFixtureDef() {
        while (CharAnimSetRef* ref = def.animSetRefs.Head())
            def.animSetRefs.Remove(ref);  // the refs belong to the sets below
        def.model.entry = nullptr;
        resource.model = nullptr;
    }
    CharModelFixtureDef(const CharModelFixtureDef&) = delete;
    CharModelFixtureDef& operator=(const CharModelFixtureDef&) = delete;

    // A new anim set at the archive locator that the definition refers to.
    CharAnimSet* AddSet(int64_t pakLocator) {
        sets.push_back(std::make_unique<Set>());
        Set& s = *sets.back();
        s.set.pakLocator = pakLocator;
        Refer(s);
        return &s.set;
    }
    // Refers the definition to another definition's set too.
    void AddSetOf(CharModelFixtureDef& other, int32_t index) { Refer(*other.sets[size_t(index)]); }

    static const ResourceKey& Key() {
        static const ResourceKey key = [] {
            ResourceKey k;
            k.Init("model.ghg", nullptr, kResourceCharacter, nullptr, 0);
            return k;
        }();
        return key;
    }

    struct Set {
        Set() : file(&entry) {
            entry.kind = kResourceCharSysProject;
            entry.resource = &file;
            file.object = &set;
            file.classInfo = g_edClassRegistry.FindClass("Character Anim Set");
            file.state = kResourceLoaded;
        }
        ~Set() { file.object = nullptr; }
        CharAnimSet set;
        ResourceEntry entry;
        CharSysProjectFileResource file;
    };
    struct Ref {
        ~Ref() { ref.set.entry = nullptr; }
        CharAnimSetRef ref;
    };

    void Refer(Set& s) {
        refs.push_back(std::make_unique<Ref>());
        CharAnimSetRef& ref = refs.back()->ref;
        ref.owner = &def;
        ref.set.entry = &s.entry;  // uncounted, as the model
        def.animSetRefs.InsertAfter(&ref, def.animSetRefs.Tail());
    }

    ResourceEntry entry;
    CharacterResource resource;
    QoScene scene = {};
    QoSceneSpecialEntry specials[8] = {};
    uint8_t locatorTable[256];
    std::vector<std::unique_ptr<Set>> sets;
    std::vector<std::unique_ptr<Ref>> refs;
    CharDef def;  // destroyed first: its refs are unlinked above
};
