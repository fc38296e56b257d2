// The external-editor link: which editor shows the NC program at the current line. The settings
// reader sets it; UI thread. Allocates nothing. Reset by sim_reset_state.
#pragma once

#include <cstdint>

// External editor kind: 99 is the editor plug-in.
extern int32_t editor_kind;
constexpr int32_t EDITOR_KIND_PLUGIN = 99;
