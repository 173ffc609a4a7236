#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_*.cpp) with clang, libFuzzer, ASan and UBSan, runs each
# from its seed corpus (fuzz/corpus/<name>/) for FUZZ_SECONDS seconds (default: the number in
# fuzz/<target>.seconds, else 30), and fails when a target crashes. Builds into build-fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-fuzz"
sanitizers=address,undefined

# clang with the libFuzzer runtime (Debian: clang and libclang-rt-<version>-dev).
can_fuzz() {
  command -v clang++ >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null
}
if ! can_fuzz; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "clang with libFuzzer is missing: install the Debian packages clang and libclang-rt-dev as root." >&2
    exit 1
  fi
  echo "Installing clang and the libFuzzer runtime"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
  can_fuzz || { echo "clang cannot build a libFuzzer target" >&2; exit 1; }
fi

"$root/scripts/deps.sh"
# The engine and the targets, instrumented for the fuzzer and the sanitizers.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$dir" --target "${targets[@]}" --parallel "$(nproc)"

# The targets run side by side, half as many at once as there are cores (each is one process of
# up to 4 GB); their reports follow in order.
fuzz_one() {
  local name=$1
  local target="$dir/fuzz/$name"
  local seeds="$root/fuzz/corpus/${name#fuzz_}"
  local work="$dir/corpus-${name#fuzz_}"
  local artifacts="$dir/artifacts-${name#fuzz_}/"
  mkdir -p "$work" "$artifacts"
  local seconds=30
  [ -f "$root/fuzz/$name.seconds" ] && seconds=$(cat "$root/fuzz/$name.seconds")
  seconds=${FUZZ_SECONDS:-$seconds}
  # A target's dictionary (fuzz/<target>.dict), when it has one: the keywords of its format.
  local dictionary=()
  [ -f "$root/fuzz/$name.dict" ] && dictionary=(-dict="$root/fuzz/$name.dict")
  echo "Fuzzing $name for ${seconds}s" >"$dir/$name.report"
  # Standard output is closed: the reader reports every problem it reads there.
  if ! "$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -close_fd_mask=1 \
      -artifact_prefix="$artifacts" "$work" "$seeds" 2>"$dir/$name.log"; then
    {
      tail -n 60 "$dir/$name.log"
      # The inputs go into the log too: a CI run does not keep the build folder.
      for input in "$artifacts"*; do
        [ -f "$input" ] || continue
        echo "$(basename "$input") (base64):"
        base64 "$input" | head -c 65536
      done
      echo "$name: FAILED (inputs in $artifacts)"
    } >>"$dir/$name.report"
    return 1
  fi
  { tail -n 1 "$dir/$name.log"; echo "$name: passed"; } >>"$dir/$name.report"
}

at_once=$(( $(nproc) / 2 ))
[ "$at_once" -ge 1 ] || at_once=1
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  rm -f "$dir/$name.report"
  fuzz_one "$name" &
done
wait || true
status=0
for name in "${targets[@]}"; do
  if [ "$(tail -n 1 "$dir/$name.report" 2>/dev/null)" = "$name: passed" ]; then
    cat "$dir/$name.report"
  else
    cat "$dir/$name.report" >&2 2>/dev/null || echo "$name: FAILED (no report)" >&2
    status=1
  fi
done
exit $status
