#!/usr/bin/env bash
# Builds the microphone chain as a WebAssembly module with no imports: build.sh [output.wasm]
# (default page/public/wasm/audio-native.wasm, which the page build copies into the asset table).
# The engines compile from the source packages in .engines/src (scripts/setup fetches them); their
# objects are kept in build-wasm/ and rebuilt when their list, flags or packages change. Their
# licence texts go beside the module, in licences/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/page/public/wasm/audio-native.wasm}
exports=(init apply_setting stat poll_event input_ptr output_ptr render_ptr process_block
  process_block_with_render report_block_time_us)
engines=$root/.engines/src
glue=$root/apps/mic-chain/engines
for pkg in obs-studio libtgowt abseil; do
  [ -f "$engines/$pkg/.entry" ] || { echo "build.sh: $engines/$pkg is missing: run scripts/setup" >&2; exit 1; }
done

flags=(--target=wasm32-wasi -O3 -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
mapfile -t defines < <(grep '^-D' "$glue/flags.txt")
includes=(-isystem "$glue/webrtc/include" -isystem "$engines/libtgowt/src" -isystem "$engines/abseil"
  -isystem "$engines/obs-studio/plugins/obs-filters/rnnoise/include" -isystem "$engines/libtgowt/src/third_party/pffft/src")

cache=$root/build-wasm/engines
stamp=$(cat "$glue/sources.txt" "$glue/flags.txt" "$engines"/*/.entry "$glue"/webrtc/include/*/*.h \
  "$glue"/webrtc/include/*/*/*.h "$0" | sha256sum | cut -c1-16)
if [ "$(cat "$cache/.stamp" 2>/dev/null)" != "$stamp" ]; then rm -rf "$cache"; fi
mkdir -p "$cache"

# One compile per line: source and object. Engine objects are reused; our own code always compiles.
jobs_file=$(mktemp)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$jobs_file"' EXIT
objects=()
while read -r src; do
  obj="$cache/$(echo "$src" | tr '/' '_').o"
  objects+=("$obj")
  [ -f "$obj" ] || echo "engine $engines/$src $obj" >>"$jobs_file"
done < <(grep -v -e '^#' -e '^$' "$glue/sources.txt")
for src in "$glue"/webrtc/*.cc; do
  obj="$tmp/glue_$(basename "$src" .cc).o"
  objects+=("$obj")
  echo "engine $src $obj" >>"$jobs_file"
done
for src in "$root"/apps/mic-chain/src/*.cpp "$here"/src/exports.cpp "$here"/src/no_wasi.c; do
  obj="$tmp/$(basename "$src").o"
  objects+=("$obj")
  echo "own $src $obj" >>"$jobs_file"
done

compile() {
  local kind=$1 src=$2 obj=$3 warn=(-w) cxx=(clang++-14 -std=c++20)
  [ "$kind" = own ] && warn=(-Wall -Wextra -Werror) && cxx+=(-I"$root/apps/mic-chain/src")
  case "$src" in
    *.c) clang-14 "${flags[@]}" "${defines[@]}" "${includes[@]}" "${warn[@]}" -c "$src" -o "$obj.part" ;;
    *) "${cxx[@]}" "${flags[@]}" "${defines[@]}" "${includes[@]}" "${warn[@]}" -c "$src" -o "$obj.part" ;;
  esac && mv "$obj.part" "$obj"
}
export -f compile
export root
# Arrays do not cross into xargs' shells (the paths hold no spaces): pass them as words.
export flags_str="${flags[*]}" defines_str="${defines[*]}" includes_str="${includes[*]}"
failed=0
xargs -P "$(nproc)" -L 1 bash -c '
  read -r -a flags <<<"$flags_str"; read -r -a defines <<<"$defines_str"; read -r -a includes <<<"$includes_str"
  compile "$@"' _ <"$jobs_file" || failed=1
[ "$failed" -eq 0 ] || { echo "build.sh: compiling the chain failed" >&2; exit 1; }
echo "$stamp" >"$cache/.stamp"

link=(-nostartfiles -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all -Wl,-z,stack-size=262144)
for e in "${exports[@]}"; do link+=("-Wl,--export=$e"); done
mkdir -p "$(dirname "$out")"
clang++-14 "${flags[@]}" "${link[@]}" "${objects[@]}" -o "$tmp/module.wasm"
node "$here/check_module.mjs" "$tmp/module.wasm" "${exports[@]}"
mv "$tmp/module.wasm" "$out"

licences=$(dirname "$out")/licences
mkdir -p "$licences"
cp "$engines/obs-studio/plugins/obs-filters/rnnoise/COPYING" "$licences/rnnoise.txt"
cat "$engines/libtgowt/LICENSE" "$engines/libtgowt/src/PATENTS" >"$licences/webrtc.txt"
cp "$engines/libtgowt/src/third_party/pffft/LICENSE" "$licences/pffft.txt"
cp "$engines/abseil/LICENSE" "$licences/abseil.txt"
