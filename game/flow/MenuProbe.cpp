/*
 * Opens menu pages at chosen frames and prints the entries each one draws, driven by the
 * environment variables QO_MENU_PAGES and QO_MENU_TRACE. MenuProbe_Step reads both on its first
 * call, so MenuProbe_Trace does nothing before that. Opening a page, or with tracing on finding a
 * new one on top, installs an entry hook that collects text while the page draws; a later step or
 * trace call prints it and removes the hook. All of this shares one state, which holds a single
 * page's entries at a time.
 */
#include "game/flow/MenuProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/GUI/ApiMenu.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kMenuProbeLines = 24;
constexpr int32_t kMenuProbeLineBytes = 160;

struct MenuProbeState {
    int32_t decided = 0;
    int32_t count = 0;
    // Pushes from next up to count are still to be opened.
    int32_t next = 0;
    int32_t frame = 0;
    MenuProbePush pushes[kMenuProbePagesMax] = {};
    // The entry lines of the last page opened, from its first draw.
    int32_t listening = 0;
    int32_t page = -1;
    int32_t lines = 0;
    int32_t lastCounter = 0;
    int32_t drawn = 0;  // a second draw began: the lines are whole
    char text[kMenuProbeLines][kMenuProbeLineBytes] = {};
    // QO_MENU_TRACE: the page on top at the last step.
    int32_t trace = 0;
    int32_t tracedPage = -1;
};
constinit MenuProbeState MenuProbe_state;

// Moves the cursor past the digits only on success; anything outside 0 to 1000000 is refused.
bool MenuProbe_number(const char** cursor, int32_t* out) {
    char* end = nullptr;
    const long v = std::strtol(*cursor, &end, 10);
    if (end == *cursor || v < 0 || v > 1000000)
        return false;
    *out = int32_t(v);
    *cursor = end;
    return true;
}

// Entries numbered 1, 2, 3 and then 1 again leave three lines: the second 1 sets drawn, and later
// calls are ignored until the next listen.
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
    // Counts past the 24 stored texts too, so the closing total stays true and readers of text
    // must check both bounds.
    ++s.lines;
}

void MenuProbe_listen(int32_t page) {
    MenuProbeState& s = MenuProbe_state;
    s.listening = 1;
    s.page = page;
    // Lines of an earlier page not yet reported are dropped here, so of two pages opened in one
    // step only the second is listed.
    s.lines = s.lastCounter = s.drawn = 0;
    ApiMenu_EntryHook = MenuProbe_note;
}

void MenuProbe_report() {
    MenuProbeState& s = MenuProbe_state;
    ApiMenu_EntryHook = nullptr;
    s.listening = 0;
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

// "10:3,10:5" gives 2 and "10:3," gives 1, while "10:3,5:1", an empty string or one pair too many
// gives -1. Rows before the bad one are already written by then.
int32_t MenuProbe_Parse(const char* text, MenuProbePush (&out)[kMenuProbePagesMax]) {
    if (!text)
        return -1;
    const char* p = text;
    int32_t n = 0;
    while (*p) {
        MenuProbePush push{};
        if (n == kMenuProbePagesMax || !MenuProbe_number(&p, &push.frame) || *p++ != ':' ||
            !MenuProbe_number(&p, &push.page) || (n && push.frame < out[n - 1].frame))
            return -1;
        out[n++] = push;
        if (*p == ',')
            ++p;
        else if (*p)
            return -1;
    }
    return n > 0 ? n : -1;
}

void MenuProbe_Trace() {
    MenuProbeState& s = MenuProbe_state;
    if (!s.trace)
        return;
    if (s.listening && s.lines > 0)
        MenuProbe_report();
    const int32_t top = ApiMenu_CurrentPageId();
    if (top != s.tracedPage) {
        s.tracedPage = top;
        char line[96];
        std::snprintf(line, sizeof line, "menu probe: page %d on top at level frame %d\n", int(top),
                      int(s.frame));
        QoDebugPrint(line);
        if (top != -1)
            MenuProbe_listen(top);
    }
}

void MenuProbe_Step() {
    MenuProbeState& s = MenuProbe_state;
    if (!s.decided) {
        s.decided = 1;
        if (const char* pages = std::getenv("QO_MENU_PAGES")) {
            s.count = MenuProbe_Parse(pages, s.pushes);
            if (s.count < 0) {
                s.count = 0;
                QoWarning(
                    "QO_MENU_PAGES \"%s\" refused: <frame>:<page> pairs in frame order, "
                    "at most %d",
                    pages, int(kMenuProbePagesMax));
            }
        }
        const char* trace = std::getenv("QO_MENU_TRACE");
        s.trace = trace && trace[0] == '1' ? 1 : 0;
    }
    if (s.listening && s.lines > 0)  // the page opened last has been drawn
        MenuProbe_report();
    // Frames count from 0 at the first step. A refused page is passed over, not tried again.
    for (; s.next < s.count && s.pushes[s.next].frame <= s.frame; ++s.next) {
        const int32_t page = s.pushes[s.next].page;
        const bool opened = ApiMenu_PushPage(page, -1) != nullptr;
        char line[96];
        std::snprintf(line, sizeof line, "menu probe: page %d %s at level frame %d\n", int(page),
                      opened ? "opened" : "refused", int(s.frame));
        QoDebugPrint(line);
        if (opened)
            MenuProbe_listen(page);
    }
    ++s.frame;
}
