// Region loads that fill the object table with asteroid-field members: the worst field (a crowded
// field after a wide one, the 63-byte file that once stalled the start) and a table-filling field
// among other objects. Each load runs the field walk's overlap test about a million times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/init.h"
#include "Astrelle/init_world.h"
#include "Common/GenH/hl_string.h"

namespace {

void load_region_text(const std::string& name, const std::string& body) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << "I\n1 version\n" << body;
    strcpy_checked(path.string(), region_file_path);
    load_region();
}

void run(benchmark::State& state, const std::string& name, const std::string& body) {
    asteroid_ratios[0] = asteroid_ratios[1] = asteroid_ratios[2] = 1;
    // Range 0 scans every lower slot for each test, as the walk once did.
    use_world_index = state.range(0) != 0;
    for (auto _ : state) {
        std::srand(1);
        load_region_text(name, body);
        benchmark::DoNotOptimize(world_object_count);
    }
    state.counters["objects"] = world_object_count;
    use_world_index = true;
}

void BM_CrowdedFieldAfterWideField(benchmark::State& state) {
    run(state, "bench_crowded.reg", "FIELD 0 0 0 1000000 2500\nFIELD 0 0 -5000000 1 2499\n");
}
BENCHMARK(BM_CrowdedFieldAfterWideField)->Arg(1)->Unit(benchmark::kMillisecond);
// The plain scan, for comparison: most of a minute per load in a release build.
BENCHMARK(BM_CrowdedFieldAfterWideField)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TableFillingFieldAmongObjects(benchmark::State& state) {
    std::string body;
    for (int i = 0; i < 500; ++i) body += "TARGET " + std::to_string(37 * i % 2000) + " 0 " + std::to_string(-20 * i) + " 0 0 0 30\n";
    body += "PLANET 0 0 -9000000 1000000\nCOMET 0 0 -6000 50\nFIELD 0 0 -3000 400 4000\n";
    run(state, "bench_filling.reg", body);
}
BENCHMARK(BM_TableFillingFieldAmongObjects)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
