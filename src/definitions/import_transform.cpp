// The import transforms of STL works and base shapes (see import_transform.h).
#include "definitions/import_transform.h"

int32_t import_scale_axes[3];
double import_scale_factors[3];
double import_scale_centre[3];
int32_t import_mirror_axes[3];
double import_mirror_planes[3];

void cfg_reset_import_transform() {
  for (int k = 0; k < 3; ++k) {
    import_scale_axes[k] = 0;
    import_scale_factors[k] = 1.0;
    import_scale_centre[k] = 0.0;
    import_mirror_axes[k] = 0;
    import_mirror_planes[k] = 0.0;
  }
}

namespace {
const int import_transform_defaults_applied = (cfg_reset_import_transform(), 1);
}  // namespace
