# Sourced by the scripts that download: serve_library LIB starts tools/serve-library on a
# free loopback port, sets SERVER (its pid) and ADDRESS (its base address), and fails
# when no address appears within 10 s. Needs TMP and SRC.
serve_library() {
  "$SRC/tools/serve-library" "$1" --port 0 >"$TMP/server.txt" 2>/dev/null &
  SERVER=$!
  ADDRESS=""
  for _ in $(seq 1 100); do
    ADDRESS="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$TMP/server.txt" | head -n 1 || true)"
    [ -n "$ADDRESS" ] && return 0
    sleep 0.1
  done
  return 1
}
