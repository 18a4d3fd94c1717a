#!/usr/bin/env bash
# Builds the libFuzzer target over the identity decoders (base64, PKCS#8, envelopes) and runs it
# briefly; FUZZ_SECONDS=600 tests/e2e/fuzz_identity_decoders.sh build runs it longer.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")
seconds=${FUZZ_SECONDS:-20}
cxx=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$cxx" ] || { echo "fuzz: clang++ is missing (scripts/setup installs clang-14)" >&2; exit 1; }

out=$build/fuzz
mkdir -p "$out"
sources=(tests/fuzz/identity_decoders_fuzz.cpp src/lib/base64.cpp src/lib/pkcs8.cpp src/lib/utf8_check.cpp
         src/lib/encryption.cpp)
binary=$out/identity_decoders_fuzz
# Rebuild only when a source is newer than the binary.
if [ ! -x "$binary" ] || [ -n "$(find "${sources[@]}" src/lib/*.h -newer "$binary" -print -quit)" ]; then
  "$cxx" -std=gnu++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Isrc $(pkg-config --cflags libsodium) "${sources[@]}" $(pkg-config --libs libsodium) -o "$binary"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"
mkdir -p "$work/artifacts"
if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
     -artifact_prefix="$work/artifacts/" "$work" >"$work/log" 2>&1; then
  tail -40 "$work/log" >&2
  mkdir -p "$out/crashes" && cp "$work"/artifacts/* "$out/crashes/" 2>/dev/null || true
  echo "fuzz: the decoders failed; inputs kept in $out/crashes" >&2
  exit 1
fi
grep -E '^#[0-9]+.*DONE' "$work/log" | tail -1 || true
