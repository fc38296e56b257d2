// Difference painting against the base shape, with its cached offset reference.
#include "workfiles/difference_paint.h"

WorkModel difference_reference;

void workedit_free_difference_reference()
{
    if (difference_reference.nx != 0) work_free(difference_reference);
    difference_reference = WorkModel{};
}

// Real body comes with difference painting.
void workedit_paint_difference(WorkModel& work, const WorkModel& base)
{
    (void)work;
    (void)base;
}
