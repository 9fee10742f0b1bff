#!/usr/bin/env bash
# The finite automata against Debian's finite-state tools, whole pipelines
# from text to text, side by side under farm-bench (A: chaingen-cli, B: the
# anchor; the ratio A/B is taken pair by pair, medians quoted).
#
#   bench/automata.sh [BUILD_DIR] [RUNS]
#
# Rows (automata from bench/automata/make_automata.py, fixed seed):
#   the DFA of random NFAs (lexicons) of 10^3, 10^4, 10^5 states:
#     chaingen-cli --automaton nfa_N.fa --dfa
#     against fstcompile | fstdeterminize | fstprint
#   the DFA of (a|b)*a(a|b)^20, 2^21 states: the same two pipelines
#   minimizing a random DFA of 10^6 states:
#     chaingen-cli --minimize against fstcompile | fstminimize | fstprint
#   equivalence of two 10^5-state DFAs (one renumbered):
#     chaingen-cli --equivalent against fstcompile twice | fstequivalent
#   foma on (a|b)*a(a|b)^20 from its expression (foma determinizes and
#     minimizes as it compiles) against chaingen-cli --regex ... --minimize
# Our --dfa and --minimize print complete automata (26 transitions a state
# for the lexicons) and subset names; the toolkit prints partial ones with
# numbers, so our side writes more.
set -euo pipefail

build=${1:-build/release}
runs=${2:-3}
cli="$(realpath "$build/cli/chaingen-cli")"
[[ -x $cli ]] || { echo "no $cli: build first" >&2; exit 1; }
for tool in fstcompile fstdeterminize fstminimize fstprint fstequivalent foma farm-bench; do
  command -v "$tool" >/dev/null || { echo "no $tool: ./dev.sh deps installs libfst-tools and foma" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/automata/make_automata.py" "$work"
cd "$work"
fst="fstcompile --acceptor --isymbols=symbols.txt"
print="fstprint --acceptor --isymbols=symbols.txt"

# row NAME A B: one farm-bench call; prints "| NAME | A s | B s | A/B | A MiB | B MiB |".
row() {
  local name=$1 a=$2 b=$3 report
  report=$(farm-bench -n "$runs" --timeout 1200 --vs "sh -c '$b'" -- sh -c "$a" 2>&1)
  local aw bw ratio am bm
  aw=$(awk '/^A wall s/ {print $5}' <<<"$report")
  bw=$(awk '/^B wall s/ {print $5}' <<<"$report")
  ratio=$(awk '/^A\/B wall/ {print $4}' <<<"$report")
  am=$(awk '/^A peak MiB/ {print $5}' <<<"$report")
  bm=$(awk '/^B peak MiB/ {print $5}' <<<"$report")
  echo "| $name | $aw | $bw | $ratio | $am | $bm |"
}

echo "| row | chaingen-cli s | anchor s | ratio | chaingen-cli MiB | anchor MiB |"
echo "|---|---|---|---|---|---|"
for n in 1000 10000 100000; do
  row "DFA of a lexicon NFA, $n states" "exec $cli --automaton nfa_$n.fa --dfa >/dev/null" \
      "$fst nfa_$n.att | fstdeterminize | $print >/dev/null"
done
row "DFA of (a|b)*a(a|b)^20" "exec $cli --automaton family_20.fa --dfa >/dev/null" \
    "$fst family_20.att | fstdeterminize | $print >/dev/null"
row "minimize a 10^6-state DFA" "exec $cli --automaton dfa_1000000.fa --minimize >/dev/null" \
    "$fst dfa_1000000.att | fstminimize | $print >/dev/null"
row "equivalence of two 10^5-state DFAs" \
    "exec $cli --automaton dfa_100000.fa --equivalent dfa_100000_b.fa >/dev/null" \
    "$fst dfa_100000.att x.fst && $fst dfa_100000_b.att y.fst && fstequivalent x.fst y.fst"
expression="(a|b)*a$(printf '(a|b)%.0s' $(seq 20))"
foma_expression="[a|b]* a$(printf ' [a|b]%.0s' $(seq 20))"
row "minimal DFA of (a|b)*a(a|b)^20 from the expression (foma)" \
    "exec $cli --regex \"$expression\" --minimize >/dev/null" \
    "foma -e \"regex $foma_expression;\" -e \"print net\" -s >/dev/null"
