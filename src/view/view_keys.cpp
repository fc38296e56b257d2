// The view keys (see view_keys.h).
#include "view/view_keys.h"

// Real body comes with the view keys.
void view_key_down(int32_t, int32_t) {}
