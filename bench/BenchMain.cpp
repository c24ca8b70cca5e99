// The benchmark programs run inside the process's one event loop, as the agent does.
#include <benchmark/benchmark.h>

#include "platform/Events.h"

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
