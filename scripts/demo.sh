#!/usr/bin/env bash
# The main job: the reference host runs the session examples/demo.tb on the
# built-in simulated printer and prints it as a transcript (each call beside
# its answer), then the report file the session downloaded and the INI file
# the library wrote. The build's output and the library's trace go to files.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
mkdir -p build
log=$PWD/build/demo-build.log
trace=$PWD/build/demo-trace.txt
: >"$log"

step() {  # title, command...
  local title=$1; shift
  printf '== %s: ' "$title"
  if "$@" >>"$log" 2>&1; then
    echo done
  else
    echo "failed; its log ($log):"
    cat "$log"
    exit 1
  fi
}

step "packages" bash scripts/deps.sh
step "configure (build/)" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "build of the reference host ($jobs jobs)" cmake --build build -j "$jobs" --target tallowbrindsey_host

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/demo.tb "$work/"
rm -f "$trace"
echo "== transcript of examples/demo.tb (call -> answer):"
(cd "$work" && TALLOWBRINDSEY_TRACE=$trace "$OLDPWD/build/tools/tallowbrindsey" --transcript demo.tb /neterrors)
for report in "$work"/*; do
  case "$(basename "$report")" in demo.tb|Tallowbrindsey.INI) continue ;; esac
  echo "== report file $(basename "$report") downloaded from the printer:"
  cat "$report"; echo
done
echo "== ./Tallowbrindsey.INI written at unloading:"
cat "$work/Tallowbrindsey.INI"
echo "== the library's trace ($(wc -l <"$trace") lines): build/demo-trace.txt"
echo "== the build's log: build/demo-build.log"
