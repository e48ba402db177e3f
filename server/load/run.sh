#!/usr/bin/env bash
# make load: a private ejabberd and referee (server/run.sh, from a fresh folder on free ports)
# and CLIENTS headless players of cushion_load against them for SECONDS; prints the figures.
# make load-faults (--faults): the same with a bad network between the players and the
# server: ejabberd and the referee in a network namespace of their own, the players in
# another, and between them a wire that delays every packet 100 ms each way and loses 2 %
# (vde_switch and wirefilter; this kernel has no netem). It needs root, and says so and
# stops (exit 0) without it.
#   LOAD_CLIENTS         players, two to a match (200; make load CLIENTS=N)
#   LOAD_SECONDS         how long the matches play (300; make load SECONDS=S)
#   LOAD_ARGS            more flags for cushion_load (see cushion_load --help)
#   CUSHION_LOAD         the tool (build/load/cushion_load)
#   CUSHION_REFEREE      the referee (build/load/cushion_referee)
#   CUSHION_LOAD_FOLDER  where the server keeps its files and logs (build/load/run), emptied
#                        first; the players' own log goes to its clients.log
# The figures a run printed are also kept in the folder's figures.txt.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
faults=false
[ "${1:-}" = --faults ] && faults=true
clients="${LOAD_CLIENTS:-200}"
seconds="${LOAD_SECONDS:-300}"
tool="${CUSHION_LOAD:-$root/build/load/cushion_load}"
referee="${CUSHION_REFEREE:-$root/build/load/cushion_referee}"
folder="${CUSHION_LOAD_FOLDER:-$root/build/load/run}"
domain=cushion.localhost

for binary in "$tool" "$referee"; do
  if [ ! -x "$binary" ]; then
    echo "load: no $binary (make load builds it)" >&2
    exit 1
  fi
done
if $faults; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "load-faults: skipped: network namespaces and the wire between them need root"
    exit 0
  fi
  for program in ip vde_switch wirefilter; do
    if ! command -v "$program" >/dev/null; then
      echo "load-faults: skipped: no $program (make setup installs iproute2, vde-switch and" \
        "vde-wirefilter)"
      exit 0
    fi
  done
fi

# One Erlang port and one socket per player on the server, one socket each in the tool: the
# soft limit goes up to the hard one (a login shell's 1024 does not hold 1,000 players).
ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt $((clients * 2 + 256)) ]; then
  echo "load: the open-file limit $(ulimit -n) is too low for $clients players" >&2
  exit 1
fi

rm -rf "$folder"
mkdir -p "$folder"
server_pid=
wire_pid=
switch_pid=
tag="cl$$"
stop() {
  if [ -n "$server_pid" ]; then
    kill -TERM -- "-$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [ -n "$wire_pid" ] && kill -TERM -- "-$wire_pid" 2>/dev/null || true
  [ -n "$switch_pid" ] && kill -TERM "$switch_pid" 2>/dev/null || true
  if $faults; then
    for ns in "$tag-srv" "$tag-cli" "$tag-wire"; do ip netns del "$ns" 2>/dev/null || true; done
  fi
}
trap stop EXIT

in_server=()
in_clients=()
if $faults; then
  # Three namespaces of this run: the server's, the players' and the wire's. Each side's
  # veth ends in a bridge of the wire's namespace; the two bridges are joined only through
  # vde_switch (on one tap) and wirefilter (on the other), which delays and drops.
  server_ip=10.231.7.2
  client_ip=10.231.7.1
  for ns in srv cli wire; do ip netns add "$tag-$ns"; done
  wire=(ip netns exec "$tag-wire")
  for side in srv cli; do
    ip link add "$tag-$side" type veth peer name "$tag-w$side"
    ip link set "$tag-$side" netns "$tag-$side"
    ip link set "$tag-w$side" netns "$tag-wire"
    "${wire[@]}" ip link add "$tag-b$side" type bridge
    "${wire[@]}" ip link set "$tag-w$side" master "$tag-b$side" up
    "${wire[@]}" ip tuntap add dev "$tag-t$side" mode tap
    "${wire[@]}" ip link set "$tag-t$side" master "$tag-b$side" up
    "${wire[@]}" ip link set "$tag-b$side" up
    ip netns exec "$tag-$side" ip link set lo up
    ip netns exec "$tag-$side" ip link set "$tag-$side" up
  done
  ip netns exec "$tag-srv" ip addr add "$server_ip/24" dev "$tag-srv"
  ip netns exec "$tag-cli" ip addr add "$client_ip/24" dev "$tag-cli"
  "${wire[@]}" vde_switch --daemon --hub --tap "$tag-tcli" --sock "$folder/switch" \
    --pidfile "$folder/switch.pid" </dev/null >"$folder/switch.log" 2>&1
  for _ in $(seq 1 50); do [ -s "$folder/switch.pid" ] && break; sleep 0.1; done
  switch_pid="$(cat "$folder/switch.pid" 2>/dev/null || true)"
  # wirefilter reads commands from its standard input and ends when it closes.
  "${wire[@]}" setsid -f sh -c 'echo $$ > "$1"; sleep infinity |
      wirefilter -v "$2:tap://$3" -d 100 -l 2' \
    sh "$folder/wire.pid" "$folder/switch" "$tag-tsrv" </dev/null >"$folder/wire.log" 2>&1
  for _ in $(seq 1 50); do [ -s "$folder/wire.pid" ] && break; sleep 0.1; done
  wire_pid="$(cat "$folder/wire.pid" 2>/dev/null || true)"
  c2s_port=5222 component_port=5347 dist_port=25347
  # The game goes without TLS only to a server on this machine; in the players' namespace
  # the server's address is named "localhost" (a private /etc/hosts for that one command).
  echo "$server_ip localhost" >"$folder/hosts"
  in_server=(ip netns exec "$tag-srv")
  in_clients=(ip netns exec "$tag-cli" sh -c 'mount --bind "$0" /etc/hosts && exec "$@"'
    "$folder/hosts")
  listen_ip="$server_ip"
  server_host=localhost
  extra=(--drain 20 --record-wait 90)
else
  # Ports nobody listens on now; ejabberd takes them a moment later.
  read -r c2s_port component_port dist_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(3)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
  listen_ip=127.0.0.1
  server_host=127.0.0.1
  extra=()
fi

# server/run.sh in a session of its own: one signal to its group stops it, and it stops both.
CUSHION_SERVER_FOLDER="$folder" CUSHION_C2S_PORT="$c2s_port" CUSHION_LISTEN_IP="$listen_ip" \
CUSHION_COMPONENT_PORT="$component_port" CUSHION_DIST_PORT="$dist_port" \
CUSHION_REFEREE="$referee" CUSHION_DOMAIN="$domain" \
  "${in_server[@]}" setsid bash "$root/server/run.sh" >"$folder/server.log" 2>&1 &
server_pid=$!

referee_pid=
for _ in $(seq 1 300); do
  referee_pid="$(pgrep -f -n "^$referee --host $listen_ip --port $component_port " || true)"
  [ -n "$referee_pid" ] && grep -q "referee: serving " "$folder/server.log" 2>/dev/null && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "load: the server did not start; see $folder/server.log" >&2
    tail -n 20 "$folder/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
ejabberd_pid="$(pgrep -f -o "cushion-$dist_port@localhost" || true)"
if [ -z "$referee_pid" ] || [ -z "$ejabberd_pid" ]; then
  echo "load: ejabberd or the referee is not running; see $folder/server.log" >&2
  exit 1
fi

if $faults; then
  started=$(date +%s%N)
  if ! "${in_clients[@]}" bash -c "exec 3<>/dev/tcp/localhost/$c2s_port"; then
    echo "load-faults: the players' namespace cannot reach the server across the wire" >&2
    exit 1
  fi
  echo "load-faults: players in $tag-cli, the server in $tag-srv; across the wire a TCP" \
    "connect took $(( ($(date +%s%N) - started) / 1000000 )) ms (100 ms and 2 % loss each way)"
fi
echo "load: $clients players for $seconds s against ejabberd (pid $ejabberd_pid) and the" \
  "referee (pid $referee_pid); load average $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
"${in_clients[@]}" "$tool" --server "$server_host:$c2s_port@$domain" --clients "$clients" \
  --seconds "$seconds" --database "$folder/referee.sqlite" "${extra[@]}" \
  --watch "ejabberd=$(ps -o sid= -p "$ejabberd_pid" | tr -d ' ')" \
  --watch "referee=$(ps -o sid= -p "$referee_pid" | tr -d ' ')" \
  ${LOAD_ARGS:-} 2>"$folder/clients.log" | tee "$folder/figures.txt" || status=$?
echo "load: load average at the end $(cut -d' ' -f1-3 /proc/loadavg); logs in $folder"
exit "$status"
