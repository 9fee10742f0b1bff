#!/usr/bin/env python3
"""Writes the benchmark's automata in two text forms: chaingen's automaton
file (NAME.fa) and the finite-state toolkits' text form for fstcompile
(NAME.att, with the symbol table symbols.txt beside it).

  make_automata.py DIR

Automata from a fixed seed, over ab but for the lexicons (a to z):
  nfa_N      a random NFA of about N states (N = 1000, 10000, 100000): the
             lexicon (w1|w2|...)* of N / 10 random words of ten letters
  family_N   the NFA of (a|b)*a(a|b)^N (N = 20), N + 2 states
  dfa_N      a random complete DFA of N states (N = 1000000), and
  dfa_N_b    the same DFA with its states renumbered (N = 100000), for
             the equivalence of two different texts of one language
"""
import random
import sys
from pathlib import Path


LETTERS = "abcdefghijklmnopqrstuvwxyz"


def write(directory, name, states, transitions, finals, alphabet="ab"):
    with open(directory / f"{name}.fa", "w") as fa:
        fa.write("states: " + " ".join(f"q{q}" for q in range(states)) + "\n")
        fa.write(f"alphabet: {alphabet}\nstart: q0\nfinals: " + " ".join(f"q{q}" for q in finals) + "\n")
        fa.writelines(f"q{p} {s} q{q}\n" for p, s, q in transitions)
    with open(directory / f"{name}.att", "w") as att:
        att.writelines(f"{p} {q} {s}\n" for p, s, q in transitions)
        att.writelines(f"{q}\n" for q in finals)


def random_nfa(rng, n):
    # A lexicon: n / 10 random words of ten symbols, each a chain of states
    # from the start state, which is also the end of every word, so the
    # language is (w1|w2|...)*. Many words share their first symbols, so the
    # start is nondeterministic, and the DFA is the words' trie with the
    # overlaps of one word's end and another's start.
    transitions = []
    words = n // 10
    for w in range(words):
        chain = [0] + [1 + w * 9 + i for i in range(9)] + [0]
        for i in range(10):
            transitions.append((chain[i], rng.choice(LETTERS), chain[i + 1]))
    return transitions, [0]


def family(n):
    # 0 loops on a and b and reads the a into 1; 1..n+1 count the n symbols.
    transitions = [(0, "a", 0), (0, "b", 0), (0, "a", 1)]
    for q in range(1, n + 1):
        transitions += [(q, "a", q + 1), (q, "b", q + 1)]
    return transitions, [n + 1]


def random_dfa(rng, n):
    transitions = [(p, s, rng.randrange(n)) for p in range(n) for s in "ab"]
    return transitions, sorted(rng.sample(range(n), n // 2))


def renumbered(rng, n, transitions, finals):
    order = list(range(1, n))
    rng.shuffle(order)
    new = [0] + order
    moved = sorted((new[p], s, new[q]) for p, s, q in transitions)
    return moved, sorted(new[q] for q in finals)


def main():
    directory = Path(sys.argv[1])
    directory.mkdir(parents=True, exist_ok=True)
    symbols = "".join(f"{c} {i + 1}\n" for i, c in enumerate(LETTERS))
    (directory / "symbols.txt").write_text("<eps> 0\n" + symbols)
    rng = random.Random(2026)
    for n in (1000, 10000, 100000):
        write(directory, f"nfa_{n}", 1 + (n // 10) * 9, *random_nfa(rng, n), alphabet=LETTERS)
    write(directory, "family_20", 22, *family(20))
    write(directory, "dfa_1000000", 1000000, *random_dfa(rng, 1000000))
    transitions, finals = random_dfa(rng, 100000)
    write(directory, "dfa_100000", 100000, transitions, finals)
    write(directory, "dfa_100000_b", 100000, *renumbered(rng, 100000, transitions, finals))


if __name__ == "__main__":
    main()
