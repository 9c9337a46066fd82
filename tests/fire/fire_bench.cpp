// One frame's fire work as DrawFire does it inside its lock: the ramp, then
// three steps each followed by drawing that channel's two flames into a
// 640x480 16-bit buffer.
#include "allocation_count.h"
#include "fire.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void RunFireFrame(const FireTarget& target) {
    FillFireRamp();
    for (signed char channel = 0; channel < kFireChannels; ++channel) {
        StepFire(channel);
        DrawFireChannel(channel, target);
    }
}

void BM_FireFrame(benchmark::State& state) {
    std::vector<std::uint16_t> pixels(640 * 480, 0x2104);
    FireTarget target = {pixels.data(), 640, FireGlowShift(0x07E0)};
    SeedFireRandom(1);
    // Burning flames, not an empty field growing its first heat.
    for (int frame = 0; frame < 200; ++frame)
        RunFireFrame(target);

    long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        RunFireFrame(target);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocations_per_frame"] = benchmark::Counter(
        double(AllocationCount() - allocationsBefore) / double(state.iterations()));
}
BENCHMARK(BM_FireFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
