// Making one UID, as an export or a sync does for every appointment that
// has none yet:  lumo_bench --benchmark_filter=MakeUid
#include <benchmark/benchmark.h>

#include "store/appointment_uids.h"

namespace {

void MakeUid(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(makeUid());
}
BENCHMARK(MakeUid);

}  // namespace
