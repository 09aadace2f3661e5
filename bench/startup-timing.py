#!/usr/bin/env python3
"""Times the real pellor binary from exec to the first paint of its main
window with the selected board shown, next to an empty Qt Widgets window of
the same size, on an X server of its own under openbox.

Rounds are interleaved (empty window, empty store, full store, rotating the
order), and each figure is the median of the rounds. The full store holds 50
local boards of 1,000 items each. Run from the checkout after building:

    python3 bench/startup-timing.py [--build build] [--rounds 10]

Needs Xvfb, openbox and dbus-daemon (scripts/install-deps.sh installs them).
"""

import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import uuid


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    # A desktop session has its bus; without one, every D-Bus client would
    # spawn dbus-launch and time that instead.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        probe = subprocess.run(["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True)
        if "window id" in probe.stdout:
            break
        time.sleep(0.1)
    return display, [manager, bus, server]


def app_environment(home, display):
    environment = dict(os.environ)
    environment.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "PELLOR_QUIT_AFTER_FIRST_PAINT": "1",
        "PELLOR_STARTUP_TRACE": "1",
    })
    os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return environment


def timed_run(command, environment):
    """Seconds from exec to the first paint, which the process stamps with the
    monotonic clock, and the resident memory it reported (pellor only)."""
    began = time.clock_gettime(time.CLOCK_MONOTONIC)
    finished = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=120)
    if finished.returncode != 0:
        sys.exit(f"{command[0]} failed ({finished.returncode}):\n{finished.stderr}")
    painted = rss = None
    for line in finished.stderr.splitlines():
        if "pellor-startup: painted" in line:
            painted = int(line.split("monotonic")[1].split()[0]) / 1e6
            if " rss " in line:
                rss = int(line.split(" rss ")[1].split()[0])
    if painted is None:
        sys.exit(f"{command[0]} did not report its first paint:\n{finished.stderr}")
    return painted - began, rss


def fill_store(path, boards, items_per_board):
    """50 x 1,000 items of short markdown, as a long-time user's store looks."""
    words = ("call plan fix review draft ship book check email update write read "
             "buy clean **urgent** _later_ `code` [link](https://example.com) team").split()
    random.seed(7)
    database = sqlite3.connect(path)
    database.execute("DELETE FROM LocalBoard")
    database.execute("DELETE FROM LocalItem")
    now = int(time.time() * 1000)
    creator = str(uuid.uuid4()).upper()
    for board_index in range(boards):
        board_id = str(uuid.uuid4()).upper()
        database.execute(
            "INSERT INTO LocalBoard (id, name, createdAt, syncWithServer, updatedAt, deletedAt, createdBy, info, "
            "isActive, revision) VALUES (?, ?, ?, 0, ?, NULL, 'n/a', NULL, 1, 0)",
            (board_id, f"Board {board_index + 1}", now, now))
        rows = []
        for item_index in range(items_per_board):
            content = "- [ ] " + " ".join(random.choice(words) for _ in range(random.randint(4, 24)))
            status = ("TODO", "IN_PROGRESS", "DONE")[item_index % 3]
            stamp = now - item_index * 60000
            rows.append((str(uuid.uuid4()).upper(), content, status, board_id, creator, None, "me@example.com",
                         stamp, item_index, stamp, None, None, item_index, 1))
        database.executemany(
            'INSERT INTO LocalItem (id, content, status, boardId, createdBy, assignee, author, createdAt, "order", '
            "updatedAt, deletedAt, archivedAt, revision, didSync) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            rows)
    database.commit()
    database.close()


def idle_cpu_and_memory(pellor, environment, settle=3.0, window=5.0):
    """CPU seconds used over `window` once settled, and the resident MB then:
    every board is read by that time, not only the one painted first."""
    environment = dict(environment)
    environment.pop("PELLOR_QUIT_AFTER_FIRST_PAINT", None)
    process = subprocess.Popen([pellor], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)

        def cpu():
            with open(f"/proc/{process.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        def resident_mb():
            with open(f"/proc/{process.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) / 1024
            return 0

        before = cpu()
        time.sleep(window)
        return cpu() - before, resident_mb()
    finally:
        process.terminate()
        process.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=10)
    arguments = parser.parse_args()
    pellor = os.path.abspath(os.path.join(arguments.build, "src", "pellor"))
    empty_window = os.path.abspath(os.path.join(arguments.build, "bench", "EmptyWindowProbe"))
    for binary in (pellor, empty_window):
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build it first")

    display, servers = start_display()
    homes = [tempfile.mkdtemp(prefix="pellor-bench-") for _ in range(2)]
    try:
        empty_home, full_home = homes
        environments = {name: app_environment(home, display) for name, home in
                        (("empty store", empty_home), ("full store", full_home))}
        # One launch each makes the store and its first board.
        for environment in environments.values():
            timed_run([pellor], environment)
        fill_store(os.path.join(full_home, ".local/share/net.pellor/default.store"), 50, 1000)

        commands = {
            "empty window": ([empty_window], environments["empty store"]),
            "empty store": ([pellor], environments["empty store"]),
            "full store": ([pellor], environments["full store"]),
        }
        for command, environment in commands.values():  # warm the file cache
            timed_run(command, environment)
        times = {name: [] for name in commands}
        memory = {name: [] for name in commands}
        names = list(commands)
        for round_index in range(arguments.rounds):
            order = names[round_index % len(names):] + names[:round_index % len(names)]
            for name in order:
                elapsed, rss = timed_run(*commands[name])
                times[name].append(elapsed)
                if rss:
                    memory[name].append(rss)

        median = {name: statistics.median(values) * 1000 for name, values in times.items()}
        print(f"exec to first paint, median of {arguments.rounds} interleaved rounds:")
        for name in names:
            spread = f"{min(times[name]) * 1000:.0f}-{max(times[name]) * 1000:.0f}"
            print(f"  {name:13} {median[name]:7.1f} ms  (range {spread} ms)")
        print(f"  empty store / empty window: {median['empty store'] / median['empty window']:.2f}x  (target 1.5x)")
        print(f"  full store / empty store:   {median['full store'] / median['empty store']:.2f}x  (target 2x)")
        if memory["full store"]:
            print(f"  resident memory at first paint, full store: {statistics.median(memory['full store']) / 1024:.0f} MB")
        idle_cpu, resident = idle_cpu_and_memory(pellor, environments["full store"])
        print(f"  resident memory with every board read, full store: {resident:.0f} MB  (limit 150 MB)")
        print(f"  idle CPU over 5 s, full store: {idle_cpu:.2f} s")
    finally:
        for process in servers:
            process.terminate()
            process.wait(10)
        for home in homes:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
