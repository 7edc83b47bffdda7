#!/usr/bin/env bash
# The standalone program starts on a machine without audio devices (no JACK
# server, possibly no ALSA card), stays up, and ends on SIGTERM.
set -u
program="$1"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
# The update check of a fresh home goes to a closed loopback port, not the web.
export http_proxy="http://127.0.0.1:9" https_proxy="http://127.0.0.1:9" no_proxy="127.0.0.1,localhost"

"$program" > "$home/output.log" 2>&1 &
pid=$!
sleep 4

if ! kill -0 "$pid" 2> /dev/null; then
    echo "the program ended by itself:"
    cat "$home/output.log"
    exit 1
fi

kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2> /dev/null; then
    echo "the program did not end on SIGTERM"
    kill -KILL "$pid"
    exit 1
fi

wait "$pid" 2> /dev/null
exit 0
