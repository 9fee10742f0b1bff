#!/usr/bin/env bash
# The listing against the bare sorted writer, whole processes side by side.
#
#   bench/listing.sh [BUILD_DIR] [RUNS]
#
# For S -> aS|bS|a|b at length = depth 16, 20, 22, 24 and 26 (26 only when
# the machine has 8 GiB available), the two programs take turns RUNS times
# (default 3), each writing to /dev/null; the best time of each is shown
# with their ratio, and chaingen-cli --count against the writer. Then the
# same chains from S -> Sa|Sb|a|b at 20 and 24, which the engine walks
# through its mirror, and --ambiguous against the plain listing of the same grammar and limits
# (depths that reach every chain up to the length).
# Peaks come from /usr/bin/time (maximum resident size).
set -euo pipefail

build=${1:-build/release}
runs=${2:-3}
cli="$build/cli/chaingen-cli"
writer="$build/bench/chaingen-sorted-writer"
for program in "$cli" "$writer"; do
  [[ -x $program ]] || { echo "no $program: build the release preset first" >&2; exit 1; }
done

# Runs "$@" with its output thrown away; prints "seconds peak_kib" (the
# wall time to the millisecond; the command's own exit status is ignored).
measure() {
  local report start end
  report=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$report" "$@" >/dev/null || true
  end=$(date +%s%N)
  echo "$(awk -v ns=$((end - start)) 'BEGIN{ printf "%.3f", ns / 1e9 }') $(tail -n 1 "$report")"
  rm -f "$report"
}

# The best of $runs: "seconds peak_kib" of the fastest run.
best=()
# side_by_side NAME_A COMMAND_A... -- COMMAND_B...: the two in turn, A B A B.
side_by_side() {
  local a=() b=() seen=0 word
  for word in "$@"; do
    if [[ $word == -- && $seen == 0 ]]; then seen=1; continue; fi
    if ((seen)); then b+=("$word"); else a+=("$word"); fi
  done
  local bestA="" bestB="" run
  for ((run = 0; run < runs; ++run)); do
    local ma mb
    ma=$(measure "${a[@]}")
    mb=$(measure "${b[@]}")
    if [[ -z $bestA ]] || awk -v x="${ma% *}" -v y="${bestA% *}" 'BEGIN{exit !(x<y)}'; then
      bestA=$ma
    fi
    if [[ -z $bestB ]] || awk -v x="${mb% *}" -v y="${bestB% *}" 'BEGIN{exit !(x<y)}'; then
      bestB=$mb
    fi
  done
  best=("$bestA" "$bestB")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mib() { awk -v k="$1" 'BEGIN{ printf "%.1f", k / 1024 }'; }

available_kib=$(awk '/MemAvailable/ {print $2}' /proc/meminfo)
rules=(--nonterminals S --terminals ab --rule S=aS --rule S=bS --rule S=a --rule S=b)

echo "S->aS|bS|a|b, length = depth, best of $runs runs, output to /dev/null"
echo
echo "| length | chains | output | writer | chaingen-cli | ratio | --count | ratio | peak | peak / output |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for length in ${LISTING_LENGTHS:-16 20 22 24 26}; do
  if ((length == 26 && available_kib < 8 * 1024 * 1024)); then
    echo "| 26 | - | 3.3 GiB | - | - | - | - | - | - | not run: less than 8 GiB available |"
    continue
  fi
  chains=$(( (1 << (length + 1)) - 2 ))
  output_bytes=$(( length * (1 << (length + 1)) ))  # 2^k lines of k + 1 bytes, k = 1..length
  side_by_side "$cli" "${rules[@]}" --length "$length" --depth "$length" -- "$writer" "$length"
  listing=${best[0]} written=${best[1]}
  side_by_side "$cli" "${rules[@]}" --length "$length" --depth "$length" --count -- \
    "$writer" "$length"
  counting=${best[0]} written2=${best[1]}
  writer_s=$(awk -v x="${written% *}" -v y="${written2% *}" 'BEGIN{print (x < y ? x : y)}')
  output_mib=$(awk -v b="$output_bytes" 'BEGIN{ printf "%.0f", b / 1048576 }')
  echo "| $length | $chains | $output_mib MiB | $writer_s s | ${listing% *} s |" \
    "$(ratio "${listing% *}" "$writer_s")× | ${counting% *} s |" \
    "$(ratio "${counting% *}" "$writer_s")× | $(mib "${listing#* }") MiB |" \
    "$(ratio "${listing#* }" "$((output_bytes / 1024))")× |"
done

# The same language from S -> Sa|Sb|a|b, left-linear: its chains come out in
# order from the walk of its mirror.
echo
echo "The same chains from S->Sa|Sb|a|b (walked through its mirror), against the writer"
echo
echo "| length | writer | chaingen-cli | ratio | peak | peak / output |"
echo "|---|---|---|---|---|---|"
left_rules=(--nonterminals S --terminals ab --rule S=Sa --rule S=Sb --rule S=a --rule S=b)
for length in 20 24; do
  output_bytes=$(( length * (1 << (length + 1)) ))
  side_by_side "$cli" "${left_rules[@]}" --length "$length" --depth "$length" -- \
    "$writer" "$length"
  echo "| $length | ${best[1]% *} s | ${best[0]% *} s | $(ratio "${best[0]% *}" "${best[1]% *}")× |" \
    "$(mib "${best[0]#* }") MiB | $(ratio "${best[0]#* }" "$((output_bytes / 1024))")× |"
done

echo
echo "--ambiguous against the plain listing of the same grammar and limits"
echo
echo "| grammar | length | depth | listing | --ambiguous | ratio |"
echo "|---|---|---|---|---|---|"
ambiguous_case() {
  local name=$1 length=$2 depth=$3
  shift 3
  side_by_side "$cli" "$@" --length "$length" --depth "$depth" --ambiguous -- \
    "$cli" "$@" --length "$length" --depth "$depth"
  echo "| $name | $length | $depth | ${best[1]% *} s | ${best[0]% *} s |" \
    "$(ratio "${best[0]% *}" "${best[1]% *}")× |"
}
ambiguous_case 'S→SS\|a\|b' 16 31 --nonterminals S --terminals ab --rule S=SS --rule S=a --rule S=b
ambiguous_case 'E→E+E\|E*E\|(E)\|a' 20 30 --nonterminals E --terminals '+*()a' --start E \
  --rule 'E=E+E' --rule 'E=E*E' --rule 'E=(E)' --rule 'E=a'
