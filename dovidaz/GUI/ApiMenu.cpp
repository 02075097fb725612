#include "dovidaz/GUI/ApiMenu.h"

#include "davade/pc/qoplathelpers.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"

constinit ApiMenuStack g_apiMenuStack = {};
constinit std::atomic<int32_t> FrontEndBusy{0};

namespace {

constinit ApiMenuPageCheck g_apiMenuPageCheck = nullptr;

}  // namespace

void ApiMenu_Reset() {
    g_apiMenuStack.depth = 0;
    QoMenuPageHook(kQoMenuPageReset, -1);
}

int32_t ApiMenu_PushPage(int32_t page, int32_t argument, int32_t parent) {
    if (!g_apiMenuPageCheck || !g_apiMenuPageCheck(page)) {
        QO_DEBUG_MSG("ApiMenu_PushPage: no menu page %d", page);
        return 0;
    }
    ApiMenuStack& s = g_apiMenuStack;
    if (s.depth >= kApiMenuStackMax) {
        QO_WARNING("ApiMenu_PushPage: the page stack is full; page %d not shown", page);
        return 0;
    }
    s.entries[s.depth++] = {page, argument, parent};
    QoMenuPageHook(kQoMenuPagePush, page);
    return 1;
}

int32_t ApiMenu_PopPage() {
    if (g_apiMenuStack.depth == 0)
        return 0;
    --g_apiMenuStack.depth;
    QoMenuPageHook(kQoMenuPagePop, g_apiMenuStack.entries[g_apiMenuStack.depth].page);
    return 1;
}

int32_t ApiMenu_GetStackDepth() { return g_apiMenuStack.depth; }

bool ApiMenu_IsOpen() { return g_apiMenuStack.depth > 0; }

namespace {

// The page n below the top (0: the top); -1 when the stack holds no such page.
int32_t ApiMenu_pageBelowTop(int32_t n) {
    const int32_t index = g_apiMenuStack.depth - 1 - n;
    return n >= 0 && index >= 0 && g_apiMenuStack.depth <= kApiMenuStackMax
               ? g_apiMenuStack.entries[index].page
               : -1;
}

}  // namespace

int32_t ApiMenu_CurrentPageId() { return ApiMenu_pageBelowTop(0); }

int32_t ApiMenu_PreviousPageId() { return ApiMenu_pageBelowTop(1); }

bool ApiMenu_IsPageOnStack(int32_t page) {
    const int32_t depth = g_apiMenuStack.depth;
    for (int32_t i = 0; i + 1 < depth && i < kApiMenuStackMax; ++i)
        if (g_apiMenuStack.entries[i].page == page)
            return true;
    return false;
}

constinit ApiMenuRegistration g_apiMenuRegistration = {};

void ApiMenu_RegisterPages(const ApiMenuPageDef* pages, int32_t count, int32_t value,
                           ApiMenuCallback callback) {
    const bool any = pages && count > 0;
    g_apiMenuRegistration = {any ? pages : nullptr, any ? count : 0, value, callback};
}

void ApiMenu_SetPageCheck(ApiMenuPageCheck check) { g_apiMenuPageCheck = check; }

int32_t ApiMenu_PageKind(int32_t) { return 0; }

void GUI_RefreshVisitors() { QoSeamCall("GUI_RefreshVisitors"); }

void ApiMenuResetForTests() {
    g_apiMenuStack = ApiMenuStack{};
    g_apiMenuPageCheck = nullptr;
    g_apiMenuRegistration = ApiMenuRegistration{};
    FrontEndBusy.store(0);
}
