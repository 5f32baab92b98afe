#!/usr/bin/env bash
# Fuzzes the state-file reader with libFuzzer (Debian's clang), under
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-fuzz/. Seeds are
# the state files that real ends of run write. A crash, a hang (10 s), a
# sanitizer report, a leak or an allocation of more than 64 MiB stops the run and
# leaves the input in build-fuzz/artifacts/.
#
#   scripts/fuzz.sh            1,000,000 inputs
#   scripts/fuzz.sh 5000000    as many inputs as given
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-1000000}"
"$here/scripts/install-deps.sh" clang libclang-rt-dev

build="$here/build-fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORVEX_FUZZ=ON -DORVEX_TESTS=OFF
cmake --build "$build" --target orvex_fuzz_statefile
fuzzer="$build/fuzz/orvex_fuzz_statefile"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp"

rm -rf "$build/seeds"
ORVEX_FUZZ_SEEDS="$build/seeds" "$fuzzer"
mkdir -p "$build/seed-files" "$build/corpus" "$build/artifacts"
rm -f "$build/seed-files"/*
for f in $(find "$build/seeds" -type f -not -name '*.log'); do
  cp "$f" "$build/seed-files/$(echo "${f#$build/seeds/}" | tr '/' '_')"
done
echo "Seeds: $(ls "$build/seed-files" | wc -l) state files written by the program."

"$fuzzer" -runs="$runs" -malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
  -print_final_stats=1 -dict="$here/fuzz/statefile.dict" -artifact_prefix="$build/artifacts/" "$build/corpus" "$build/seed-files"
