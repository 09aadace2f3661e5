#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring on the current session bus, so
# the keychain test talks to a real Secret Service. Without a keyring the
# command still runs; the keychain test then skips and says why.
set -uo pipefail

# A folder of its own, short enough for a socket in it: a socket's path has
# room for 107 bytes, and the keyring's control socket lies 31 below the
# folder (tmp.XXXXXXXXXX/keyring/control). Under a deeper TMPDIR it goes in /tmp.
short_folder() {
    local LC_ALL=C # counts bytes
    local parent=${TMPDIR:-/tmp}
    if [ $((${#parent} + 31)) -gt 107 ]; then
        parent=/tmp
    fi
    mktemp -d "$parent/tmp.XXXXXXXXXX"
}

# The folders made here and the keyring started here go once the command is
# over: the keyring first, so that it writes nothing after its folders went.
made_folders=()
keyring=
tidy_up() {
    if [ -n "$keyring" ] && [ "$(cat "/proc/$keyring/comm" 2>/dev/null)" = gnome-keyring-d ]; then
        kill "$keyring" 2>/dev/null
        for _ in $(seq 100); do
            kill -0 "$keyring" 2>/dev/null || break
            sleep 0.1
        done
    fi
    if [ ${#made_folders[@]} -gt 0 ]; then
        rm -rf "${made_folders[@]}"
    fi
}

if command -v gnome-keyring-daemon >/dev/null 2>&1 && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    trap tidy_up EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XDG_RUNTIME_DIR=$(short_folder)
        made_folders+=("$XDG_RUNTIME_DIR")
    fi
    export XDG_RUNTIME_DIR
    chmod 700 "$XDG_RUNTIME_DIR"
    # The keyring keeps its control socket in a runtime folder of its own:
    # one of the session's would meet the socket of the user's own keyring.
    keyring_runtime=$(short_folder)
    made_folders+=("$keyring_runtime")
    keyring_home=$(short_folder)
    made_folders+=("$keyring_home")
    export HOME_FOR_KEYRING="$keyring_home"
    # An empty password unlocks nothing and creates no login keyring, so
    # every store would wait for a prompt; this throwaway keyring gets a
    # random one.
    keyring_password=$(head -c 18 /dev/urandom | base64)
    if output=$(printf '%s' "$keyring_password" | env -u GNOME_KEYRING_CONTROL HOME="$keyring_home" \
            XDG_DATA_HOME="$keyring_home/.local/share" XDG_RUNTIME_DIR="$keyring_runtime" \
            gnome-keyring-daemon --unlock --components=secrets 2>/dev/null); then
        if [ -n "$output" ]; then
            eval "$(printf '%s\n' "$output" | sed 's/^/export /')"
        fi
        export PELLOR_TEST_KEYRING=1
        # It has left for the background; the bus knows which process it is.
        keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
            awk '{ print $2 }')
    fi
    "$@"
    exit
fi
exec "$@"
