#!/usr/bin/env bash
# Fuzzes the drawing-file reader and the LISP evaluator with libFuzzer.
#
#   scripts/fuzz.sh [dxf|lisp|all] [SECONDS]     (default: all, 1800 each)
#
# Builds the targets of fuzz/ and all six modules with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz (BUILD_DIR),
# seeds each corpus from the examples, the test fixtures and (for LISP) the
# example calls of the command reference, runs each target for SECONDS and
# prints its figures: executions, coverage, corpus and findings. Findings
# (crash-*, leak-*, oom-*, timeout-* files) land in build/fuzz/findings-*/;
# rerun one with `build/fuzz/bin/dxf_fuzz FILE`. Not part of CI: it needs
# clang's libFuzzer (Debian's clang and libclang-rt-dev, which
# scripts/setup.sh does not install).
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
seconds=${2:-1800}
BUILD=${BUILD_DIR:-build/fuzz}
JOBS=${JOBS:-3}
case "$which" in dxf|lisp|all) ;; *) echo "usage: $0 [dxf|lisp|all] [SECONDS]" >&2; exit 2 ;; esac

CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DDORVANE_SANITIZE=ON -DDORVANE_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dxf_fuzz lisp_fuzz wirekit markutil autord cutshape adsgeo vida

root=$(pwd)
# Absolute paths: the LISP target works in a scratch folder of its own.
BUILD=$(realpath -m "$BUILD")
seed_dxf() {
  local dir=$1
  mkdir -p "$dir"
  cp examples/*.dxf examples/install/*.dxf "$dir"/
  # Drawings other programs wrote (R12 to R2018).
  cp tests/data/dxf-corpus/*.dxf "$dir"/
  # The fixtures the tests make with ezdxf, where it is installed.
  if /usr/bin/python3 -c 'import ezdxf' 2>/dev/null; then
    /usr/bin/python3 tools/make_ezdxf_fixture.py "$dir/ezdxf-fixture.dxf" >/dev/null
    /usr/bin/python3 tools/kept_groups_fixture.py "$dir/kept-groups.dxf" >/dev/null 2>&1 || true
  fi
  # Drawings the test suite wrote, if a test build has run (the first 200:
  # find stops on the closed pipe then, which is no failure).
  { find "$root/build" -path "$BUILD" -prune -o -path '*/test-output/*' -type f -name '*.dxf' -size -256k -print 2>/dev/null || true; } |
    head -200 | while read -r f; do cp "$f" "$dir/$(echo "$f" | tr '/' '_')"; done
}
seed_lisp() {
  local dir=$1
  mkdir -p "$dir"
  cp examples/*.lsp "$dir"/
  # Every example call of the command reference, on its example drawing
  # (the first line names it for the target), and every LISP expression the
  # tests write as a string literal.
  /usr/bin/python3 - "$dir" <<'PY'
import pathlib, re, sys
out = pathlib.Path(sys.argv[1])
block = re.compile(r'^```lisp example examples/(\S+\.dxf)[^\n]*\n(.*?)^```', re.M | re.S)
for n, m in enumerate(m for ref in sorted(pathlib.Path('docs').glob('commands*.md'))
                      for m in block.finditer(ref.read_text())):
    (out / f'ref-{n:04d}.lsp').write_text(f'; drawing: {m.group(1)}\n{m.group(2)}')
literal = re.compile(r'L?"((?:[^"\\\n]|\\.)*)"')
seen = set()
for src in pathlib.Path('.').glob('**/tests/*.cpp'):
    if src.parts[0] == 'build':
        continue
    for m in literal.finditer(src.read_text(errors='replace')):
        text = m.group(1)
        if not text.startswith('(') or len(text) < 4:
            continue
        text = text.replace('\\"', '"').replace('\\n', '\n').replace('\\\\', '\\')
        if text not in seen:
            seen.add(text)
            (out / f'test-{len(seen):04d}.lsp').write_text(text)
PY
}

summary=()
run_target() {
  local name=$1 seeds=$2
  local corpus=$BUILD/corpus-$name findings=$BUILD/findings-$name log=$BUILD/fuzz-$name.log
  mkdir -p "$corpus" "$findings"
  rm -rf "$BUILD/seeds-$name"
  "$seeds" "$BUILD/seeds-$name"
  echo "fuzz: $name for $seconds s (log $log)"
  local start=$BUILD/.fuzz-$name-start began=$SECONDS
  touch "$start"
  # Huge single allocations come back as std::bad_alloc, which the
  # evaluator reports as "insufficient memory", rather than ending the run.
  DORVANE_FUZZ_EXAMPLES=$root/examples \
  ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=512:detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/bin/${name}_fuzz" "$corpus" "$BUILD/seeds-$name" -max_total_time="$seconds" \
      -timeout=60 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$findings/" >"$log" 2>&1 || true
  local runs cov ft corp found
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo '?')
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo '?')
  corp=$(find "$corpus" -type f | wc -l)
  found=$(find "$findings" -type f -newer "$start" | wc -l)
  summary+=("$name: $runs executions in $((SECONDS - began)) s, coverage $cov edges ($ft features), corpus $corp inputs, findings $found")
}

if [ "$which" = dxf ] || [ "$which" = all ]; then run_target dxf seed_dxf; fi
if [ "$which" = lisp ] || [ "$which" = all ]; then run_target lisp seed_lisp; fi
printf 'fuzz: %s\n' "${summary[@]}"
for s in "${summary[@]}"; do case "$s" in *"findings 0") ;; *) exit 1 ;; esac; done
