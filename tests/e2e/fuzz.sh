#!/usr/bin/env bash
# Builds every fuzz target of tests/fuzz with libFuzzer (clang, ASan+UBSan) and runs each briefly
# from its corpus, all at once; FUZZ_SECONDS=600 tests/e2e/fuzz.sh build runs them longer.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")
seconds=${FUZZ_SECONDS:-20}
cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$cxx" ] || { echo "fuzz: clang++ is missing (scripts/setup installs clang-14)" >&2; exit 1; }

fuzz_build=$build-fuzz
targets=()
for source in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
CC=$cc CXX=$cxx cmake -S . -B "$fuzz_build" -DLUMETTA_FUZZ=ON -DLUMETTA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMETTA_PAGE_DIST="$PWD/page/dist" >/dev/null
cmake --build "$fuzz_build" -j "$(nproc)" --target "${targets[@]}" -- --no-print-directory --quiet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for target in "${targets[@]}"; do
  corpus=${target%_fuzz}
  mkdir -p "$work/$corpus/corpus" "$work/$corpus/artifacts"
  cp tests/fuzz/corpus/"$corpus"/* "$work/$corpus/corpus/"
  (cd "$work/$corpus" && "$fuzz_build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=0 -artifact_prefix="$work/$corpus/artifacts/" corpus >log 2>&1) &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then failed+=("${targets[$i]}"); fi
done
for target in "${targets[@]}"; do
  corpus=${target%_fuzz}
  if [[ " ${failed[*]} " == *" $target "* ]]; then
    tail -40 "$work/$corpus/log" >&2
    mkdir -p "$fuzz_build/crashes/$corpus" && cp "$work/$corpus"/artifacts/* "$fuzz_build/crashes/$corpus/" 2>/dev/null || true
    echo "fuzz: $target failed; inputs kept in $fuzz_build/crashes/$corpus" >&2
  else
    echo "$target: $(grep -E '^#[0-9]+.*DONE' "$work/$corpus/log" | tail -1 | awk '{print $1}' | tr -d '#') runs"
  fi
done
[ ${#failed[@]} -eq 0 ]
