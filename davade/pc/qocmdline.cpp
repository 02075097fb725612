#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoframedebug.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qostr.h"
#include "platform/os.h"

constinit int32_t QoRelaunchSwitch = 0;
constinit int32_t QoNoFocusMode = 0;
constinit int32_t QoWindowedRequest = 0;
constinit int32_t QoFullscreenRequest = 0;

namespace {

constexpr int32_t kCmdLineTimeOutDefault = 90;
constexpr char kCmdLineTimeOut[] = "/timeout:";
constexpr int kCmdLineTimeOutLength = sizeof kCmdLineTimeOut - 1;

char* CmdLineSkipSpaces(char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

// Ends the word at p by overwriting the character that ends it (when it is
// not the end of the text) and returns where the next word may start.
char* CmdLineEndWord(char* p) {
    if (*p)
        *p++ = '\0';
    return p;
}

// A word from p: in double quotes up to the closing quote (which goes), else
// up to the next space. *p moves past the word.
char* CmdLineTakeWord(char** p) {
    char* q = *p;
    char* word;
    if (*q == '"') {
        word = ++q;
        while (*q && *q != '"')
            ++q;
    } else {
        word = q;
        while (*q && *q != ' ')
            ++q;
    }
    *p = CmdLineEndWord(q);
    return word;
}

// Up to the next space, quotes and all.
char* CmdLineTakePlainWord(char** p) {
    char* word = CmdLineSkipSpaces(*p);
    char* q = word;
    while (*q && *q != ' ')
        ++q;
    *p = CmdLineEndWord(q);
    return word;
}

// An optional minus sign and decimal digits, up to the first other
// character. No digits, a value below 0 or above 90 (however large) give 90.
int32_t CmdLineTimeOut(const char* text) {
    bool negative = *text == '-';
    if (negative)
        ++text;
    if (*text < '0' || *text > '9')
        return kCmdLineTimeOutDefault;
    int32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > kCmdLineTimeOutDefault)
            return kCmdLineTimeOutDefault;
    }
    if (negative && value != 0)
        return kCmdLineTimeOutDefault;
    return value;
}

// Acts on an engine switch; true when the word was one (it is consumed, and so
// are the words it takes from *p).
bool CmdLineSwitch(const char* word, char** p) {
    if (QoStrICmp(word, "-RelaunchMCE") == 0) {
        QoRelaunchSwitch = 1;
    } else if (QoStrICmp(word, "-NoFocus_Pause") == 0) {
        QoNoFocusMode = 0;
    } else if (QoStrICmp(word, "-NoFocus_Process") == 0) {
        QoNoFocusMode = 1;
    } else if (QoStrIStr(word, kCmdLineTimeOut)) {
        const char* number = QoStrICmp(word, kCmdLineTimeOut) == 0 ? CmdLineTakePlainWord(p)
                                                                   : word + kCmdLineTimeOutLength;
        g_pcSettings.timeOut = CmdLineTimeOut(number);
    } else if (QoStrICmp(word, "-Windowed") == 0) {
        QoWindowedRequest = 1;
    } else if (QoStrICmp(word, "-Fullscreen") == 0) {
        QoFullscreenRequest = 1;
    } else if (QoStrICmp(word, "-openautomate") == 0) {
        *p = CmdLineSkipSpaces(*p);
        CmdLineTakeWord(p);
    } else if (QoDebugSwitchWord(word)) {
        // a debug display switched on
    } else {
        return false;
    }
    return true;
}

}  // namespace

void QoParseCommandLine(char* text) {
    QoStrNCpy(QoModulePath, plat::os::modulePath().c_str(), kQoModulePathMax);
    QoStrNCpy(QoRightsModulePath, QoModulePath, kQoModulePathMax);
    QoArgc = 1;
    QoArgv[0] = QoModulePath;
    for (int i = 1; i < kQoArgWordsMax; ++i)
        QoArgv[i] = nullptr;
    QoRelaunchSwitch = 0;
    // A windowed game keeps running without the focus.
    QoNoFocusMode = QoDevice && QoDevice->requestedWindowed ? 1 : 0;
    if (!text)
        return;

    char* p = text;
    while (*(p = CmdLineSkipSpaces(p))) {
        char* word = CmdLineTakeWord(&p);
        if (!*word || CmdLineSwitch(word, &p))
            continue;
        if (QoArgc < kQoArgWordsMax)
            QoArgv[QoArgc++] = word;
    }
}
