#include "core/GlobalUnits.h"

CGlobalUnits g_GlobalUnits;

void CGlobalUnits::setGolbalUserData(tagGlobalUserData* record)
{
    // Installing the record already held must not free it.
    if (record == m_pGlobalUserData.get()) return;
    m_pGlobalUserData.reset(record);
}
