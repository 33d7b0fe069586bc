// Dialog templates in the system's own binary form, built from the layer's template records.
#pragma once

#include "platform/Resources.h"

#include <vector>

// An extended dialog template (DLGTEMPLATEEX and its items), ready for CreateDialogIndirectParam;
// DWORD-aligned storage. List views come in owner-data mode: their rows live in the layer; drop-down
// lists are the layer's map lists (MapList.h).
std::vector<DWORD> AfxBuildDialogTemplate(const DialogTemplate& dialogTemplate);
