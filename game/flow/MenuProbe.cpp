#include "game/flow/MenuProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/GUI/ApiMenu.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kMenuProbeLines = 24;
constexpr int32_t kMenuProbeLineBytes = 160;
constexpr int32_t kMenuProbeFrameMax = 100000;

struct MenuProbeState {
    int32_t decided;
    int32_t on;
    int32_t frame, page;
    int32_t frames;  // level frames seen
    int32_t pushed, reported;
    int32_t lines;
    int32_t lastCounter;
    int32_t drawn;  // a second draw began: the lines are whole
    char text[kMenuProbeLines][kMenuProbeLineBytes];
};
constinit MenuProbeState MenuProbe_state = {};

void MenuProbe_note(const ApiMenuPageState* state, const char* text, int32_t, ApiMenuColour) {
    MenuProbeState& s = MenuProbe_state;
    // One draw only: an entry numbered no later than the last starts the next.
    const int32_t counter = state ? state->entryCounter : 0;
    if (s.drawn || (s.lines > 0 && counter <= s.lastCounter)) {
        s.drawn = 1;
        return;
    }
    s.lastCounter = counter;
    if (s.lines < kMenuProbeLines)
        std::snprintf(s.text[s.lines], kMenuProbeLineBytes, "%s", text ? text : "");
    ++s.lines;
}

void MenuProbe_report() {
    MenuProbeState& s = MenuProbe_state;
    ApiMenu_EntryHook = nullptr;
    s.reported = 1;
    char line[kMenuProbeLineBytes + 64];
    for (int32_t i = 0; i < s.lines && i < kMenuProbeLines; ++i) {
        std::snprintf(line, sizeof line, "menu probe: page %d entry %d: %s\n", int(s.page), int(i),
                      s.text[i]);
        QoDebugPrint(line);
    }
    std::snprintf(line, sizeof line, "menu probe: page %d drew %d entries\n", int(s.page),
                  int(s.lines));
    QoDebugPrint(line);
}

}  // namespace

bool MenuProbe_Parse(const char* text, int32_t* frame, int32_t* page) {
    if (!text || !frame || !page)
        return false;
    char* end = nullptr;
    const long f = std::strtol(text, &end, 10);
    if (end == text || f < 0 || f > kMenuProbeFrameMax)
        return false;
    const char* cursor = end;
    const long p = std::strtol(cursor, &end, 10);
    if (end == cursor || p < 0 || p > kApiMenuFrameworkLast)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    *frame = int32_t(f);
    *page = int32_t(p);
    return true;
}

void MenuProbe_Step() {
    MenuProbeState& s = MenuProbe_state;
    if (!s.decided) {
        s.decided = 1;
        if (const char* value = std::getenv("QO_MENU_PAGE")) {
            s.on = MenuProbe_Parse(value, &s.frame, &s.page);
            if (!s.on)
                QoWarning("QO_MENU_PAGE \"%s\" refused: a level frame and a page id", value);
        }
    }
    if (!s.on || s.reported)
        return;
    if (!s.pushed) {
        if (s.frames++ < s.frame)
            return;
        s.pushed = 1;
        if (!ApiMenu_PushPage(s.page, 0)) {
            char line[96];
            std::snprintf(line, sizeof line, "menu probe: page %d is not in the table\n",
                          int(s.page));
            QoDebugPrint(line);
            s.reported = 1;
            return;
        }
        s.lines = 0;
        ApiMenu_EntryHook = MenuProbe_note;
        return;
    }
    if (s.lines > 0)  // one draw of the page has been seen
        MenuProbe_report();
}

void MenuProbeResetForTests() {
    MenuProbe_state = MenuProbeState{};
    ApiMenu_EntryHook = nullptr;
}
