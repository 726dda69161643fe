#!/bin/sh
# Runs the built fuzz targets for a number of seconds each and prints one line per target.
#   sh fuzz/run.sh BUILD SECONDS TARGETS JOBS
# BUILD is the fuzz build directory, TARGETS "all" or names separated by commas, JOBS how
# many targets run at a time. Each target starts from a fresh working corpus in
# BUILD/corpus-run/<target>/ and reads the seeds of fuzz/corpus/<target>/ without writing
# there; a finding goes to BUILD/findings/<target>/, the fuzzer's output to
# BUILD/logs/<target>.log. Exit status 1 when any target has a finding.
set -eu
cd "$(dirname "$0")/.."
# Absolute paths: each target works in a scratch directory of its own.
root=$(pwd)
build=$(cd "$1" && pwd)
seconds=$2
targets=$3
jobs=$4
known="instruction pedigree pedigreeyostra genoplain genocounted genostream genofam data yscodes"

if [ "$targets" = all ]; then
  targets=$known
else
  targets=$(echo "$targets" | tr ',' ' ')
fi
for t in $targets; do
  case " $known " in
    *" $t "*) ;;
    *) echo "fuzz: unknown target '$t' (known: $known)" >&2; exit 2 ;;
  esac
done

# Starts target $1 in the background.
start() {
  t=$1
  rm -rf "$build/corpus-run/$t" "$build/findings/$t" "$build/logs/$t.seconds"
  mkdir -p "$build/corpus-run/$t" "$build/findings/$t" "$build/logs"
  dict=""
  [ -f "fuzz/$t.dict" ] && dict="-dict=$root/fuzz/$t.dict"
  (
    began=$(date +%s)
    # shellcheck disable=SC2086
    "$build/fuzz/fuzz-$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t/" $dict \
      "$build/corpus-run/$t" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 || true
    echo $(($(date +%s) - began)) >"$build/logs/$t.seconds"
  ) &
}

# The summary line of target $1; sets found when it has a finding.
summary() {
  t=$1
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -n 1)
  took=$(cat "$build/logs/$t.seconds" 2>/dev/null || echo "?")
  nfound=$(find "$build/findings/$t" -type f | wc -l | tr -d ' ')
  if [ "$nfound" -gt 0 ]; then
    found=1
    printf '%-16s %12s executions in %ss, %s finding(s): %s\n' "$t" "${execs:-?}" "$took" "$nfound" \
      "$(find "$build/findings/$t" -type f | head -n 1)"
  else
    printf '%-16s %12s executions in %ss, no findings\n' "$t" "${execs:-?}" "$took"
  fi
}

# The targets' scratch directories, in memory where the system has it; removed at the end,
# also when a finding or an interruption ends a target before its own clean-up.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
TVX_FUZZ_SCRATCH=$(mktemp -d "$base/tvxfuzz-run.XXXXXX")
export TVX_FUZZ_SCRATCH
trap 'rm -rf "$TVX_FUZZ_SCRATCH"' EXIT
trap 'exit 130' INT TERM

found=0
running=0
batch=""
for t in $targets; do
  start "$t"
  running=$((running + 1))
  batch="$batch $t"
  if [ "$running" -ge "$jobs" ]; then
    wait
    for b in $batch; do summary "$b"; done
    running=0
    batch=""
  fi
done
wait
for b in $batch; do summary "$b"; done
exit "$found"
