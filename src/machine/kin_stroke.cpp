// Stroke ranges and overtravel.
#include "machine/kinematics.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "run/axis_position.h"

namespace {

constexpr double kStrokeTolerance = 1e-5;

// How far a value lies outside [lo, hi] beyond the tolerance; 0 when inside.
double excess(double a, double lo, double hi) {
    if (a < lo && lo - a > kStrokeTolerance) return lo - a;
    if (a > hi && a - hi > kStrokeTolerance) return a - hi;
    return 0.0;
}

char axis_letter(int32_t axis) {
    if (axis < 3) return axis_chars[axis];
    return rotary_axis_letters[axis - 3];
}

}  // namespace

int32_t kin_find_overtravel_axis(const AxisPosition& p) {
    for (int32_t i = 0; i < STROKE_AXIS_COUNT; ++i) {
        if (!stroke_config_flags[0][i]) continue;
        if (excess(p[i], stroke_ranges[0][i][0], stroke_ranges[0][i][1]) > 0.0) {
            overtravel_axis_letter = axis_letter(i);
            return i;
        }
    }
    return -1;
}

int32_t kin_check_overtravel(const AxisPosition& p) {
    const int32_t r = kin_find_overtravel_axis(p);
    int32_t count = stroke_config_count;
    if (count > STROKE_CONFIG_MAX) count = STROKE_CONFIG_MAX;
    if (count <= 1 || r < 0 || r >= 3) return r;
    int32_t best_axis = -1;
    double best_excess = 0.0;
    for (int32_t c = 0; c < count; ++c) {
        int32_t axis = -1;
        double smallest = 0.0;
        int32_t ranged = 0;
        for (int32_t i = 0; i < 3; ++i) {
            if (!stroke_config_flags[c][i]) continue;
            ranged = 1;
            const double e = excess(p[i], stroke_ranges[c][i][0], stroke_ranges[c][i][1]);
            if (e > 0.0 && (axis < 0 || e < smallest)) {
                axis = i;
                smallest = e;
            }
        }
        // A configuration without any linear range (a gap in the numbering of the machine file)
        // describes no travel and holds nothing.
        if (!ranged) continue;
        if (axis < 0) return -1;  // this configuration holds the linear axes
        if (best_axis < 0 || smallest < best_excess) {
            best_axis = axis;
            best_excess = smallest;
        }
    }
    overtravel_axis_letter = axis_letter(best_axis);
    return best_axis;
}
