#include "dovidaz/ai/AISys.h"

void AISys_Attach(AISys*, AIManager*, int32_t) {}
