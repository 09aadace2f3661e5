#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring on the current session bus, so
# the keychain test talks to a real Secret Service. Without a keyring the
# command still runs; the keychain test then skips and says why.
set -uo pipefail
if command -v gnome-keyring-daemon >/dev/null 2>&1 && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
    chmod 700 "$XDG_RUNTIME_DIR"
    keyring_home=$(mktemp -d)
    export HOME_FOR_KEYRING="$keyring_home"
    if output=$(printf '' | HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" \
            gnome-keyring-daemon --unlock --components=secrets 2>/dev/null); then
        eval "$(printf '%s\n' "$output" | sed 's/^/export /')"
        export PELLOR_TEST_KEYRING=1
    fi
fi
exec "$@"
