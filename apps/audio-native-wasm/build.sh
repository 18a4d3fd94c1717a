#!/usr/bin/env bash
# Builds the microphone chain as a WebAssembly module with no imports: build.sh [output.wasm]
# (default page/public/wasm/audio-native.wasm, which the page build copies into the asset table).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/page/public/wasm/audio-native.wasm}
exports=(init apply_setting stat poll_event input_ptr output_ptr render_ptr process_block
  process_block_with_render report_block_time_us)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
flags=(--target=wasm32-wasi -O2 -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
objects=() jobs=()
for src in "$root"/apps/mic-chain/src/*.cpp "$here"/src/exports.cpp; do
  obj="$tmp/$(basename "$src" .cpp).o"
  clang++-14 "${flags[@]}" -std=c++20 -Wall -Wextra -Werror -I"$root/apps/mic-chain/src" -c "$src" -o "$obj" &
  objects+=("$obj") jobs+=($!)
done
clang-14 "${flags[@]}" -Wall -Wextra -Werror -c "$here/src/no_wasi.c" -o "$tmp/no_wasi.o" &
objects+=("$tmp/no_wasi.o") jobs+=($!)
failed=0
for job in "${jobs[@]}"; do wait "$job" || failed=1; done
[ "$failed" -eq 0 ] || exit 1

link=(-nostartfiles -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all -Wl,-z,stack-size=262144)
for e in "${exports[@]}"; do link+=("-Wl,--export=$e"); done
mkdir -p "$(dirname "$out")"
clang++-14 "${flags[@]}" "${link[@]}" "${objects[@]}" -o "$tmp/module.wasm"
node "$here/check_module.mjs" "$tmp/module.wasm" "${exports[@]}"
mv "$tmp/module.wasm" "$out"
