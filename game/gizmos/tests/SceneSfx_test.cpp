// The special sound list of a scene object's scene.
#include "game/gizmos/SceneSfx.h"

#include "game/flow/gameflow.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/ObjectSfx.h"

#include <gtest/gtest.h>

namespace {

// The level's scene and a set's scene, both loaded: each object finds its
// own scene's list; no record, no host or another host kind finds none.
TEST(SceneSfx, EachSceneGivesItsOwnList) {
    SpecialSfxSlot levelList = {};
    SpecialSfxSlot setList = {};
    WorldInfo* world = new WorldInfo;
    world->sfxSlot = &levelList;
    ZuboSet set = {};
    set.sfx = &setList;

    const SceneSfxOwner level = {world, kSceneHostWorld};
    const SceneSfxOwner piece = {&set, kSceneHostSet};
    EXPECT_EQ(SceneObject_GetSpecialSfxList(&level), &levelList);
    EXPECT_EQ(SceneObject_GetSpecialSfxList(&piece), &setList);

    const SceneSfxOwner hostless = {nullptr, kSceneHostSet};
    const SceneSfxOwner other = {world, 2};
    EXPECT_EQ(SceneObject_GetSpecialSfxList(nullptr), nullptr);
    EXPECT_EQ(SceneObject_GetSpecialSfxList(&hostless), nullptr);
    EXPECT_EQ(SceneObject_GetSpecialSfxList(&other), nullptr);

    // A scene that loaded no list gives none.
    world->sfxSlot = nullptr;
    EXPECT_EQ(SceneObject_GetSpecialSfxList(&level), nullptr);
    delete world;
}

}  // namespace
