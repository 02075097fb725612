/*
 * Answers the sock list from one shared record and counts each pick there, whichever character is
 * passed.
 */
#include "game/flow/CamSockSeams.h"

#include "davade/qocore/qoseams.h"

constinit CamSockRecord CamSock_Record;

void* GameCam_SockList() { return CamSock_Record.sockList; }

void GameCam_PickSock(GameObject*) {
    QoSeamCall("GameCam_PickSock");
    ++CamSock_Record.picks;
}

void CamSockSeamsResetForTests() { CamSock_Record = CamSockRecord{}; }
