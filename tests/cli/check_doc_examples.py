#!/usr/bin/env python3
"""Runs the examples of the documents and compares their output with the one
shown, so that README.md and docs/*.md stay true.

    check_doc_examples.py CHAINGEN_CLI SOURCE_DIR

How an example is written, and so found:
- It is a line "$ COMMAND" inside a ```console block (indented blocks in
  lists count too). COMMAND is run when it names chaingen-cli, or is
  "cat FILE" (to show a file the next examples read) or "echo $?" (the exit
  code of the example before). A line ending in a backslash goes on on the
  next line. Other "$" lines are shown, not run.
- The lines after it, up to the next "$" line or the end of the block, are
  its output: standard output, then standard error, blanks at the ends of
  lines aside. The exit code is not compared unless "$ echo $?" follows.
- A line that is only "…" stands for any number of lines, so a long output
  is abridged: the lines before it are the output's first lines, those after
  it its last lines (and between two "…" lines, lines that come in that
  order). A line that ends in "…" after some text stands for a line that
  begins with that text.
- Each document's examples run in order, through sh, in one fresh copy of
  docs/examples/ (the grammar files and folders the examples name live
  there), with the chaingen-cli being tested first on PATH and LC_ALL
  C.UTF-8. A file an example writes (> gnf.txt) is there for the next ones.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

ELLIPSIS = "…"
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")


def examples(text):
    """Yields (line number, command, expected lines) of one document."""
    lines = text.split("\n")
    index = 0
    while index < len(lines):
        fence = FENCE.match(lines[index])
        index += 1
        if not fence:
            continue
        indent, language = len(fence.group(1)), fence.group(2)
        block = []
        while index < len(lines) and not FENCE.match(lines[index]):
            block.append((index + 1, lines[index][indent:]))
            index += 1
        index += 1  # the closing fence
        if language == "console":
            yield from commands(block)


def commands(block):
    current = None
    for number, line in block:
        if current is not None and current[1].endswith("\\"):
            current[1] += "\n" + line
        elif line.startswith("$ "):
            if current is not None:
                yield tuple(current)
            current = [number, line[2:], []]
        elif current is not None:
            current[2].append(line)
    if current is not None:
        yield tuple(current)


def runs(command):
    return ("chaingen-cli" in command or command.startswith("cat ")
            or command.strip() == "echo $?")


def same(shown, printed):
    """Whether a shown line is the printed one, or begins it when it ends
    in "…"."""
    if shown.endswith(ELLIPSIS) and shown.strip() != ELLIPSIS:
        return printed.startswith(shown[:-len(ELLIPSIS)].rstrip())
    return shown == printed


def lines_match(shown, printed):
    return len(shown) == len(printed) and all(map(same, shown, printed))


def matches(expected, got):
    """Whether `got` is `expected`, each "…" line standing for any lines."""
    parts = [[]]
    for line in expected:
        if line.strip() == ELLIPSIS:
            parts.append([])
        else:
            parts[-1].append(line)
    if len(parts) == 1:
        return lines_match(expected, got)
    first, last = parts[0], parts[-1]
    if len(got) < len(first) + len(last) or not lines_match(first, got[:len(first)]):
        return False
    if last and not lines_match(last, got[len(got) - len(last):]):
        return False
    rest = got[len(first):len(got) - len(last)]
    for part in parts[1:-1]:
        found = next((at for at in range(len(rest) - len(part) + 1)
                      if lines_match(part, rest[at:at + len(part)])), None)
        if found is None:
            return False
        rest = rest[found + len(part):]
    return True


def run_document(path, source, folder, environment):
    """Runs one document's examples in `folder`; returns the failures."""
    with open(path, encoding="utf-8") as document:
        text = document.read()
    failures = []
    status = 0
    count = 0
    for number, command, expected in examples(text):
        if not runs(command):
            continue
        count += 1
        if command.strip() == "echo $?":
            got = [str(status)]
        else:
            done = subprocess.run(["sh", "-c", command], cwd=folder, env=environment,
                                  capture_output=True, timeout=600)
            status = done.returncode
            output = done.stdout + done.stderr
            got = [line.rstrip() for line in output.decode("utf-8", "replace").split("\n")]
            if got and got[-1] == "":
                got.pop()
        expected = [line.rstrip() for line in expected]
        while expected and expected[-1] == "":
            expected = expected[:-1]
        if not matches(expected, got):
            where = os.path.relpath(path, source)
            failures.append(f"{where}:{number}: $ {command}\n"
                            + "--- shown\n" + "\n".join(expected) + "\n"
                            + "--- printed\n" + "\n".join(got))
    return count, failures


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_doc_examples.py CHAINGEN_CLI SOURCE_DIR")
    program, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bin_folder = tempfile.mkdtemp(prefix="doc-examples-bin-")
    os.symlink(program, os.path.join(bin_folder, "chaingen-cli"))
    environment = dict(os.environ, LC_ALL="C.UTF-8",
                       PATH=bin_folder + os.pathsep + os.environ.get("PATH", ""))
    documents = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    documents += sorted(os.path.join(docs, name) for name in os.listdir(docs)
                        if name.endswith(".md"))
    total, failures = 0, []
    try:
        for path in documents:
            with tempfile.TemporaryDirectory(prefix="doc-examples-") as scratch:
                folder = os.path.join(scratch, "examples")
                shutil.copytree(os.path.join(docs, "examples"), folder, symlinks=True)
                count, failed = run_document(path, source, folder, environment)
                total += count
                failures += failed
    finally:
        shutil.rmtree(bin_folder)
    for failure in failures:
        print(failure + "\n")
    print(f"{total - len(failures)} of {total} examples print what the documents show")
    sys.exit(1 if failures or total == 0 else 0)


if __name__ == "__main__":
    main()
