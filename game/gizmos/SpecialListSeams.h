// The level's list of specials (named scene objects the game shows, hides and
// moves) as the game rules use it before the gizmo core builds it: tests
// fill the list.
#pragma once

#include <cstdint>

struct ZuboSpecial {
    const char* name;
    uint8_t enabled;
    uint8_t visible;
    // Shows or hides the special's object.
    void SetVisible(bool on) { visible = on ? 1 : 0; }
};

struct ZuboSpecialList {
    ZuboSpecial* specials;
    int32_t count;
    // The first enabled special of that name (compared without regard to
    // case), or null (also for a null name).
    ZuboSpecial* FindByName(const char* name);
};

// The current level's specials (null: none).
extern ZuboSpecialList* ZuboSpecials_Level;

void SpecialListSeamsResetForTests();
