#include "game/flow/MenuProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/GUI/ApiMenu.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct MenuProbeState {
    int32_t decided = 0;
    int32_t count = 0;
    int32_t next = 0;
    int32_t frame = 0;
    MenuProbePush pushes[kMenuProbePagesMax] = {};
};
constinit MenuProbeState MenuProbe_state;

bool MenuProbe_number(const char** cursor, int32_t* out) {
    char* end = nullptr;
    const long v = std::strtol(*cursor, &end, 10);
    if (end == *cursor || v < 0 || v > 1000000)
        return false;
    *out = int32_t(v);
    *cursor = end;
    return true;
}

}  // namespace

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
    }
    for (; s.next < s.count && s.pushes[s.next].frame <= s.frame; ++s.next) {
        const int32_t page = s.pushes[s.next].page;
        const bool opened = ApiMenu_PushPage(page, -1) != nullptr;
        char line[96];
        std::snprintf(line, sizeof line, "menu probe: page %d %s at level frame %d\n", int(page),
                      opened ? "opened" : "refused", int(s.frame));
        QoDebugPrint(line);
    }
    ++s.frame;
}
