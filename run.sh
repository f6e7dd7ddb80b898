#!/bin/sh
# Builds the testbench and runs it in ./out/ on a sample file (default: the committed sweep,
# src/samples/sweep.dat). The stop time is the moment of "Test finished", 260 + 10 L ns for
# L input records, so the run ends by itself with exit status 0 and leaves out/wav_out.dat.
#
#   ./run.sh [input.dat]          (FIR_BUILD_DIR overrides the build folder, default build/)
set -eu
root=$(cd "$(dirname "$0")" && pwd)
input=${1:-"$root/src/samples/sweep.dat"}
build=${FIR_BUILD_DIR:-"$root/build"}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tb_fir_parallel

mkdir -p "$root/out"
cp "$input" "$root/out/wav_in.dat"
records=$(( $(wc -c < "$root/out/wav_in.dat") / 4 ))
stop_ns=$(( 260 + 10 * records ))
cd "$root/out"
"$build/src/tb_fir_parallel" --stop-time="${stop_ns}ns"
echo "run.sh: $records records in out/wav_in.dat, out/wav_out.dat written"
