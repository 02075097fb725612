// What the respawn asks of the game camera's socks before they exist: the
// level's sock list and the pick of a character's sock. Each call notes
// itself in the seam log.
#pragma once

struct GameObject;

// The level's camera-sock list: the record's answer (null: the level has
// none).
void* GameCam_SockList();
void GameCam_PickSock(GameObject* ch);

struct CamSockRecord {
    void* sockList = nullptr;
    int picks = 0;
};
extern CamSockRecord CamSock_Record;
void CamSockSeamsResetForTests();
