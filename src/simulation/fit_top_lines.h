// The program lines that decided the top of a stock fitted to the program, beside the guesses of
// work_fit_top_guess (run_control.h), for the run's notes: every top the fit chooses is said with
// the lines that decided it.
#pragma once

#include <cstdint>
#include <vector>

// Set by the stock fit, cleared by every new work (as work_fit_top_guess). Lists hold the first
// few lines in order, with how many there were.
struct WorkFitTopLines {
    int32_t highest_cut_line;  // the move that showed the highest cut (0: not known)
    int32_t rapid_line;        // the rapid the top was lowered under (0: none)
    std::vector<int32_t> air_lines;  // the feed moves taken as in the air (work_fit_top_guess.air_set)
    int32_t air_line_count;
    // The top lowered under that rapid from WORK MARGIN(Z) above the highest cut (no guess at Z0):
    // heights in program coordinates.
    int32_t lowered_set;
    double lowered_top;
    double highest_cut;
    // The highest cut is the crest of a feed path that rose and fell back (lines crest_from to
    // highest_cut_line), taken as material.
    int32_t crest_set;
    int32_t crest_from;
    // Feed moves that would be in the air but for a rapid that runs below them: held as material.
    int32_t held_set;
    double held_height;
    std::vector<int32_t> held_lines;
    int32_t held_line_count;
    int32_t held_rapid_line;
    // The top taken at WORK MARGIN(Z) above the highest cut, where neither a guess at the program's
    // Z0 nor a rapid decided it: the height in program coordinates.
    int32_t plain_set;
    double plain_top;
};
extern WorkFitTopLines work_fit_top_lines;
