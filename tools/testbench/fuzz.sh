#!/usr/bin/env bash
# Fuzzes the test bench's frame reader and message handlers with libFuzzer (clang, AddressSanitizer and
# UBSan) for a given number of seconds (300 unless given). Needs clang and libclang-rt-dev.
#   bash tools/testbench/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-300}
out=build/fuzz
mkdir -p "$out/corpus"
defs=(-DRD_TESTBENCH_HOST='"127.0.0.1"' -DRD_TESTBENCH_PORT=2002 -DRD_TESTBENCH_PLAYER='"BenchPlayer"'
  -DRD_TESTBENCH_JOIN_KEY='"530718264.cafbed"')
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  "${defs[@]}" tools/testbench/fuzz/frames.cpp testbench/{MessageIn,MessageOut,Utf8,TcpManager,TcpWriter,TestClient}.cpp \
  engine/net/Tcp.cpp engine/sys/{ThreadGroup,Log,Time,Random}.cpp -o "$out/bench_frames" -pthread
# A few well-formed streams to start from (a first byte for the reads, then frames): a sync reply, a full
# state placing player 7 and an update that kills it.
z8='\x00\x00\x00\x00\x00\x00\x00\x00'
printf "\x01\x15\x00\x00\x00\x01${z8}\x00\x00\x00\x00\x00\x00\xf0\x3f" >"$out/corpus/sync"
printf "\x05\x2b\x00\x00\x00\x02${z8}\x07\x00\x01\x00${z8}\x07\x00\x00\x10\x00\x20\x00\x30\x75\x40\x9c\x00\x00\x00\x00\x00\x00\x00" >"$out/corpus/full"
printf "\x09\x27\x00\x00\x00\x03${z8}\x00\x00\x00\x00\x01\x00${z8}${z8}\x07\x00\x00\x00" >"$out/corpus/update"
"$out/bench_frames" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 "$out/corpus" 2>&1 | tail -n 25
