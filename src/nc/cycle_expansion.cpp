// Canned cycle expansion (see cycle_expansion.h).
#include "nc/cycle_expansion.h"

#include <cmath>

#include "definitions/controller.h"
#include "nc/frame_state.h"
#include "nc/keyword_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"
#include "nc/point_queue.h"
#include "run/run_state.h"
#include "run/axis_position.h"
#include "platform/shell_values.h"

namespace {

// Writes points while counting; never past the capacity.
struct PointWriter {
    int32_t pass;
    int32_t capacity;
    int32_t count;
    int32_t* kinds;
    double (*points)[3];
    int32_t a, b, n;
    double at_a, at_b;
    int32_t flags;

    void push(int32_t kind, double v)
    {
        if (count >= capacity) {
            flags |= NC_CYCLE_CUT_AT_CAPACITY;
            return;
        }
        if (pass == 1) {
            kinds[count] = kind;
            points[count][a] = at_a;
            points[count][b] = at_b;
            points[count][n] = v;
        }
        ++count;
    }
    // The peck just pushed becomes the hole bottom.
    void last_becomes(double v)
    {
        if (pass == 1 && count > 0) points[count - 1][n] = v;
    }
    // Pecks stop five entries before the capacity, leaving room for the retracts.
    bool nearly_full() const { return count > capacity - 5; }
    bool full() const { return count >= capacity; }
};

bool is_any(int32_t code, std::initializer_list<int32_t> codes)
{
    for (int32_t c : codes)
        if (c == code) return true;
    return false;
}

double heidenhain_peck_clearance(double q)
{
    const double m = std::fabs(q);
    return m > 30.0 ? std::fmin(m / 50.0, 7.0) : 0.6;
}

// Pecks from top by q down to bottom: feed to each peck, then after_peck(value) for the moves
// back; ends with a feed to the bottom. A q of 0 or below is one feed to the bottom.
template <class AfterPeck>
void pecks(PointWriter& w, const CycleExpansionInput& in, double top, double q, double bottom, AfterPeck after_peck)
{
    if (!(q > 0.0)) {
        w.flags |= NC_CYCLE_PECK_NOT_POSITIVE;
        w.push(1, bottom);
        return;
    }
    for (int64_t i = 1;; ++i) {
        const double v = top - double(i) * q;
        w.push(1, v);
        if (in.run_mode == 2 || in.run_mode == 3 || v <= bottom || w.nearly_full()) {
            if (v > bottom && in.run_mode != 2 && in.run_mode != 3) w.flags |= NC_CYCLE_CUT_AT_CAPACITY;
            w.last_becomes(bottom);
            return;
        }
        after_peck(v);
    }
}

}  // namespace

int32_t nc_expand_canned_cycle(int32_t pass, CycleExpansionInput& in, int32_t capacity, int32_t& count,
                               int32_t* kinds, double (*points)[3])
{
    const int32_t a = in.axis_first, b = in.axis_second, n = 3 - a - b;
    count = 0;
    if (a < 0 || a > 2 || b < 0 || b > 2 || a == b || capacity <= 0) return 0;
    if (pass == 1 && (!kinds || !points)) return 0;

    // Levels on the normal axis.
    const double z_word = in.words[0], r_word = in.words[1], q = in.words[2];
    double r_level, z_level, return_level;
    const int32_t code = in.code;
    if (in.heidenhain && code >= 200) {
        r_level = in.q200 + in.q203;
        z_level = in.q201 + in.q203;
        // The tool leaves the hole to the set-up clearance and from there, when one is given, to
        // the second set-up clearance: never back down towards the surface (Q204=0, the form of
        // a return to the set-up clearance only, left it at the surface between the holes).
        return_level = std::fmax(in.q204, in.q200) + in.q203;
    } else {
        if (in.heidenhain) {
            r_level = in.initial_level;
            z_level = in.initial_level - r_word + z_word;
        } else {
            r_level = in.incremental ? in.initial_level + r_word : r_word;
            z_level = in.z_incremental ? r_level + z_word : z_word;
        }
        return_level = in.return_mode == 0 ? r_level : in.return_mode == 1 ? in.initial_level : in.return_level;
    }
    // Back boring starts below the work (at R) and cuts up to Z: the tool can only leave upwards,
    // so it returns to the initial level whatever G99 says, and has nothing to feed out through.
    if (in.repeat_count > 1 || in.back_boring) return_level = in.initial_level;

    AxisPosition start = in.start, end = in.end;
    PointWriter w{pass, capacity, 0, kinds, points, a, b, n, 0.0, 0.0, 0};
    // Repeats step on by the block's increment (G91); a hole given in G90 is drilled again where
    // it is.
    const double step_a = in.absolute_position ? 0.0 : end[a] - start[a];
    const double step_b = in.absolute_position ? 0.0 : end[b] - start[b];
    const int32_t holes = in.repeat_count < 1 ? 1 : in.repeat_count;
    const bool feeds_out = !is_any(code, {73, 76, 81, 82, 83, 86, 200, 201, 202, 203, 205}) && !in.back_boring;

    int32_t hole = 0;
    for (; hole < holes && !w.full(); ++hole) {
        if (hole > 0) {
            start[a] = end[a];
            start[b] = end[b];
            end[a] += step_a;
            end[b] += step_b;
        }
        w.at_a = end[a];
        w.at_b = end[b];
        if (start[a] != end[a] || start[b] != end[b]) w.push(0, start[n]);
        if (in.repeat_count == 0) break;
        if (start[n] != r_level) w.push(0, r_level);
        if (!in.heidenhain && code >= 70 && code <= 89 && in.clearance > 0.0) w.push(0, r_level - in.clearance);

        if (is_any(code, {74, 76, 81, 82, 201, 202, 206, 207, 209}) || (code >= 84 && code <= 199)) {
            w.push(1, z_level);
        } else if (code == 73) {
            const double retract = in.heidenhain ? heidenhain_peck_clearance(q) : in.g73_retract;
            pecks(w, in, r_level, q, z_level, [&](double v) { w.push(0, v + retract); });
        } else if (code == 83 && !in.osp_peck_on) {
            const double clear = in.heidenhain ? heidenhain_peck_clearance(q) : in.g83_clearance;
            pecks(w, in, r_level, q, z_level, [&](double v) {
                w.push(0, r_level);
                w.push(0, v + clear);
            });
        } else if (code == 83) {
            const double step = in.osp_peck_step, depth = in.osp_full_retract_depth;
            if (step > 0.0) {
                double s = r_level;
                for (bool done = false; !done;) {
                    double v = s;
                    for (int64_t i = 1;; ++i) {
                        v = s - double(i) * step;
                        w.push(1, v);
                        if (in.run_mode == 2 || in.run_mode == 3 || v <= z_level || w.nearly_full()) {
                            if (v > z_level && in.run_mode != 2 && in.run_mode != 3)
                                w.flags |= NC_CYCLE_CUT_AT_CAPACITY;
                            w.last_becomes(z_level);
                            done = true;
                            break;
                        }
                        if (depth > 0.0 && v <= s - depth) break;
                        w.push(0, v + in.g73_retract);
                    }
                    if (done) break;
                    s = v;
                    w.push(0, r_level);
                    w.push(0, s + in.g83_clearance);
                }
            }
        } else if (code == 200 || code == 203 || code == 205) {
            // Universal pecking (205) pecks as 203 does: by Q202 from the surface, back to the
            // set-up clearance after each (its decrement, chip breaks and advanced stop distances
            // change the pecks inside the hole, not its depth).
            pecks(w, in, in.q203, q, z_level, [&](double v) {
                w.push(0, r_level);
                w.push(0, v + in.g83_clearance);
            });
        }

        if (feeds_out) {
            w.push(1, r_level);
            if (in.return_mode != 0) w.push(0, return_level);
        } else {
            w.push(0, return_level);
        }
    }
    if (hole < holes && in.repeat_count != 0) w.flags |= NC_CYCLE_CUT_AT_CAPACITY;  // holes left out
    count = w.count;
    if (pass == 1) {
        in.start = start;
        in.end = end;
        in.hole_steps = hole > 0 ? hole - 1 : 0;
    }
    return w.flags;
}

int32_t nc_queue_canned_cycle()
{
    CycleExpansionInput in{};
    const bool heidenhain = dialect_heidenhain != 0;
    in.code = canned_cycle_code;
    in.start = move_start;
    in.end = move_end;
    for (int32_t k = 0; k < 4; ++k) in.words[k] = cycle_words[k];
    in.repeat_count = cycle_repeat_count;
    in.incremental = cycle_r_incremental;
    in.z_incremental = cycle_z_incremental;
    in.absolute_position = incremental_mode ? 0 : 1;
    in.return_mode = return_level_mode;
    in.initial_level = cycle_initial_level;
    in.return_level = cycle_return_level;
    in.axis_first = plane_axis_first;
    in.axis_second = plane_axis_second;
    in.heidenhain = heidenhain;
    in.q200 = heidenhain_q_parameters[200];
    in.q201 = heidenhain_q_parameters[201];
    in.q203 = heidenhain_q_parameters[203];
    // CYCL CALL POS: its tool-axis coordinate shifts the surface, and with it every level.
    if (heidenhain && heidenhain_call_pos) in.q203 += cycle_words[CYCLE_Z];
    in.q204 = heidenhain_q_parameters[204];
    if (heidenhain && in.code >= 200) g73_retract_amount = g83_clearance_amount = in.q200;  // kept for later cycles
    in.osp_peck_on = cycle_osp_peck_on;
    in.osp_peck_step = cycle_osp_peck[0];
    in.osp_full_retract_depth = cycle_osp_peck[1];
    in.run_mode = run_mode;
    in.g73_retract = g73_retract_amount;
    in.g83_clearance = g83_clearance_amount;
    in.clearance = (in.code >= 70 && in.code <= 89) ? cycle_clearances[in.code - 70] : 0.0;
    in.back_boring = in.code == 87 && (nc_dialect_default() || dialect_mazak) ? 1 : 0;

    nc_point_queue_clear();
    int32_t count = 0;
    CycleExpansionInput counting = in;
    nc_expand_canned_cycle(0, counting, NC_POINT_QUEUE_MAX, count, nullptr, nullptr);
    if (nc_point_queue_reserve(count) != NC_OK) {
        nc_alarm("Not enough memory for the points of the canned cycle", "固定サイクルの点を記憶できません");
        return 0;
    }
    int32_t filled = 0;
    const int32_t flags =
        nc_expand_canned_cycle(1, in, point_queue.capacity, filled, point_queue.kinds, point_queue.points);
    point_queue_count = filled;
    point_queue.next = 0;
    // move_end holds the last hole; move_start stays the block's start, where the first point
    // handed over begins.
    for (int32_t a = 0; a < 3; ++a) move_end[a] = in.end[a];
    // The programmed point follows the tool to the last hole: each hole lies one block increment
    // further on. The increment is taken in program terms, so that scaling or diameter words
    // between the programmed point and move_end do not change it.
    for (int32_t a : {in.axis_first, in.axis_second}) {
        if (a < 0 || a > 2 || in.absolute_position) continue;
        const double step = block_program_position[a] - block_start_program_position[a];
        block_program_position[a] += double(in.hole_steps) * step;
    }
    // Repeated holes return to the initial level between them whatever G99 says; the machine goes
    // from hole to hole at the R level, so the notes say how the repeats were read.
    if (in.repeat_count > 1 && in.return_mode == 0 && !heidenhain)
        nc_note_guess("G99 K", ui_english ? "repeats: each hole returns to the initial level, not to the R level"
                                          : "繰返し: 各穴は R 点でなくイニシャル点に戻る");
    if (heidenhain && in.code == 205)
        nc_note_guess("CYCL DEF 205", ui_english ? "pecks by Q202 as cycle 203 does: its decrement, chip breaks and stop "
                                                   "distances are not followed inside the hole"
                                                 : "203 と同様に Q202 ずつ切り込む: 減少量・切りくず分断・停止距離は穴の中で再現しない");
    if (heidenhain && in.code >= 200 && in.q204 > 0.0 && in.q204 < in.q200)
        nc_note_guess("Q204", ui_english ? "a second set-up clearance below the set-up clearance Q200: the tool stays at "
                                           "the set-up clearance after the hole"
                                         : "第2安全距離が安全距離 Q200 より小さい: 穴の後は安全距離にとどまる");
    if (in.back_boring && in.return_mode == 0)
        nc_note_guess("G99 G87", ui_english ? "back boring returns to the initial level: its R level lies below the work"
                                            : "バックボーリングはイニシャル点に戻る: R 点はワークの下にある");
    if (flags & NC_CYCLE_PECK_NOT_POSITIVE)
        nc_alarm("Peck depth Q is 0 or negative: the hole is drilled in one feed",
                 "切込み量 Q が 0 以下です: 一回の送りで穴あけします");
    if (flags & NC_CYCLE_CUT_AT_CAPACITY)
        nc_alarm("The canned cycle needs more than 50000 points: the rest is left out",
                 "固定サイクルの点が 50000 を超えました: 残りを省略します");
    return filled;
}
