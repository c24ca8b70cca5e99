// The benchmark programs run inside the process's one event loop, as the agent does, with
// windows (offscreen without a display): the agent makes its window.
#include <benchmark/benchmark.h>

#include "platform/system/Events.h"

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
