// Long comments: a line longer than the line buffer whose excess is comment text is read with the
// comment shortened, in each dialect's comment forms, from the main file and from memory; a line
// whose words alone overflow the buffer is still refused.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/subprogram_levels.h"
#include "run/modal_state.h"
#include "run/move_state.h"

#include <random>
#include <string>
#include <vector>

namespace long_comment_test {

using namespace nctest;

namespace {

struct Dialect {
    const char* controller;
    bool parens;     // "(...)" comments
    bool star;       // "*" remark lines
    bool plus_sign;  // HEIDENHAIN writes its axis values signed and its blocks numbered
};

const Dialect dialects[] = {
    {"default.ctl", true, false, false}, {"osp.ctl", true, false, false},   {"mazak.ctl", true, false, false},
    {"siemens.ctl", true, false, false}, {"heidenhain.ctl", false, true, true},
};

// Comment text that holds words of its own, none of which may be read.
std::string comment_text(std::mt19937& rng, size_t length)
{
    static const char chars[] = "ABCDXYZGM0123456789.-+ #=[]/,";
    std::string s;
    for (size_t i = 0; i < length; ++i) s += chars[rng() % (sizeof chars - 1)];
    return s;
}

// One drawn program, twice: with its comments as drawn (up to 5000 characters) and with each
// comment's text cut to at most 8 characters.
struct Drawn {
    std::string whole, short_form;
};

Drawn draw_program(std::mt19937& rng, const Dialect& d)
{
    Drawn p;
    const int lines = 3 + int(rng() % 4);
    for (int n = 1; n <= lines; ++n) {
        const std::string number = d.plus_sign ? std::to_string(n) + " " : "";
        const std::string move = d.plus_sign ? "L X+" + std::to_string(n * 3) + " Y-" + std::to_string(n) + " F200"
                                             : "G1 X" + std::to_string(n * 3) + ". Y-" + std::to_string(n) + ".5 F200.";
        const std::string text = comment_text(rng, rng() % 5001);
        const std::string cut = text.substr(0, 8);
        const int where = int(rng() % 4);
        if (where == 3 && d.star) {
            // A remark line of its own, then the move.
            p.whole += number + "* " + text + "\n";
            p.short_form += number + "* " + cut + "\n";
        } else if (where == 3 || !d.parens) {
            // ";" to the line end, after the move.
            p.whole += number + move + " ;" + text + "\n";
            p.short_form += number + move + " ;" + cut + "\n";
            continue;
        } else {
            // "(...)" before, between or after the words (after a blank, as SIEMENS wants it).
            std::string head = move, tail;
            const size_t blank = move.find(' ', where == 1 ? 3 : 0);
            if (where == 0) head = "", tail = move;
            if (where == 1) head = move.substr(0, blank), tail = move.substr(blank);
            if (where == 2) tail = "";
            p.whole += number + head + " (" + text + ")" + tail + "\n";
            p.short_form += number + head + " (" + cut + ")" + tail + "\n";
            continue;
        }
        p.whole += number + move + "\n";
        p.short_form += number + move + "\n";
    }
    const std::string end = d.plus_sign ? std::to_string(lines + 1) + " L Z+50 FMAX\n" : "G0 Z50.\n";
    p.whole += end;
    p.short_form += end;
    return p;
}

class NcLongComment : public NcFiles {
protected:
    std::string trace_file(const Dialect& d, const std::string& text)
    {
        reset_everything();
        use_controller(d.controller);
        return trace_program(write("main.nc", text));
    }
    // The same lines as a sub-program stored in memory, called from the main program.
    std::string trace_memory(const Dialect& d, const std::string& text)
    {
        reset_everything();
        use_controller(d.controller);
        ctl_read_controller_file_at(write("memory.ctl", read_text(data_path(d.controller)) + "RUN TYPE=MEMORY\n"));
        nc_reset_state();
        set_program_path(write("prog.nc", "M30\nO12\n" + text + "M99\n"));
        if (nc_load_and_index_program() != NC_OK) return "not loaded";
        if (nc_push_subprogram_memory(nc_lookup_subprogram_number(12)) != NC_OK) return "not found";
        std::string out;
        for (int32_t n = 0; n < 1000 && subprogram_depth > 0; ++n) {
            block_command = 0;
            block_has_motion = 0;
            if (nc_read_line() == 1) {
                nc_execute_block(nc_line_buffer);
                out += trace_block();
            } else if (nc_error_code > 0) {
                return out + "refused E" + std::to_string(nc_error_code) + "\n";
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(NcLongComment, LongCommentsReadAsTheirShortenedForm)
{
    std::mt19937 rng(20261216);
    for (const Dialect& d : dialects) {
        for (int round = 0; round < 12; ++round) {
            const Drawn p = draw_program(rng, d);
            SCOPED_TRACE(std::string(d.controller) + " round " + std::to_string(round));
            const std::string shortened = trace_file(d, p.short_form);
            ASSERT_EQ(shortened.find("refused"), std::string::npos) << shortened;
            ASSERT_NE(shortened.find("X3.0000"), std::string::npos) << shortened;
            EXPECT_EQ(trace_file(d, p.whole), shortened);
            EXPECT_EQ(nc_error_code, 0);
        }
    }
}

TEST_F(NcLongComment, StoredLinesShortenTheirCommentsAsTheFileDoes)
{
    std::mt19937 rng(7103);
    for (const Dialect& d : {dialects[0], dialects[3]}) {
        for (int round = 0; round < 6; ++round) {
            const Drawn p = draw_program(rng, d);
            SCOPED_TRACE(std::string(d.controller) + " round " + std::to_string(round));
            const std::string shortened = trace_memory(d, p.short_form);
            ASSERT_NE(shortened.find("X3.0000"), std::string::npos) << shortened;
            EXPECT_EQ(trace_memory(d, p.whole), shortened);
        }
    }
}

TEST_F(NcLongComment, WordsPastTheBufferAreStillRefused)
{
    // Words beyond the buffer, with or without a long comment before them, end the run at the line.
    std::string words;
    while (words.size() < size_t(NC_LINE_TEXT_MAX) + 40) words += " X1.";
    const std::vector<std::string> lines = {
        "G1" + words,
        "(" + std::string(3000, 'C') + ")" + words,
        "G1" + words + " (" + std::string(3000, 'C') + ")",
    };
    for (const Dialect& d : {dialects[0], dialects[3]}) {
        for (const std::string& line : lines) {
            const std::string trace = trace_file(d, "G0 X5.\n" + line + "\nG0 Y5.\n");
            EXPECT_NE(trace.find("2 refused E10"), std::string::npos) << trace.substr(0, 300);
            EXPECT_EQ(trace.find("Y5.0000"), std::string::npos);
        }
    }
}

}  // namespace long_comment_test
