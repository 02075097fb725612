#include "dovidaz/GUI/ApiMenu.h"

#include "davade/pc/qoreport.h"

namespace {

struct ApiMenuEntry {
    int32_t page;
    int32_t argument;
    int32_t parent;
};

constinit ApiMenuEntry g_apiMenuStack[kApiMenuStackMax] = {};
constinit int32_t g_apiMenuDepth = 0;
constinit ApiMenuPageCheck g_apiMenuPageCheck = nullptr;

}  // namespace

void ApiMenu_Reset() { g_apiMenuDepth = 0; }

int32_t ApiMenu_PushPage(int32_t page, int32_t argument, int32_t parent) {
    if (!g_apiMenuPageCheck || !g_apiMenuPageCheck(page)) {
        QO_DEBUG_MSG("ApiMenu_PushPage: no menu page %d", page);
        return 0;
    }
    if (g_apiMenuDepth >= kApiMenuStackMax) {
        QO_WARNING("ApiMenu_PushPage: the page stack is full; page %d not shown", page);
        return 0;
    }
    g_apiMenuStack[g_apiMenuDepth++] = {page, argument, parent};
    return 1;
}

int32_t ApiMenu_PopPage() {
    if (g_apiMenuDepth == 0)
        return 0;
    --g_apiMenuDepth;
    return 1;
}

int32_t ApiMenu_GetStackDepth() { return g_apiMenuDepth; }

void ApiMenu_SetPageCheck(ApiMenuPageCheck check) { g_apiMenuPageCheck = check; }

void ApiMenuResetForTests() {
    g_apiMenuDepth = 0;
    g_apiMenuPageCheck = nullptr;
}
