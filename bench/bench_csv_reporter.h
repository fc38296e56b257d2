// CSV output for benchmark programs whose benchmarks report different counters. The library's own
// CSV reporter takes its columns from the first benchmark and stops the program when a later one
// reports a counter it has no column for; this one keeps every run until the end and writes one
// header with every counter any run reported, leaving a cell empty where a run has no such counter.
//
// bench_main_with_csv(argc, argv) is a main() for such a program: it uses this reporter for
// --benchmark_format=csv and --benchmark_out_format=csv and the library's reporters otherwise.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class BenchCsvReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override
    {
        PrintBasicContext(&GetErrorStream(), context);
        return true;
    }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            runs_.push_back(run);
            for (const auto& counter : run.counters)
                if (counter.first != "bytes_per_second" && counter.first != "items_per_second")
                    names_.insert(counter.first);
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,"
               "error_occurred,error_message";
        for (const std::string& name : names_) out << ",\"" << name << '"';
        out << '\n';
        for (const Run& run : runs_) {
            out << quoted(run.benchmark_name()) << ',';
            if (run.error_occurred) {
                // Seven empty cells (iterations to label), then the error and no counters.
                out << ",,,,,,,true," << quoted(run.error_message) << std::string(names_.size(), ',') << '\n';
                continue;
            }
            if (run.run_type != Run::RT_Aggregate || run.aggregate_unit == benchmark::StatisticUnit::kTime)
                out << run.iterations;
            out << ',' << run.GetAdjustedRealTime() << ',' << run.GetAdjustedCPUTime() << ','
                << benchmark::GetTimeUnitString(run.time_unit) << ',';
            write_counter(out, run, "bytes_per_second");
            out << ',';
            write_counter(out, run, "items_per_second");
            out << ',' << quoted(run.report_label) << ",,";
            for (const std::string& name : names_) {
                out << ',';
                write_counter(out, run, name.c_str());
            }
            out << '\n';
        }
        out.flush();
    }

private:
    static std::string quoted(const std::string& text)
    {
        if (text.empty()) return text;
        std::string q = "\"";
        for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + '"';
    }

    static void write_counter(std::ostream& out, const Run& run, const char* name)
    {
        const auto it = run.counters.find(name);
        if (it != run.counters.end()) out << it->second.value;
    }

    std::vector<Run> runs_;
    std::set<std::string> names_;
};

inline bool bench_argument_is(int argc, char** argv, const char* argument)
{
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], argument) == 0) return true;
    return false;
}

inline int bench_main_with_csv(int argc, char** argv)
{
    const bool csv = bench_argument_is(argc, argv, "--benchmark_format=csv");
    const bool csv_file = bench_argument_is(argc, argv, "--benchmark_out_format=csv");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> display;
    if (csv) display = std::make_unique<BenchCsvReporter>();
    else display.reset(benchmark::CreateDefaultDisplayReporter());
    BenchCsvReporter file;
    if (csv_file)
        benchmark::RunSpecifiedBenchmarks(display.get(), &file);
    else
        benchmark::RunSpecifiedBenchmarks(display.get());
    benchmark::Shutdown();
    return 0;
}
