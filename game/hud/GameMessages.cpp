#include "game/hud/GameMessages.h"

#include "davade/qocore/qoseams.h"

constinit const GameMessageRequest GameMessageDefaultRequest = {nullptr,
                                                                {0.0f, 0.0f, 0.0f},
                                                                {255, 255, 255, 255},
                                                                0,
                                                                0,
                                                                1.0f,
                                                                0,
                                                                0.0f,
                                                                128,
                                                                0.0f,
                                                                nullptr,
                                                                -1,
                                                                -1,
                                                                nullptr,
                                                                0,
                                                                nullptr,
                                                                nullptr};

constinit int32_t GameMessages_KindAnswer = 0;
constinit int32_t Camera_ProjectAnswer = 1;
constinit QoVec Camera_ProjectScreen = {0.0f, 0.0f, 0.0f};
constinit float Camera_ProjectDepth = 0.0f;
constinit GameMessagesRecord g_gameMessages = {};

int32_t GameMessages_Add(const GameMessageRequest* request) {
    if (!request)
        return -1;
    QoSeamCall("GameMessages_Add");
    g_gameMessages.last = *request;
    if (g_gameMessages.adds < kGameMessagesLogged)
        g_gameMessages.first[g_gameMessages.adds] = *request;
    return g_gameMessages.adds++;
}

int32_t GameMessages_AddText(const char* text, const QoVec* position, float scale, uint8_t r,
                             uint8_t g, uint8_t b, int32_t displayMode) {
    if (!text)
        return -1;
    GameMessageRequest request = GameMessageDefaultRequest;
    request.text = text;
    if (position)
        request.position = *position;
    request.colour[0] = r;
    request.colour[1] = g;
    request.colour[2] = b;
    request.size = scale;
    request.kind = displayMode;
    return GameMessages_Add(&request);
}

void GameMessages_ClearAll() { ++g_gameMessages.clears; }

bool GameMessages_PlayerHasKind(int32_t, int32_t) {
    ++g_gameMessages.kindQueries;
    return GameMessages_KindAnswer != 0;
}

int32_t Camera_ProjectPoint(const QoVec* point, float parameter, QoVec* screen, float* depth,
                            const QoCamera* camera) {
    GameMessagesRecord& r = g_gameMessages;
    ++r.projections;
    r.lastCamera = camera;
    r.lastPoint = point ? *point : QoVec{0.0f, 0.0f, 0.0f};
    r.lastParameter = parameter;
    if (!Camera_ProjectAnswer)
        return 0;
    if (screen)
        *screen = Camera_ProjectScreen;
    if (depth)
        *depth = Camera_ProjectDepth;
    return 1;
}

void GameMessagesResetForTests() {
    GameMessages_KindAnswer = 0;
    Camera_ProjectAnswer = 1;
    Camera_ProjectScreen = {0.0f, 0.0f, 0.0f};
    Camera_ProjectDepth = 0.0f;
    g_gameMessages = {};
}
