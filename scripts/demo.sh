#!/usr/bin/env bash
# Runs the built service on a demo catalogue: a copy of the binary, a system.db with sample rows
# and a lib/ with one sample package.  Shows the MCP URL and the first answers (over stdio and
# over HTTP), then keeps the service serving until Ctrl+C.
#
#   VEL_DEMO_BUILD   the build folder holding service/velmaris and service/velmaris-dbinit (build)
#   VEL_DEMO_DIR     where the demo is prepared; emptied first (VEL_DEMO_BUILD/demo)
#
# The service stops with this script, however the script ends: Ctrl+C or SIGTERM are passed on to
# it, an exit for any other reason signals it too, and even when this script is killed outright
# the service sees the end of its standard input and shuts down.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${VEL_DEMO_BUILD:-build}
bin=$build/service/velmaris
dbinit=$build/service/velmaris-dbinit
demo=${VEL_DEMO_DIR:-$build/demo}
py=/usr/bin/python3
[ -x "$py" ] || py=python3

# Output may go to a pipe whose reader is gone (`./run.sh | tee log`, and tee was ended by the same
# Ctrl+C): a write must then fail quietly instead of ending this script before it has stopped the
# service.  (Caught rather than ignored, so that the programs started here get the default.)
trap ':' PIPE
say() { printf '%s\n' "$@" 2>/dev/null; }
warn() { printf '%s\n' "$@" >&2 2>/dev/null; }

if [ ! -x "$bin" ]; then
  warn "demo: $bin is not built"
  exit 1
fi

say "== preparing $demo"
rm -rf "$demo"
mkdir -p "$demo/lib"
cp "$bin" "$demo/velmaris"
if [ -x "$dbinit" ]; then
  "$dbinit" --demo "$demo/system.db" || { warn "demo: could not create the demo catalogue"; exit 1; }
  say "   system.db with sample rows"
else
  warn "demo: $dbinit is not built; the service will report the missing catalogue"
fi
if [ -x scripts/make_sample_zqv.sh ] && scripts/make_sample_zqv.sh "$demo/lib/demo.zqv" >/dev/null; then
  say "   lib/demo.zqv (one sample package)"
else
  say "   lib/ (empty: no sample package could be made)"
fi

# Standard input is a FIFO whose only writer is this script (fd 3), so the stdio transport stays up
# while the script talks to it and ends when the script is gone.  The service runs in a process
# group of its own (setsid): Ctrl+C reaches this script only, and the trap below passes it on once,
# to the whole group.
mkfifo "$demo/stdin.fifo"
exec 3<>"$demo/stdin.fifo"
launcher=()
command -v setsid >/dev/null 2>&1 && launcher=(setsid)
(cd "$demo" && exec "${launcher[@]}" ./velmaris <stdin.fifo 3>&- >stdout.jsonl 2>stderr.log) &
pid=$!

# Signals the service's group (or the service alone when it has none of its own).
signal_service() {
  kill "-$1" -- "-$pid" 2>/dev/null || kill "-$1" "$pid" 2>/dev/null
}

stopping=
stop() {
  trap - INT TERM HUP
  stopping=1
  # The signal goes first: printing may fail when nobody reads our output any more.
  signal_service INT
  say "" "== stopping (SIGINT to $pid)"
}
trap stop INT TERM HUP
# Leaving for any other reason (an error, a failed check) stops the service as well.
trap '[ -n "$stopping" ] || signal_service INT' EXIT

# The n-th line of the service's standard output, waiting at most 30 s; empty if none came.
answer() {
  local n=$1
  for _ in $(seq 300); do
    if [ "$(wc -l <"$demo/stdout.jsonl" 2>/dev/null || echo 0)" -ge "$n" ]; then
      sed -n "${n}p" "$demo/stdout.jsonl"
      return
    fi
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}

pretty() { "$py" -c 'import json,sys; print(json.dumps(json.load(sys.stdin), indent=2, ensure_ascii=False))' 2>/dev/null || cat; }

say "== starting velmaris (pid $pid)"
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"demo","version":"1"}}}' >&3
init=$(answer 1)
if [ -z "$init" ]; then
  wait "$pid"
  status=$?
  warn "demo: the service did not answer (exit status $status); its standard error:"
  cat "$demo/stderr.log" >&2 2>/dev/null
  exit 1
fi
printf '%s\n' '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
  '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"info","arguments":{}}}' >&3
info=$(answer 2)
say "-- stdio: tools/call info"
say "$info" | pretty 2>/dev/null

url=$(echo "$info" | "$py" -c '
import json, sys
for c in json.load(sys.stdin)["result"]["content"]:
    try:
        v = json.loads(c["text"])
    except Exception:
        continue
    if isinstance(v, dict) and v.get("serverUrl"):
        print(v["serverUrl"]); break' 2>/dev/null)

if [ -n "$url" ]; then
  say "" "MCP URL: $url"
  if command -v curl >/dev/null 2>&1; then
    hdr=(-H "Content-Type: application/json" -H "Accept: application/json, text/event-stream")
    session=$(curl -s -D - -o /dev/null "${hdr[@]}" --max-time 10 "$url" \
      -d '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"demo-http","version":"1"}}}' |
      tr -d '\r' | awk -F': ' 'tolower($1)=="mcp-session-id"{print $2}')
    if [ -n "$session" ]; then
      curl -s -o /dev/null "${hdr[@]}" -H "Mcp-Session-Id: $session" --max-time 10 "$url" \
        -d '{"jsonrpc":"2.0","method":"notifications/initialized"}'
      say "-- HTTP: tools/call get_library {\"name\":\"DemoLibrary\"} (the sample package; session $session)"
      curl -s "${hdr[@]}" -H "Mcp-Session-Id: $session" --max-time 10 "$url" \
        -d '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_library","arguments":{"name":"DemoLibrary"}}}' |
        sed -n 's/^data: //; /^{/p' | pretty 2>/dev/null
    else
      say "(the HTTP transport did not open a session)"
    fi
  fi
fi

say "" "== velmaris is serving (catalogue $demo/system.db, logs in $demo/observe-errors.log); Ctrl+C stops it"
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done
exec 3>&-
stopping=1
say "== velmaris exited with status ${status:-0}"
exit "${status:-0}"
