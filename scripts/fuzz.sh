#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (-fsanitize=fuzzer,address,undefined) into
# build-fuzz/ and runs them. Not part of the default build, the tests or CI.
#
#   scripts/fuzz.sh [HARNESS|all] [SECONDS]     build, then run each harness SECONDS (default 60)
#   scripts/fuzz.sh --list                      the harnesses
#   scripts/fuzz.sh --build-only                build them and stop
#
# Each run starts from a fresh corpus in a temporary folder, seeded from fuzz/<harness>.seeds:
# one entry a line, "#" for comments; an entry is a path or glob relative to the checkout
# (../shared/data/real/*.raw), "build:GLOB" relative to the default build folder (fixtures the
# tests left there), "text:TEXT" with printf escapes (\n, \t, \x41) written as one seed, or
# "pair:A B" (two such paths) for one seed of file A, a line "=====" and file B.
# Findings go to build-fuzz/fuzz-findings/<harness>/, the log to build-fuzz/fuzz-logs/.
# A harness that fails (even before its first input, with an empty log) does not stop the
# others; the closing list gives each one's execs and end, and the exit status is 1 when any failed.
# Environment: TROV_FUZZ_BUILD_DIR (build-fuzz), TROV_FUZZ_JOBS (3), TROV_FUZZ_NO_BUILD=1 (run
# what is built, e.g. for a second run beside a first), TROV_FUZZ_KEEP_CORPUS=DIR (keep the
# corpus there), TROV_FUZZ_ARGS (more libFuzzer options).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${TROV_FUZZ_BUILD_DIR:-build-fuzz}
[[ $build == /* ]] || build=$root/$build
jobs=${TROV_FUZZ_JOBS:-3}

harnesses() { grep -oE '^trov_add_fuzzer\([A-Za-z0-9_]+' fuzz/CMakeLists.txt | sed 's/.*(//'; }

case "${1:-all}" in
  --list) harnesses; exit 0 ;;
  -h|--help) sed -n '2,/^set /{/^#/p}' "$0"; exit 0 ;;
esac

build_fuzzers() {
  command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  fi
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DTROV_FUZZ=ON -DTROV_LIBS_ONLY=ON \
    -DTROV_BENCH=OFF -DTROV_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --parallel "$jobs" --target "$@"
}

seed_corpus() {  # harness corpus-folder
  local list="fuzz/$1.seeds" n=0 entry file
  [[ -f $list ]] || return 0
  while IFS= read -r entry || [[ -n $entry ]]; do
    [[ -z ${entry// } || $entry == \#* ]] && continue
    if [[ $entry == text:* ]]; then
      printf '%b' "${entry#text:}" >"$2/text_$((n++))"
      continue
    fi
    if [[ $entry == pair:* ]]; then
      read -r a b <<<"${entry#pair:}"
      a=$(resolve "$a"); b=$(resolve "$b")
      [[ -f $a && -f $b ]] && { cat "$a"; echo "====="; cat "$b"; } >"$2/pair_$((n++))"
      continue
    fi
    shopt -s nullglob
    for file in $(resolve "$entry"); do
      [[ -f $file ]] && cp "$file" "$2/seed_$((n++))_${file##*/}"
    done
    shopt -u nullglob
  done <"$list"
}

count() {  # files in a folder
  local files
  files=("$1"/*)
  [[ -e ${files[0]} ]] && echo "${#files[@]}" || echo 0
}

resolve() {  # an entry's path (glob left unexpanded)
  if [[ $1 == build:* ]]; then echo "$root/build/${1#build:}"; else echo "$root/$1"; fi
}

harness=${1:-all}
seconds=${2:-60}
[[ $harness == --build-only ]] && { build_fuzzers fuzzers; exit 0; }
if [[ $harness == all ]]; then mapfile -t run < <(harnesses); else run=("$harness"); fi
known=" $(harnesses | tr '\n' ' ') "
for h in "${run[@]}"; do
  [[ $known == *" $h "* ]] || { echo "fuzz.sh: no harness $h (see --list)" >&2; exit 2; }
done
[[ ${TROV_FUZZ_NO_BUILD:-0} == 1 ]] || build_fuzzers "${run[@]}"

mkdir -p "$build/fuzz-logs"
status=0
summary=()
for h in "${run[@]}"; do
  corpus=${TROV_FUZZ_KEEP_CORPUS:+$TROV_FUZZ_KEEP_CORPUS/$h}
  if [[ -z $corpus ]]; then corpus=$(mktemp -d "${TMPDIR:-/tmp}/trov_corpus_${h}_XXXXXX"); else mkdir -p "$corpus"; fi
  seed_corpus "$h" "$corpus"
  findings=$build/fuzz-findings/$h
  mkdir -p "$findings"
  log=$build/fuzz-logs/$h.log
  dict=()
  [[ -f fuzz/$h.dict ]] && dict=(-dict="fuzz/$h.dict")
  echo "== $h: $seconds s from $(count "$corpus") seeds, log $log"
  before=$(count "$findings")
  set +e
  # shellcheck disable=SC2086
  nice -n 10 "$build/fuzz/$h" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=3072 \
    -max_len=65536 -artifact_prefix="$findings/" "${dict[@]}" ${TROV_FUZZ_ARGS:-} "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  # A harness that fails, even before its first input with an empty log, ends only its own run.
  last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -1 || true)
  execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  [[ -n $execs ]] || execs=$(grep -oE '^#[0-9]+' <<<"$last" | tr -d '#' || true)
  [[ -n $execs ]] || execs=0
  new=$(( $(count "$findings") - before ))
  how="exit $rc"
  ((rc <= 128)) || how="signal $((rc - 128))"
  if [[ $rc -eq 0 ]]; then
    end="ran its time, no crash"
  elif [[ -z $last ]]; then
    end="failed before its first input ($how)"
  else
    end="stopped on a crash or finding ($how), $new new in $findings"
  fi
  [[ -s $log ]] || end="$end, empty log"
  echo "   last:     $last"
  echo "   execs:    $execs   corpus files: $(count "$corpus")   findings: $(count "$findings")   exit: $rc"
  echo "   end:      $end"
  if [[ $rc -ne 0 ]]; then
    status=1
    { grep -E 'ERROR|round trip failed|SUMMARY|runtime error|Test unit written' "$log" || true; } | head -8 | sed 's/^/   /'
  fi
  summary+=("$(printf '%-24s %12s  %s' "$h" "$execs" "$end")")
  [[ -n ${TROV_FUZZ_KEEP_CORPUS:-} ]] || rm -rf "$corpus"
done
echo "== every harness: execs, end"
printf '   %s\n' "${summary[@]}"
exit $status
