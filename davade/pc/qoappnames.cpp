/*
 * Defines the naming globals with their starting values and a reset that repeats each value by
 * hand, so a changed default has to be changed in both places.
 */
#include "davade/pc/qoappnames.h"

constinit const char* QoWindowTitle = "TitleNotSet";
constinit const char* QoMakerFolder = "Orbisk";
constinit const char* QoGameFolder = "GameTitle";
constinit int32_t QoFolderBase = 1;
constinit int32_t QoFolderNamesSet = 0;
constinit uint32_t QoSavedGameId[4] = {};
void (*QoUserCallback)() = nullptr;
constinit intptr_t QoEngineWord = 0;

void QoAppNamesResetForTests() {
    QoWindowTitle = "TitleNotSet";
    QoMakerFolder = "Orbisk";
    QoGameFolder = "GameTitle";
    QoFolderBase = 1;
    QoFolderNamesSet = 0;
    for (uint32_t& word : QoSavedGameId)
        word = 0;
    QoUserCallback = nullptr;
    QoEngineWord = 0;
}
