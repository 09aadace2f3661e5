#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring on the current session bus, so
# the keychain test talks to a real Secret Service. Without a keyring the
# command still runs; the keychain test then skips and says why.
set -uo pipefail
# The folders made here go once the command is over.
made_folders=()
if command -v gnome-keyring-daemon >/dev/null 2>&1 && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XDG_RUNTIME_DIR=$(mktemp -d)
        made_folders+=("$XDG_RUNTIME_DIR")
    fi
    export XDG_RUNTIME_DIR
    chmod 700 "$XDG_RUNTIME_DIR"
    keyring_home=$(mktemp -d)
    made_folders+=("$keyring_home")
    export HOME_FOR_KEYRING="$keyring_home"
    # An empty password unlocks nothing and creates no login keyring, so
    # every store would wait for a prompt; this throwaway keyring gets a
    # random one.
    keyring_password=$(head -c 18 /dev/urandom | base64)
    if output=$(printf '%s' "$keyring_password" | HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" \
            gnome-keyring-daemon --unlock --components=secrets 2>/dev/null); then
        if [ -n "$output" ]; then
            eval "$(printf '%s\n' "$output" | sed 's/^/export /')"
        fi
        export PELLOR_TEST_KEYRING=1
    fi
fi
if [ ${#made_folders[@]} -eq 0 ]; then
    exec "$@"
fi
"$@"
status=$?
rm -rf "${made_folders[@]}"
exit "$status"
