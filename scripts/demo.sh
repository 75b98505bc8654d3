#!/usr/bin/env bash
# Runs the built service on a demo catalogue in build/demo: a copy of the binary, a system.db with
# sample rows and a lib/ with one sample package.  Shows the MCP URL and the first answers (over
# stdio and over HTTP), then keeps the service serving until Ctrl+C.
set -uo pipefail
cd "$(dirname "$0")/.."

bin=build/service/velmaris
dbinit=build/service/velmaris-dbinit
demo=build/demo
py=/usr/bin/python3
[ -x "$py" ] || py=python3

if [ ! -x "$bin" ]; then
  echo "demo: $bin is not built" >&2
  exit 1
fi

echo "== preparing $demo"
rm -rf "$demo"
mkdir -p "$demo/lib"
cp "$bin" "$demo/velmaris"
if [ -x "$dbinit" ]; then
  "$dbinit" "$demo/system.db" --demo || { echo "demo: could not create the demo catalogue" >&2; exit 1; }
  echo "   system.db with sample rows"
else
  echo "demo: $dbinit is not built; the service will report the missing catalogue" >&2
fi
if [ -x scripts/make_sample_zqv.sh ] && scripts/make_sample_zqv.sh "$demo/lib/demo.zqv" >/dev/null; then
  echo "   lib/demo.zqv (one sample package)"
else
  echo "   lib/ (empty: no sample package could be made)"
fi

# Standard input is a FIFO held open by this script, so the stdio transport stays up while the
# script talks to it.  setsid keeps Ctrl+C away from the service: the trap below forwards it once.
mkfifo "$demo/stdin.fifo"
exec 3<>"$demo/stdin.fifo"
launcher=()
command -v setsid >/dev/null 2>&1 && launcher=(setsid)
(cd "$demo" && exec "${launcher[@]}" ./velmaris <stdin.fifo >stdout.jsonl 2>stderr.log) &
pid=$!

stop() {
  trap - INT TERM
  echo
  echo "== stopping (SIGINT to $pid)"
  kill -INT "$pid" 2>/dev/null
}
trap stop INT TERM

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

echo "== starting velmaris (pid $pid)"
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"demo","version":"1"}}}' >&3
init=$(answer 1)
if [ -z "$init" ]; then
  wait "$pid"
  status=$?
  echo "demo: the service did not answer (exit status $status); its standard error:" >&2
  cat "$demo/stderr.log" >&2
  exit 1
fi
printf '%s\n' '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
  '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"info","arguments":{}}}' >&3
info=$(answer 2)
echo "-- stdio: tools/call info"
echo "$info" | pretty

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
  echo
  echo "MCP URL: $url"
  if command -v curl >/dev/null 2>&1; then
    hdr=(-H "Content-Type: application/json" -H "Accept: application/json, text/event-stream")
    session=$(curl -s -D - -o /dev/null "${hdr[@]}" --max-time 10 "$url" \
      -d '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"demo-http","version":"1"}}}' |
      tr -d '\r' | awk -F': ' 'tolower($1)=="mcp-session-id"{print $2}')
    if [ -n "$session" ]; then
      curl -s -o /dev/null "${hdr[@]}" -H "Mcp-Session-Id: $session" --max-time 10 "$url" \
        -d '{"jsonrpc":"2.0","method":"notifications/initialized"}'
      echo "-- HTTP: tools/call get_library {\"name\":\"DemoLibrary\"} (the sample package; session $session)"
      curl -s "${hdr[@]}" -H "Mcp-Session-Id: $session" --max-time 10 "$url" \
        -d '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_library","arguments":{"name":"DemoLibrary"}}}' |
        sed -n 's/^data: //; /^{/p' | pretty
    else
      echo "(the HTTP transport did not open a session)"
    fi
  fi
fi

echo
echo "== velmaris is serving (catalogue $demo/system.db, logs in $demo/observe-errors.log); Ctrl+C stops it"
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done
exec 3>&-
echo "== velmaris exited with status ${status:-0}"
