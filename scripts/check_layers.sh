#!/usr/bin/env bash
# Checks which way the code calls, by its includes:
# - each folder of platform/ includes only its own layer and those below it:
#     base -> win -> mfc (the bottom layer) -> ge -> db -> ads -> editor
#     -> lisp -> host
#   (tests/ folders are not checked: each builds one test binary against the
#   whole platform, and its fixtures may stand on a higher layer);
# - common/ names no module: a variant is an argument, not DORVANE_BUILD_.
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

# Every include of a platform source outside tests/, as FILE:LINE:TEXT;
# awk names each one that reaches a higher layer.
while IFS= read -r problem; do
  offence "$problem"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' platform \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' | grep -v '/tests/' |
         awk -v order="${layers[*]}" '
  BEGIN { n = split(order, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    target = text; sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target); sub(/[">].*/, "", target)
    split(file, parts, "/"); folder = parts[2]
    if (!(folder in rank)) next
    # A path relative to the including file counts by where it lands.
    if (target ~ /^\.\.?\//) {
      dir = file; sub(/\/[^\/]*$/, "", dir)
      m = split(dir "/" target, seg, "/"); k = 0
      for (i = 1; i <= m; ++i) {
        if (seg[i] == "." || seg[i] == "") continue
        if (seg[i] == "..") { if (k > 0) --k; continue }
        out[++k] = seg[i]
      }
      target = ""
      for (i = 2; i <= k; ++i) target = target (i > 2 ? "/" : "") out[i]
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

exit "$status"
