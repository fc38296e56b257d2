// Lines per second of the NC line fetch and block parser over a generated program of 1,000,000
// lines (linear and arc blocks of a pocketing pattern), read from a file as in a run: plain, and
// with 1000 REPLACE rules of the controller file (mode 1 and mode 2), whose patterns either never
// start a word of the program or start with its address letters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "run/move_state.h"

namespace {

constexpr int32_t LINE_COUNT = 1000000;

const std::string& program_path()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "zorvek_bench_nc_parse.nc").string();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fprintf(f, "%%\nO1000\nG90 G17 G54 G0 X0 Y0 Z50.\nT1 M6\nS12000 M3\n");
        int32_t n = 5;
        for (int32_t i = 0; n < LINE_COUNT - 1; ++i) {
            const double x = (i % 200) * 0.25, y = (i / 200 % 200) * 0.25;
            switch (i % 4) {
            case 0: std::fprintf(f, "N%d G1 X%.3f Y%.3f Z-1.5 F1200\n", n, x, y); break;
            case 1: std::fprintf(f, "N%d X%.3f Y%.3f\n", n, x + 0.125, y); break;
            case 2: std::fprintf(f, "N%d G2 X%.3f Y%.3f I0.125 J0. F800\n", n, x, y + 0.25); break;
            default: std::fprintf(f, "N%d G91 G1 Z0.1 (step)\nG90\n", n); ++n; break;
            }
            ++n;
        }
        std::fprintf(f, "M30\n");
        std::fclose(f);
        return p;
    }();
    return path;
}

// count rules; with on_word_letters their patterns start with the program's address letters (so
// every word of a line is compared with about count / 8 rules), otherwise with "#", which the
// program never holds. The last rule matches the comment of every fourth block.
void add_rules(int32_t count, bool on_word_letters)
{
    static const char letters[] = "XYZGNFIJ";
    for (int32_t i = 0; i < count; ++i) {
        char pattern[16], replacement[16];
        std::snprintf(pattern, sizeof pattern, "%c#%03d", on_word_letters ? letters[i % 8] : '#', i);
        if (i == count - 1) std::snprintf(pattern, sizeof pattern, "(step)");
        std::snprintf(replacement, sizeof replacement, "[%d]", i);
        ReplaceRule& r = replace_rules[replace_rule_count++];
        r.pattern_length = int32_t(std::strlen(pattern));
        r.replacement_length = int32_t(std::strlen(replacement));
        r.pattern = new char[std::strlen(pattern)];
        std::memcpy(r.pattern, pattern, std::strlen(pattern));
        r.replacement = new char[std::strlen(replacement) + 1];
        std::memcpy(r.replacement, replacement, std::strlen(replacement) + 1);
    }
}

void fetch_and_parse(benchmark::State& state, int32_t rules, int32_t type, bool on_word_letters = false)
{
    const std::string& path = program_path();
    ctl_reset();
    decimal_point_default = 1;
    add_rules(rules, on_word_letters);
    replace_type = type;
    int64_t lines = 0;
    for (auto _ : state) {
        nc_reset_state();
        nc_file_stream = std::fopen(path.c_str(), "rb");
        for (;;) {
            block_command = 0;
            block_m_code = -1;
            if (nc_read_line() == 1) {
                nc_execute_block(nc_line_buffer);
                ++lines;
                continue;
            }
            if (program_state >= 2 || nc_error_code > 0) break;
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        benchmark::DoNotOptimize(move_end);
    }
    state.counters["lines_per_second"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    ctl_reset();
}

void BM_FetchAndParsePlain(benchmark::State& state) { fetch_and_parse(state, 0, 0); }
void BM_FetchAndParse1000Rules(benchmark::State& state) { fetch_and_parse(state, 1000, 0); }
void BM_FetchAndParse1000RulesType2(benchmark::State& state) { fetch_and_parse(state, 1000, 1); }
void BM_FetchAndParse1000RulesOnWordLetters(benchmark::State& state) { fetch_and_parse(state, 1000, 0, true); }
void BM_FetchAndParse1000RulesOnWordLettersType2(benchmark::State& state) { fetch_and_parse(state, 1000, 1, true); }

}  // namespace

BENCHMARK(BM_FetchAndParsePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndParse1000Rules)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndParse1000RulesType2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndParse1000RulesOnWordLetters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndParse1000RulesOnWordLettersType2)->Unit(benchmark::kMillisecond)->UseRealTime();
