#!/usr/bin/env bash
# Checks which way the code calls, by its includes:
# - each folder of platform/ includes only its own layer and those below it:
#     base -> win -> mfc (the bottom layer) -> ge -> db -> ads -> editor
#     -> lisp -> host
#   (tests/ folders are not checked: each builds one test binary against the
#   whole platform, and its fixtures may stand on a higher layer);
# - common/ names no module: a variant is an argument, not DORVANE_BUILD_;
# - a module (and its tests) includes only platform/, common/ and itself:
#   each quoted include is looked up as the build finds it (beside the
#   including file, in the module's folder, platform/, common/), and one
#   that only another module's folder holds is an offence.
# Prints each offence as FILE:LINE and fails; silent when all is well.
set -euo pipefail
cd "$(dirname "$0")/.."

# The platform folders in layer order; each may include itself and those
# before it.
layers=(base win mfc ge db ads editor lisp host)

status=0
offence() {
  echo "$1" >&2
  status=1
}

for dir in platform/*/; do
  folder=$(basename "$dir")
  if [[ " ${layers[*]} " != *" $folder "* ]]; then
    offence "platform/$folder: a folder with no place in the layer order of scripts/check_layers.sh"
  fi
done

# The awk functions both include checks share: readHit() splits a grep hit
# FILE:LINE:TEXT of an include into file, dir (the file's folder), line and
# target (the name included); norm(path) drops "." and resolves "..".
awk_hits='
  function readHit(   rest) {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
    target = substr(rest, length(line) + 2)
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target); sub(/[">].*/, "", target)
    dir = file; sub(/\/[^\/]*$/, "", dir)
  }
  function norm(path,   m, seg, i, k, out, r) {
    m = split(path, seg, "/"); k = 0
    for (i = 1; i <= m; ++i) {
      if (seg[i] == "." || seg[i] == "") continue
      if (seg[i] == "..") { if (k > 0) --k; continue }
      out[++k] = seg[i]
    }
    r = ""
    for (i = 1; i <= k; ++i) r = r (i > 1 ? "/" : "") out[i]
    return r
  }'

# Every include of a platform source outside tests/, as FILE:LINE:TEXT;
# awk names each one that reaches a higher layer.
while IFS= read -r problem; do
  offence "$problem"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' platform \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' | grep -v '/tests/' |
         awk -v order="${layers[*]}" "$awk_hits"'
  BEGIN { n = split(order, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
  {
    readHit()
    split(file, parts, "/"); folder = parts[2]
    if (!(folder in rank)) next
    # A path relative to the including file counts by where it lands.
    if (target ~ /^\.\.?\//) {
      target = norm(dir "/" target); sub(/^[^\/]*\//, "", target)
    }
    if (target !~ /\//) next
    top = target; sub(/\/.*/, "", top)
    if ((top in rank) && rank[top] > rank[folder]) {
      allowed = ""
      for (i = 1; i <= rank[folder]; ++i) allowed = allowed (i > 1 ? " " : "") names[i]
      printf "%s:%s: includes %s: %s may include only %s\n", file, line, target, folder, allowed
    }
  }')

while IFS= read -r hit; do
  offence "${hit%%:*}: common/ names a module (DORVANE_BUILD_); pass the variant as a rule argument"
done < <(grep -rln 'DORVANE_BUILD_' common || true)

# The modules: every top folder with a CMakeLists.txt but the platform's,
# common/ and the folders of tests, tools, benchmarks and fuzzers.
modules=()
for list in */CMakeLists.txt; do
  folder=${list%%/*}
  case "$folder" in platform | common | tests | tools | fuzz | bench | build*) continue ;; esac
  modules+=("$folder")
done

# Every source of platform/, common/ and the modules (one path a line),
# then every quoted include of a module's source as FILE:LINE:TEXT; awk
# resolves each include as the build finds it and names the ones that only
# another module's folder holds.
if ((${#modules[@]} > 0)); then
  while IFS= read -r problem; do
    offence "$problem"
  done < <({
    find platform common "${modules[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \)
    echo "--"
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${modules[@]}" \
      --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' || true
  } | awk -v mods="${modules[*]}" "$awk_hits"'
    BEGIN { n = split(mods, names, " "); for (i = 1; i <= n; ++i) isModule[names[i]] = 1 }
    !listed { if ($0 == "--") { listed = 1; next } have[$0] = 1; base = $0; sub(/.*\//, "", base); byName[base] = byName[base] " " $0; next }
    {
      readHit()
      module = file; sub(/\/.*/, "", module)
      beside = norm(dir "/" target)
      if (beside in have) {
        top = beside; sub(/\/.*/, "", top)
        if (top != module && (top in isModule)) printf "%s:%s: includes %s of module %s: a module includes only platform/, common/ and itself\n", file, line, target, top
        next
      }
      if (norm(module "/" target) in have || norm("platform/" target) in have || norm("common/" target) in have) next
      base = target; sub(/.*\//, "", base)
      m = split(byName[base], paths, " ")
      for (i = 1; i <= m; ++i) {
        top = paths[i]; sub(/\/.*/, "", top)
        if (top == module || !(top in isModule)) continue
        if (paths[i] == top "/" target || substr(paths[i], length(paths[i]) - length(target)) == "/" target) {
          printf "%s:%s: includes %s of module %s: a module includes only platform/, common/ and itself\n", file, line, target, top
          break
        }
      }
    }')
fi

exit "$status"
