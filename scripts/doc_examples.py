#!/usr/bin/python3
"""Runs every example call of the command reference through dorvane.

The reference (docs/commands*.md) gives each function one example block:

    ```lisp example examples/DRAWING.dxf [more dorvane arguments]
    (qev_xxx ...)
    ```

The info string is "lisp example", the drawing the block runs on (a file
of examples/), then any further arguments for dorvane (--dorvane
examples/install, --answer WORD, ...). Each block runs in a temporary
folder that holds a copy of examples/, so a call may write files there:

    dorvane examples/DRAWING.dxf [arguments] -f example.lsp -o out.dxf

A block fails when dorvane exits with a status other than 0, does not end
within the time limit, or its transcript shows a LISP error ("; error:"),
an undefined function, a prompt that ran out of scripted answers
("*Cancel*") or a function's own message for a bad or missing argument.
Every entry of the reference (a "### `name`" heading: a name in backticks)
must hold exactly one example block; other headings are sections of prose.

Usage:
    scripts/doc_examples.py --dorvane build/asan/bin/dorvane [--source DIR]
        [--timeout SECONDS] [--jobs N] [-k TEXT] [-v] [REFERENCE.md ...]

-k runs only the blocks whose entry heading or text contains TEXT; -v
prints every transcript. Exit status 0 when every block passed, 1 when one
failed, 2 for a usage error or a reference without examples.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# What a transcript must not show. The argument messages are the modules'
# own refusals of a bad or missing argument ("Param error!", "Param(point)
# error!", " Parameters error!", "Parameters3 error!", "Param[Paper size]
# error!", "the Second parameter error!", "the first argument error!",
# Adsgeo's message boxes "只传入了N个参数,参数个数不够" and "第N个参数类型不对!",
# Markutil's "Argument should be ...").
FAILURES = [
    ("LISP error", re.compile(r"^; error:", re.M)),
    ("undefined function", re.compile(r"no function definition")),
    ("a prompt ran out of answers", re.compile(r"\*Cancel\*")),
    ("argument refused", re.compile(r"(?i)\b(?:param(?:eter)?s?\d*|argument)\b[^\n]{0,30}?\berror\b")),
    ("argument refused", re.compile(r"参数")),
    ("argument refused", re.compile(r"Argument should be")),
    ("module fault", re.compile(r"^; module ", re.M)),
]

FENCE = re.compile(r"^(`{3,}|~{3,})\s*(.*?)\s*$")


class Example:
    def __init__(self, path, line, heading, args, text):
        self.path = path
        self.line = line
        self.heading = heading
        self.args = args  # the drawing, then further dorvane arguments
        self.text = text

    def where(self):
        return f"{self.path}:{self.line} ({self.heading or 'no entry'})"


def parse(path):
    """The example blocks of one reference file, and the problems of its form."""
    examples, problems = [], []
    heading, counts = None, {}
    fence = None
    lines = path.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines, 1):
        m = FENCE.match(line)
        if fence is not None:
            if m and m.group(1)[0] == fence[0][0] and len(m.group(1)) >= len(fence[0]) and not m.group(2):
                if fence[1] is not None:
                    fence[1].text = "\n".join(fence[2]) + "\n"
                    examples.append(fence[1])
                fence = None
            elif fence[1] is not None:
                fence[2].append(line)
            continue
        if m:
            words = shlex.split(m.group(2)) if m.group(2) else []
            example = None
            if words[:2] == ["lisp", "example"]:
                if len(words) < 3:
                    problems.append(f"{path}:{number}: an example block names no drawing")
                example = Example(path, number, heading, words[2:], "")
                if heading is not None:
                    counts[heading] = counts.get(heading, 0) + 1
            fence = (m.group(1), example, [])
            continue
        if line.startswith("### `"):
            heading = line[4:].strip()
            counts.setdefault(heading, 0)
        elif line.startswith("#"):
            heading = None
    if fence is not None:
        problems.append(f"{path}: a fenced block is not closed")
    for name, count in counts.items():
        if count != 1:
            problems.append(f"{path}: entry {name} has {count} example blocks, not one")
    return examples, problems


def check(example, source, dorvane, timeout):
    """Runs one block; answers (passed, report)."""
    if not example.args:
        return False, "no drawing named"
    drawing = example.args[0]
    if not drawing.startswith("examples/") or not (source / drawing).is_file():
        return False, f"the drawing {drawing} is no file of examples/"
    with tempfile.TemporaryDirectory(prefix="dorvane-example-") as tmp:
        work = pathlib.Path(tmp)
        shutil.copytree(source / "examples", work / "examples")
        (work / "example.lsp").write_text(example.text, encoding="utf-8")
        command = [str(dorvane), *example.args, "-f", "example.lsp", "-o", "out.dxf"]
        try:
            run = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=timeout)
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode("utf-8", "replace")
            return False, f"no end within {timeout} s\n{out}"
    out = run.stdout.decode("utf-8", "replace")
    why = [f"exit status {run.returncode}"] if run.returncode != 0 else []
    for what, pattern in FAILURES:
        m = pattern.search(out)
        if m and what not in why:
            line = out[out.rfind("\n", 0, m.start()) + 1:].split("\n", 1)[0]
            why.append(f"{what}: {line.strip()}")
    shown = " ".join(shlex.quote(a) for a in ["dorvane", *example.args, "-f", "example.lsp"])
    report = f"$ {shown}\n{example.text}--- transcript\n{out}"
    if why:
        return False, "; ".join(why) + "\n" + report
    return True, report


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dorvane", required=True, help="the dorvane program to run")
    parser.add_argument("--source", default=pathlib.Path(__file__).resolve().parent.parent,
                        help="the source tree (default: this script's)")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds a block may take")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("DOC_EXAMPLE_JOBS", "2")))
    parser.add_argument("-k", dest="only", help="run only the blocks whose heading or text holds this")
    parser.add_argument("-v", dest="verbose", action="store_true", help="print every transcript")
    parser.add_argument("files", nargs="*", help="reference files (default: docs/commands*.md)")
    opts = parser.parse_args()

    source = pathlib.Path(opts.source).resolve()
    dorvane = pathlib.Path(opts.dorvane).resolve()
    files = [pathlib.Path(f) for f in opts.files] or sorted((source / "docs").glob("commands*.md"))
    if not files:
        print("doc_examples: no command reference (docs/commands*.md) found", file=sys.stderr)
        return 2
    examples, problems = [], []
    for f in files:
        found, wrong = parse(f)
        examples += found
        problems += wrong
    if not examples:
        print("doc_examples: the reference holds no example block", file=sys.stderr)
        return 2
    if opts.only:
        examples = [e for e in examples if opts.only in (e.heading or "") or opts.only in e.text]

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        runs = [(e, pool.submit(check, e, source, dorvane, opts.timeout)) for e in examples]
        for example, future in runs:
            passed, report = future.result()
            if not passed:
                failed += 1
                print(f"FAIL {example.where()}: {report}\n")
            elif opts.verbose:
                print(f"ok   {example.where()}\n{report}\n")
    for p in problems:
        print(f"FORM {p}")
    print(f"doc_examples: {len(examples) - failed} of {len(examples)} example blocks passed"
          + (f", {len(problems)} problems of form" if problems else ""))
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
