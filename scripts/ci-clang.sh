#!/usr/bin/env bash
# The second CI build: everything under clang with warnings as errors, in
# build-clang/: the program, the tests, the benchmark program and the fuzz
# target (libFuzzer, the whole library instrumented as scripts/fuzz.sh does).
# The tests run under gcc in scripts/test.sh; here the fuzz target reads the
# state files that real ends of run write, and a short run of new inputs,
# so that it is known to still work.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" git clang clang-tidy clang-format libclang-rt-dev
build="$here/build-clang"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORVEX_FUZZ=ON -DORVEX_WERROR=ON
cmake --build "$build"
cmake --build "$build" --target orvex_bench orvex_fuzz_statefile
# The sources stay as .clang-format lays them out.
(cd "$here" && git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' | xargs -0 clang-format --dry-run -Werror)
# Every finding of .clang-tidy is an error, in our code (not Qt's, not
# what moc and uic generate).
run-clang-tidy -quiet -p "$build" "$here/(src|tests|fuzz|bench)/" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "error:|warning:" "$build/clang-tidy.log" | grep -v "warnings generated" | sort -u
  echo "clang-tidy found the above" >&2
  exit 1
}

fuzzer="$build/fuzz/orvex_fuzz_statefile"
# Leak detection on: an input that leaks memory is a finding like a crash.
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" \
  LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp"
rm -rf "$build/seeds" "$build/seed-files"
ORVEX_FUZZ_SEEDS="$build/seeds" "$fuzzer"
mkdir -p "$build/seed-files"
for f in $(find "$build/seeds" -type f -not -name '*.log'); do
  cp "$f" "$build/seed-files/$(echo "${f#"$build"/seeds/}" | tr '/' '_')"
done
"$fuzzer" -runs=2000 -seed=1 -malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
  -dict="$here/fuzz/statefile.dict" "$build/seed-files"
