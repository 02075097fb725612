#include "davade/pc/qolanguage.h"

namespace {
constinit int32_t g_language = ENGLISH;
}

int32_t QoGetLanguage() { return g_language; }
void QoSetLanguage(int32_t language) { g_language = language; }
