// The checks that follow the main cut within one cutting step: the search of the needed neck,
// taper and holder lengths, and the cuts by the neck, shank and holder rings. Called at the end of
// every work_cut_step, also when the tool lies beside the work.
#include "workmodel/workmodel.h"

void work_cut_step_secondary_checks()
{
    // Not built yet: the main cut is complete without it; needed lengths stay 0 and neither the
    // neck, the shank nor the holder removes material.
}
