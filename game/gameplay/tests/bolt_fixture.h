// A fixture for the bolt tests: files written below a fresh temporary folder
// that the host file device reads, the bolt globals reset, and a few
// characters in the game's character array.
#pragma once

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/interactions/GameSfx.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bolt_test {

struct BoltFixture : ::testing::Test {
    std::string root;
    std::vector<unsigned char> arena = std::vector<unsigned char>(size_t(1) << 16);
    uintptr_t cursor = 0, end = 0;
    WorldInfo world{};
    GameObject chars[4] = {};

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-bolts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        Reset();
        GameFrameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        Reset();
        QoFileResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static void Reset() {
        BoltTypesResetForTests();
        BoltsResetForTests();
        GameplayLookupsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
        Sfx_PlayRecord = {};
    }
    // Writes a file below the folder (a path with '\' as the game names it).
    void Put(std::string path, const std::string& text) {
        for (char& ch : path)
            if (ch == '\\')
                ch = '/';
        const std::filesystem::path p = std::filesystem::path(root) / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A live character at the point.
    GameObject* Char(int32_t i, QoVec at, bool player = false) {
        GameObject* c = &chars[i];
        *c = GameObject{};
        c->charFlags = kCharFlagInUse | kCharFlagActive | (player ? kCharFlagPlayerControlled : 0u);
        c->playerIndex = player ? int8_t(0) : int8_t(-1);
        c->health = c->maxHealth = 3;
        c->pos = at;
        c->centre = {at.x, at.y + 0.5f, at.z};
        c->collisionRadius = 0.4f;
        c->collisionHeight = 1.0f;
        GameObjects = chars;
        NumGameObjects = 4;
        return c;
    }
};

}  // namespace bolt_test
