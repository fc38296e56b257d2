// The SIEMENS CYCLE800 swivel cycle: its argument list (retract mode, frame name, state digits,
// axis-sequence mode, the nine position and angle values, direction), the tilted-plane frame it
// defines, and the rotation angle the rotary solver takes for the mode.
//
// The arguments are read from a NUL-terminated line and the scan stops at the line end whatever
// is missing (commas, numbers, quotes); the frame name is cut to its 31 characters. Runs on the
// interpreter's thread; nothing allocates.
#include "nc/cycle800.h"

#include <cmath>
#include <cstring>

#include "nc/block_parser.h"
#include "nc/dialect_text.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "nc/frame_state.h"
#include "run/move_state.h"

using namespace nc_text;

namespace {

constexpr double PI = 3.14159265358979323846;

}  // namespace

int32_t nc_parse_cycle800(int32_t& pos, const char* line)
{
    std::memset(cycle800_frame_name, 0, sizeof cycle800_frame_name);
    auto at_end = [&](int32_t p) { return line[p] == 0 || line[p] == '\n'; };
    if (line[pos] == ',' && line[pos + 1] == '"' && line[pos + 2] == '0' && line[pos + 3] == '"') {
        pos += 4;
        return 0;
    }
    if (at_end(pos)) return 0;
    if (line[pos] == ')') {
        ++pos;
        return 0;
    }
    // First argument: the retract mode.
    pos = skip_blanks(pos, line);
    if (line[pos] == ',') {
        cycle800_retract = 0;
        ++pos;
    } else {
        cycle800_retract = read_int_at(pos, line);
    }
    // Second argument: the quoted frame name.
    while (!at_end(pos) && line[pos] != '"') ++pos;
    if (at_end(pos)) return 0;
    ++pos;
    if (line[pos] == '"') {
        ++pos;
        if (line[pos] == '"' && line[pos + 1] == '"') pos += 2;
    } else {
        int32_t n = 0;
        while (!at_end(pos) && line[pos] != '"') {
            if (n < NC_CYCLE800_NAME_MAX) cycle800_frame_name[n++] = line[pos];
            ++pos;
        }
        cycle800_frame_name[n] = 0;
        if (at_end(pos)) return 0;
        ++pos;
    }
    // Third argument: the state digits.
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    int32_t state = read_int_at(pos, line);
    if (state < 0) state = -state;
    for (int32_t k = 0; k < 6; ++k) {
        cycle800_state_digits[k] = state % 10;
        state /= 10;
    }
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_mode = read_int_at(pos, line);
    if (cycle800_mode == 0) return 0;
    for (double& v : cycle800_values) {
        if (!next_comma(pos, line)) return 0;
        v = read_double_at(pos, line);
    }
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_direction = read_int_at(pos, line);
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_last = read_int_at(pos, line);
    return 1;
}

void nc_build_cycle800_frame()
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (cycle800_state_digits[0] == 1) std::memcpy(m, tilted_plane_matrix, sizeof m);
    // Axis (0 X, 1 Y, 2 Z) that A, B and C turn about, by mode.
    int32_t about[3] = {-1, -1, -1};
    switch (cycle800_mode) {
    case 27: case 155: case 125: about[0] = 2; about[1] = 1; about[2] = 0; break;
    case 39: case 167: about[0] = 2; about[1] = 0; about[2] = 1; break;
    case 57: case 185: about[0] = 0; about[1] = 1; about[2] = 2; break;
    case 45: case 173: about[0] = 0; about[1] = 2; about[2] = 1; break;
    case 30: case 158: about[0] = 1; about[1] = 2; about[2] = 0; break;
    case 54: case 182: about[0] = 1; about[1] = 0; about[2] = 2; break;
    default:
        nc_alarm("CYCLE800 axis sequence not supported: the frame is left unchanged",
                 "CYCLE800 の軸順序に対応していません: フレームは変更しません");
        return;
    }
    const double* angles = cycle800_values + 3;  // A, B, C
    if (cycle800_mode < 155) {
        for (int32_t k = 2; k >= 0; --k) {
            if (k == 2 && cycle800_mode == 125) continue;
            double s, c;
            nc_exact_sin_cos(angles[k], s, c);
            nc_multiply_by_rotation(m, about[k], s, c);
        }
    } else {
        for (int32_t k = 0; k < 2; ++k) {
            const double a = angles[k];
            double s, c;
            if (a == 90.0) {
                s = 1.0;
                c = 0.0;
            } else if (a == 180.0 || a == -180.0) {
                s = 0.0;
                c = -1.0;
            } else {
                s = std::sin(a * PI / 180.0);
                c = std::cos(a * PI / 180.0);
            }
            if (k == 1) s = -s;
            nc_multiply_by_rotation(m, about[k], s, c);
        }
    }
    std::memcpy(tilted_plane_matrix, m, sizeof m);
    nc_store_plane_inverse();
    if (cycle800_retract == 1) block_has_motion = 1;
    for (int32_t j = 0; j < 3; ++j)
        tilted_plane_origin[j] = cycle800_values[j] + cycle800_values[6] * m[0 + j] + cycle800_values[7] * m[3 + j] +
                                 cycle800_values[8] * m[6 + j];
}

double nc_cycle800_axis_angle(double angle)
{
    switch (cycle800_mode) {
    case 27: case 155: case 125: case 39: case 167: return cycle800_values[3];
    case 57: case 185: case 45: case 173: return cycle800_values[5];
    case 30: case 158: case 54: case 182: return cycle800_values[4];
    default: return angle;
    }
}

