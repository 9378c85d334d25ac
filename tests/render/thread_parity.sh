#!/usr/bin/env bash
# The slices and their pixels on one thread and on several are the same:
# slice_dump's hashes with TAVRIN_THREADS=1, 2 and 3 (more threads than
# cores), and with 2 and TAVRIN_SIMD=sse2, must agree line for line, the
# thread count aside. A setting out of range says so on standard error.
#   thread_parity.sh SLICE_DUMP
set -u
dump=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in 1 2 3; do
  TAVRIN_HEADLESS=1 TAVRIN_THREADS=$n "$dump" >"$out/$n" || { echo "slice_dump failed with $n threads"; exit 1; }
done
# And four lanes at a time where the processor has eight (TAVRIN_SIMD).
TAVRIN_HEADLESS=1 TAVRIN_THREADS=2 TAVRIN_SIMD=sse2 "$dump" >"$out/sse2" || { echo "slice_dump failed with sse2"; exit 1; }
grep -qx 'threads 1' "$out/1" || { echo "TAVRIN_THREADS=1 did not give one thread"; exit 1; }
grep -qx 'threads 2' "$out/2" || { echo "TAVRIN_THREADS=2 did not give more threads"; exit 1; }
# A setting that is not taken says so once, and the program goes on with
# one thread a core.
for bad in abc 0 65 -1; do
  TAVRIN_HEADLESS=1 TAVRIN_THREADS=$bad "$dump" >"$out/bad" 2>"$out/bad.err" || { echo "slice_dump failed with TAVRIN_THREADS=$bad"; exit 1; }
  said=$(cat "$out/bad.err")
  [[ "$said" =~ ^TAVRIN_THREADS=\"$bad\"\ is\ not\ a\ number\ of\ threads\ from\ 1\ to\ 64:\ using\ [0-9]+,\ one\ a\ core$ ]] ||
    { echo "TAVRIN_THREADS=$bad said: $said"; exit 1; }
done
bad=0
for n in 2 3 sse2; do
  if ! diff <(sed 1d "$out/1") <(sed 1d "$out/$n"); then
    echo "one thread and the run with $n differ"
    bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "the same lists and pixels on 1, 2 and 3 threads and with four lanes ($(($(wc -l <"$out/1") - 1)) cases)"
exit "$bad"
