// The start-up load of the sample settings: the settings file alone (every key of every section
// looked up in it), and the whole load of the definition files it names.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "definitions/definitions_load.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "platform/profile.h"

namespace {

std::string sample_settings() { return std::string(ZORVEK_SAMPLES_DIR) + "/zorvek.ini"; }

void BM_ReadSampleSettings(benchmark::State& state)
{
    std::filesystem::current_path(ZORVEK_SAMPLES_DIR);
    def_reset_state();
    def_load_definitions(sample_settings());
    for (auto _ : state) {
        cfg_read_settings();
        benchmark::DoNotOptimize(ini_path.data());
    }
}

// Lookups alone in the sample file held in memory: keys early and late in the file, in several
// sections, one missing.
void BM_LookUpEveryKeyOfTheSampleSettings(benchmark::State& state)
{
    PlatProfile profile;
    plat_profile_load(sample_settings(), profile);
    size_t found = 0;
    for (auto _ : state) {
        for (const char* key : {"skip block", "OPTIMIZE DRAWING", "WHEEL ZOOM", "TIMING", "NO SUCH KEY"})
            for (const char* section : {"Define", "Mouse", "Video", "Save"})
                found += plat_profile_get_string(profile, section, key, "").size();
        benchmark::DoNotOptimize(found);
    }
}

void BM_StartupLoadOfTheSamples(benchmark::State& state)
{
    std::filesystem::current_path(ZORVEK_SAMPLES_DIR);
    for (auto _ : state) {
        def_reset_state();
        benchmark::DoNotOptimize(def_load_definitions(sample_settings()));
    }
}

}  // namespace

BENCHMARK(BM_ReadSampleSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpEveryKeyOfTheSampleSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupLoadOfTheSamples)->Unit(benchmark::kMillisecond);
