#!/usr/bin/env bash
# The listing against a bare writer of the same lines, for each family of
# grammars, with the build before beside it.
#
#   bench/families.sh [BUILD_DIR [BEFORE_BUILD_DIR [RUNS]]]
#   bench/families.sh --check BUILD_DIR
#
# Each row is a grammar at the depth the least at which every chain of the
# length is listed, and chaingen-family-writer enumerating the same language
# directly (sorted, through a 1 MiB buffer, byte-identical lines). Whole
# processes take turns RUNS times (default 3), each writing to /dev/null: the
# listing, the listing of the build before (when given), the writer, then
# --count and --by-length; the medians are shown. Columns: the listing's
# time over the writer's, the same for the build before, the listing's peak
# over the output's size (peaks from /usr/bin/time), the growth exponent of
# the listing's time against the number of chains between the row's two
# lengths (1.00: time per chain flat), and --count and --by-length over the
# listing. --check only compares the lines of chaingen-cli and of the
# writer at small lengths (a test).
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
build=${1:-build/release}
before=${2:-}
runs=${3:-3}
cli="$build/cli/chaingen-cli"
writer="$build/bench/chaingen-family-writer"
for program in "$cli" "$writer"; do
  [[ -x $program ]] || { echo "no $program: build first" >&2; exit 1; }
done
if [[ -n $before && ! -x $before/cli/chaingen-cli ]]; then
  echo "no $before/cli/chaingen-cli" >&2
  exit 1
fi

# Each row: name; family; options; small length; large length; depth of
# length n (an expression in n).
rows=(
  "S → SS | a | b;binary;--nonterminals S --terminals ab --rule S=SS --rule S=a --rule S=b;20;22;2*n-1"
  "S → Sa | Sb | a | b;binary;--nonterminals S --terminals ab --rule S=Sa --rule S=Sb --rule S=a --rule S=b;22;24;n"
  "S → (S)S | ε;dyck;--nonterminals S --terminals () --rule S=(S)S --rule S=#;28;30;n+1"
  "S → aSb | ab | SS;dyck-ab;--nonterminals S --terminals ab --rule S=aSb --rule S=ab --rule S=SS;28;30;n-1"
  "E → E+T | T, T → T*F | F, F → (E) | a;expressions;--nonterminals ETF --start E --terminals +*()a --rule E=E+T --rule E=T --rule T=T*F --rule T=F --rule F=(E) --rule F=a;19;21;3*(n+1)/2"
  "E → E+E | E*E | (E) | a;expressions;--nonterminals E --start E --terminals +*()a --rule E=E+E --rule E=E*E --rule E=(E) --rule E=a;19;21;n"
)

# Runs "$@" with its output thrown away; prints "seconds peak_kib".
measure() {
  local report start end
  report=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$report" "$@" >/dev/null || true
  end=$(date +%s%N)
  echo "$(awk -v ns=$((end - start)) 'BEGIN{ printf "%.3f", ns / 1e9 }') $(tail -n 1 "$report")"
  rm -f "$report"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
growth() {
  awk -v t1="$1" -v t2="$2" -v c1="$3" -v c2="$4" \
    'BEGIN{ if (t1 > 0 && c2 > c1) printf "%.2f", log(t2 / t1) / log(c2 / c1); else print "-" }'
}

# times NAME COMMAND...: appends the wall time and peak of one run of each
# named command to files in $work, the commands taking turns.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ((check)); then
  failed=0
  for row in "${rows[@]}"; do
    IFS=';' read -r name family options small large depth <<<"$row"
    for n in 2 5 8 11 13; do
      d=$((depth))
      read -ra args <<<"$options"
      if ! cmp -s <("$cli" "${args[@]}" --length "$n" --depth "$d") <("$writer" "$family" "$n"); then
        echo "differs: $name at length $n, depth $d" >&2
        failed=1
      fi
    done
  done
  ((failed == 0)) && echo "every writer writes the lines chaingen-cli lists"
  exit $failed
fi

echo "| grammar | length | chains | listing / writer | before / writer | peak / output | growth | before's growth | --count / listing | --by-length / listing |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS=';' read -r name family options small large depth <<<"$row"
  read -ra args <<<"$options"
  declare -A at=()
  for n in "$small" "$large"; do
    d=$((depth))
    : >"$work/list" >"$work/before" >"$work/writer" >"$work/count" >"$work/bylength"
    for ((run = 0; run < runs; ++run)); do
      measure "$cli" "${args[@]}" --length "$n" --depth "$d" >>"$work/list"
      [[ -n $before ]] && measure "$before/cli/chaingen-cli" "${args[@]}" --length "$n" --depth "$d" >>"$work/before"
      measure "$writer" "$family" "$n" >>"$work/writer"
      if [[ $n == "$large" ]]; then
        measure "$cli" "${args[@]}" --length "$n" --depth "$d" --count >>"$work/count"
        measure "$cli" "${args[@]}" --length "$n" --depth "$d" --by-length >>"$work/bylength"
      fi
    done
    at[$n,list]=$(median <"$work/list")
    at[$n,peak]=$(awk '{ print $2 }' "$work/list" | median)
    at[$n,writer]=$(median <"$work/writer")
    at[$n,before]=$([[ -n $before ]] && median <"$work/before" || echo 0)
    at[$n,chains]=$("$writer" "$family" "$n" | wc -l)
    at[$n,bytes]=$("$writer" "$family" "$n" | wc -c)
  done
  n=$large
  count=$(median <"$work/count")
  bylength=$(median <"$work/bylength")
  echo "| ${name//|/\\|} | $n | ${at[$n,chains]} | $(ratio "${at[$n,list]}" "${at[$n,writer]}")× (${at[$n,list]} s) |" \
    "$([[ -n $before ]] && echo "$(ratio "${at[$n,before]}" "${at[$n,writer]}")× (${at[$n,before]} s)" || echo -) |" \
    "$(ratio "$((at[$n,peak] * 1024))" "${at[$n,bytes]}") |" \
    "$(growth "${at[$small,list]}" "${at[$n,list]}" "${at[$small,chains]}" "${at[$n,chains]}") |" \
    "$([[ -n $before ]] && growth "${at[$small,before]}" "${at[$n,before]}" "${at[$small,chains]}" "${at[$n,chains]}" || echo -) |" \
    "$(ratio "$count" "${at[$n,list]}") | $(ratio "$bylength" "${at[$n,list]}") |"
  unset at
done
