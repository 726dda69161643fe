#!/bin/sh
# Makes the bundled examples again and the files their end-to-end test compares against.
#
# Usage: sh tools/regen-examples.sh [build-dir]     (default build; `make regen-examples`)
#
# For every case below it writes the inputs with tvxgen into examples/<case>/, runs the
# program on a copy of them in a scratch folder and stores its standard output and every
# file it wrote in tests/fixtures/examples/<case>/. The program runs on one thread (its
# outputs are the same at every thread count), so that its standard output never holds the
# line its default threads write when other work or a limit leaves them fewer cores. The test never does this itself: run
# it only on purpose, then read `git diff` and run `make test` before committing the new
# files (tests/examples/examplereports_test.cpp checks their tables against a reference
# computation from the inputs).
set -eu
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) ;; *) build="$top/$build" ;; esac
generator="$build/tools/tvxgen"
program="$build/tessivondra"
for tool in "$generator" "$program"; do
  [ -x "$tool" ] || { echo "regen-examples: $tool not built" >&2; exit 2; }
done

# One case: its name, then the tvxgen options beyond the output folder.
regen() {
  name=$1
  shift
  inputs="$top/examples/$name"
  expected="$top/tests/fixtures/examples/$name"
  rm -rf "$inputs" "$expected"
  mkdir -p "$inputs" "$expected"
  "$generator" "$@" --prefix example --out "$inputs"
  scratch=$(mktemp -d)
  cp -R "$inputs/." "$scratch/"
  status=0
  (cd "$scratch" && OMP_NUM_THREADS=1 "$program" example.inp >"$expected/stdout.txt" 2>"$scratch/stderr.txt") || status=$?
  if [ "$status" != 0 ] || [ -s "$scratch/stderr.txt" ]; then
    echo "regen-examples: the program failed on $name (status $status)" >&2
    cat "$scratch/stderr.txt" >&2
    rm -rf "$scratch"
    exit 2
  fi
  rm "$scratch/stderr.txt"
  for f in "$scratch"/*; do
    [ -e "$inputs/$(basename "$f")" ] || cp "$f" "$expected/"
  done
  rm -rf "$scratch"
  echo "regen-examples: $name: inputs in examples/$name, expected outputs in tests/fixtures/examples/$name"
}

regen default --seed 1 --individuals 3000 --basepops 12 --genotyped 300 --traits 2 --effects 2
regen yostra --seed 1 --individuals 3000 --basepops 12 --genotyped 300 --traits 2 --effects 2 --mode yostra
