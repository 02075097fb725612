// Alerts that creatures react to: a character raises one at a position.
// Until the alert slots exist the calls are recorded: the seam log notes
// "Char_RaiseAlert" and the last arguments are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

void Char_RaiseAlert(GameObject* character, const QoVec* position, int32_t flag);

struct CharAlertRecord {
    int32_t calls;
    GameObject* character;
    QoVec position;
    int32_t flag;
};
extern CharAlertRecord CharAlert_Record;

void CharAlertResetForTests();
