#!/usr/bin/env bash
# The main job: the reference host runs a session of calls on the built-in
# simulated printer, with the library's trace on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tallowbrindsey_host
work=$(mktemp -d)
cp examples/demo.tb "$work/"
(cd "$work" && TALLOWBRINDSEY_TRACE=stderr "$OLDPWD/build/tools/tallowbrindsey" demo.tb /neterrors)
for report in "$work"/*; do
  case "$(basename "$report")" in demo.tb|Tallowbrindsey.INI) continue ;; esac
  echo "== report file $(basename "$report") downloaded from the printer:"
  cat "$report"; echo
done
echo "== ./Tallowbrindsey.INI written at unloading:"
cat "$work/Tallowbrindsey.INI"
rm -rf "$work"
