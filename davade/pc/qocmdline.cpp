#include "davade/pc/qoentry.h"
#include "davade/qocore/qostr.h"
#include "platform/os.h"

void QoParseCommandLine(char* text) {
    QoStrNCpy(QoModulePath, plat::os::modulePath().c_str(), kQoModulePathMax);
    QoStrNCpy(QoRightsModulePath, QoModulePath, kQoModulePathMax);
    QoArgc = 1;
    QoArgv[0] = QoModulePath;
    for (int i = 1; i < kQoArgWordsMax; ++i)
        QoArgv[i] = nullptr;
    if (!text)
        return;

    char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        char* word;
        if (*p == '"') {
            word = ++p;
            while (*p && *p != '"')
                ++p;
        } else {
            word = p;
            while (*p && *p != ' ')
                ++p;
        }
        if (*p)
            *p++ = '\0';
        if (*word && QoArgc < kQoArgWordsMax)
            QoArgv[QoArgc++] = word;
    }
}
