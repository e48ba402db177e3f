#!/usr/bin/env bash
# make server: ejabberd and the referee in the foreground, from a private folder with its own
# ports, spool, logs, Erlang node name, distribution port and cookie. Ctrl-C stops both.
#   CUSHION_SERVER_FOLDER  the private folder (build/server/run); kept between runs: accounts stay
#   CUSHION_DOMAIN         the XMPP domain (cushion.localhost)
#   CUSHION_LISTEN_IP      where both listen (127.0.0.1)
#   CUSHION_C2S_PORT, CUSHION_COMPONENT_PORT, CUSHION_DIST_PORT   (5222, 5347, 25347)
#   CUSHION_REFEREE_DATABASE   an SQLite file or a PostgreSQL connection string
#                              (the folder's referee.sqlite)
#   CUSHION_REFEREE        the referee binary (build/server/cushion_referee)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
folder="${CUSHION_SERVER_FOLDER:-$root/build/server/run}"
domain="${CUSHION_DOMAIN:-cushion.localhost}"
listen_ip="${CUSHION_LISTEN_IP:-127.0.0.1}"
c2s_port="${CUSHION_C2S_PORT:-5222}"
component_port="${CUSHION_COMPONENT_PORT:-5347}"
dist_port="${CUSHION_DIST_PORT:-25347}"
referee_bin="${CUSHION_REFEREE:-$root/build/server/cushion_referee}"
database="${CUSHION_REFEREE_DATABASE:-$folder/referee.sqlite}"

# Debian's ejabberdctl knows where ejabberd's Erlang applications are installed.
erl_libs="$(sed -n "s/^ERL_LIBS='\{0,1\}\([^']*\)'\{0,1\}$/\1/p" /usr/sbin/ejabberdctl 2>/dev/null | head -n 1)"
if [ -z "$erl_libs" ] || ! command -v erl >/dev/null; then
  echo "server: ejabberd is not installed (make setup installs it)" >&2
  exit 1
fi
if [ ! -x "$referee_bin" ]; then
  echo "server: no referee at $referee_bin (make server builds it)" >&2
  exit 1
fi

mkdir -p "$folder/spool" "$folder/logs"
chmod 700 "$folder"
# The component secret and the Erlang cookie are made once and stay private to the folder.
for secret in component.secret erlang.cookie; do
  if [ ! -s "$folder/$secret" ]; then
    (umask 077; od -An -N16 -tx1 /dev/urandom | tr -d ' \n' > "$folder/$secret")
  fi
done
sed -e "s/@LOGLEVEL@/info/" -e "s/@DOMAIN@/$domain/g" -e "s/@LISTEN_IP@/$listen_ip/g" \
    -e "s/@C2S_PORT@/$c2s_port/g" -e "s/@COMPONENT_PORT@/$component_port/g" \
    -e "s/@REFEREE_JID@/referee.$domain/g" -e "s/@MUC_DOMAIN@/rooms.$domain/g" \
    -e "s/@COMPONENT_SECRET@/$(cat "$folder/component.secret")/g" \
    "$root/server/ejabberd.yml" > "$folder/ejabberd.yml"

pids=()
stop() {
  trap - INT TERM EXIT
  echo "server: stopping"
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  wait || true
}
trap 'stop; exit 0' INT TERM
trap stop EXIT

# erl directly rather than ejabberdctl, which as root switches user with su and so drops the
# open-file limit. Each child leads its own process group, so one signal stops all of its
# helpers, and the terminal's Ctrl-C reaches only this script.
EJABBERD_CONFIG_PATH="$folder/ejabberd.yml" EJABBERD_LOG_PATH="$folder/logs/ejabberd.log" \
ERL_CRASH_DUMP="$folder/logs/erl_crash.dump" ERL_LIBS="$erl_libs" ERL_DIST_PORT="$dist_port" \
ERL_MAX_PORTS=65536 HOME="$folder" \
  setsid erl -sname "cushion-$dist_port@localhost" -noinput +K true +P 250000 \
    +sbwt none +sbwtdcpu none +sbwtdio none \
    -erl_epmd_port "$dist_port" -start_epmd false -setcookie "$(cat "$folder/erlang.cookie")" \
    -mnesia dir "\"$folder/spool\"" -s ejabberd &
pids+=($!)

for _ in $(seq 1 300); do
  if (exec 3<>"/dev/tcp/$listen_ip/$component_port") 2>/dev/null; then break; fi
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "server: ejabberd exited; see $folder/logs" >&2
    exit 1
  fi
  sleep 0.1
done
echo "server: ejabberd serves $domain on $listen_ip:$c2s_port (logs in $folder/logs)"

setsid "$referee_bin" --host "$listen_ip" --port "$component_port" --domain "$domain" \
  --secret-file "$folder/component.secret" --database "$database" &
pids+=($!)
echo "server: referee.$domain is up; Ctrl-C stops both"

# Either one ending by itself ends the server.
wait -n || true
echo "server: ejabberd or the referee ended by itself; see $folder/logs" >&2
exit 1
