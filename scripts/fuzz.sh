#!/usr/bin/env bash
# Builds the fuzz targets with clang into ./build-fuzz and runs each for a while (seconds, 10
# by default), starting from the language libraries and the registry fixtures. Skipped when
# clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang with libFuzzer is not installed; skipped"
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DJANTREL_FUZZ=ON -DJANTREL_BUILD_TESTS=OFF -DJANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target pe_reader_fuzz reg_parser_fuzz bus_message_fuzz language_libraries
corpus=build-fuzz/corpus
mkdir -p "$corpus/pe" "$corpus/reg" "$corpus/bus"
JANTREL_FUZZ_SEEDS="$corpus/bus" build-fuzz/bin/bus_message_fuzz
cp build-fuzz/bin/*.DLL "$corpus/pe/"
cp tests/fixtures/*.reg "$corpus/reg/"
export QT_QPA_PLATFORM=offscreen
for target in pe_reader_fuzz reg_parser_fuzz bus_message_fuzz; do
  dir=$corpus/pe
  [ $target = reg_parser_fuzz ] && dir=$corpus/reg
  [ $target = bus_message_fuzz ] && dir=$corpus/bus
  # Qt keeps caches across inputs that the per-input leak check would report.
  leaks=1
  [ $target = bus_message_fuzz ] && leaks=0
  echo "fuzz: $target for ${seconds}s"
  build-fuzz/bin/$target -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 \
    -detect_leaks=$leaks \
    -artifact_prefix=build-fuzz/ \
    "$dir" 2>build-fuzz/$target.log || { tail -40 build-fuzz/$target.log; exit 1; }
  tail -1 build-fuzz/$target.log
done
