#!/usr/bin/env bash
# scripts/fuzz.sh on stand-in harnesses (no clang needed): one that dies before its first input
# with an empty log, one that fails with an empty log and one that stops on a finding do not
# stop the others, and the closing list gives every harness's execs and end.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/fuzz.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_script_test_XXXXXX")
trap 'rm -rf "$work"' EXIT
build=$work/build-fuzz
mkdir -p "$build/fuzz" "$work/ran" "$work/tmp"
mapfile -t harnesses < <("$script" --list)
((${#harnesses[@]} >= 4)) || { echo "too few harnesses: ${harnesses[*]}"; exit 1; }

stub() {  # harness body
  printf '#!/usr/bin/env bash\ntouch "%s/ran/%s"\nfor a; do [[ $a == -artifact_prefix=* ]] && prefix=${a#*=}; done\n%s\n' \
    "$work" "$1" "$2" >"$build/fuzz/$1"
  chmod +x "$build/fuzz/$1"
}
stub "${harnesses[0]}" 'kill -SEGV $$'
stub "${harnesses[1]}" 'exit 1'
stub "${harnesses[2]}" 'echo "#2	INITED cov: 10"; echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
touch "${prefix}crash-1"; echo "Test unit written to ${prefix}crash-1"; echo "stat::number_of_executed_units: 77"; exit 1'
for h in "${harnesses[@]:3}"; do
  stub "$h" 'echo "#1	INITED cov: 10"; echo "#512	DONE   cov: 12"; echo "stat::number_of_executed_units: 512"'
done

set +e
out=$(TROV_FUZZ_NO_BUILD=1 TROV_FUZZ_BUILD_DIR="$build" TMPDIR="$work/tmp" "$script" all 1 2>&1)
rc=$?
set -e
fail() { echo "FAILED: $1"; echo "$out"; exit 1; }
[[ $rc -eq 1 ]] || fail "exit status $rc, not 1"
summary=$(sed -n '/^== every harness/,$p' <<<"$out")
expect() {  # harness execs end
  grep -qE "^   $1 +$2  $3" <<<"$summary" || fail "no closing line '$1 $2 $3'"
}
expect "${harnesses[0]}" 0 'failed before its first input \(signal 11\), empty log'
expect "${harnesses[1]}" 0 'failed before its first input \(exit 1\), empty log'
expect "${harnesses[2]}" 77 "stopped on a crash or finding \(exit 1\), 1 new in $build/fuzz-findings/${harnesses[2]}"
for h in "${harnesses[@]}"; do
  [[ -e $work/ran/$h ]] || fail "$h did not run"
done
for h in "${harnesses[@]:3}"; do expect "$h" 512 'ran its time, no crash'; done
[[ $(grep -c '^   end: ' <<<"$out") -eq ${#harnesses[@]} ]] || fail "not one end line per harness"
[[ -z $(ls "$work/tmp") ]] || fail "corpus folders left in $work/tmp"
echo "ok: ${#harnesses[@]} harnesses reported"
