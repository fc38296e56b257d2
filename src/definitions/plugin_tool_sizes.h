// The sizes a plug-in leaves to the host: a tool defined by a reader plug-in or by the NC-comment
// plug-in gives its main sizes, and the ones that follow from them are worked out here.
#pragma once

#include "definitions/tools.h"

// Completes the derived sizes of a plug-in tool by its type: BALL r = f = D/2; BULL f = r and
// e = D/2 - r; TAPERBALL D from r and the side angle; RADIUS e = D/2 - r - c with c the corner's
// reach at height f; DRILL with a maximum diameter: that diameter limited by the taper extent.
// Every other type is left as it is.
void plugin_complete_tool_dimensions(ToolEntry& tool);
