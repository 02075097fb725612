/*
 * Fills the shared text array from the current language's table and reports the high-detail
 * setting as 0 or 1.
 */
#include "davade/pc/qopcoptions.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qolanguage.h"

constinit const char* g_qoPCOptionsText[kQoPCOptionsTextCount] = {};
constinit int32_t g_qoPCOptionsTextFilled = 0;

void QoPCOptionsTextSelect() {
    // Ids that the table lacks must read as null, not keep a text from an earlier selection.
    for (const char*& text : g_qoPCOptionsText)
        text = nullptr;
    for (const QoPCOptionsTextEntry* e = QoPCOptionsTextTable(QoGetLanguage()); e->text; ++e)
        if (e->id >= 0 && e->id < kQoPCOptionsTextCount)
            g_qoPCOptionsText[e->id] = e->text;
    g_qoPCOptionsTextFilled = 1;
}

int32_t QoPCUseHires() { return g_pcSettings.UseHires != 0 ? 1 : 0; }

void QoPCOptionsTextResetForTests() {
    for (const char*& text : g_qoPCOptionsText)
        text = nullptr;
    g_qoPCOptionsTextFilled = 0;
}
