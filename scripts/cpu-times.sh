#!/usr/bin/env bash
# CPU time (user + sys) of each compile and link of a build, for finding the translation units that
# cost the most.  Wall times in .ninja_log mean little on a shared machine; CPU times do not depend
# on how many other jobs run beside.
#
#   Record:  cmake -S . -B build-times -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/cpu-times.sh" ...
#            VEL_CPU_TIMES=/tmp/times.log cmake --build build-times
#   Report:  scripts/cpu-times.sh --report /tmp/times.log [N]   (total, then the N slowest, default 25)
#
# As a launcher it runs the command that follows and appends "<seconds> <output file>" to the file
# that VEL_CPU_TIMES names (nothing is recorded without it).
set -uo pipefail

if [ "${1:-}" = "--report" ]; then
  log=${2:?log file}
  n=${3:-25}
  awk '{ s += $1; c++ } END { printf "%d commands, %.0f s CPU (%.1f min)\n", c, s, s / 60 }' "$log"
  sort -rn "$log" | head -n "$n"
  exit 0
fi

"$@"
rc=$?
if [ -n "${VEL_CPU_TIMES:-}" ]; then
  out=""
  prev=""
  for a in "$@"; do
    [ "$prev" = "-o" ] && out=$a
    prev=$a
  done
  # The second line of `times` (run in this shell, not a subshell) is the children's user and system
  # time, as "XmY.YYYs XmY.YYYs".
  tmp=$(mktemp)
  times >"$tmp"
  total=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } print t }' "$tmp")
  rm -f "$tmp"
  printf '%.2f %s\n' "$total" "${out:-$1}" >>"$VEL_CPU_TIMES"
fi
exit $rc
