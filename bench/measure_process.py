"""Measures the real reader as a process, against the floor of this machine: a loop that
only sleeps to each sixtieth of a second, run in the same window of time as the reader.

    python3 bench/measure_process.py BUILD_DIR ISSUE_DIR [--seconds 20] [--rounds 5]
                                     [--idle-off] [--baseline OTHER_MOXEL]

Every case runs once a round, the rounds interleaved, and the figures are medians over the
rounds: the machine is shared, and a slow minute then spoils one round of every case
instead of all rounds of one. The X server's CPU is counted on its own; start-up is timed
to the first window the server maps. --idle-off adds the reader with the idle wait off,
--baseline another build of the reader (say, the one before a change) beside this one.
"""
import argparse
import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "host"))
import xvfb  # noqa: E402

# Targets as ratios to the floor; None: compared with the baseline instead.
CASES = [
    # name, quicksetup keys, what happens during the window, target ratio
    ("contents, silence", "5", None, 1.0),
    ("contents, music (choice 2, rate 9, disk audio)", "2912", None, 3.0),
    ("a contents page turned every 0.5 s", "5", "turns", None),
    ("a key held in a wait, silence", "5", "hold", None),
]


def cpu_seconds(pid):
    """Time on a CPU of all the process's threads, from the scheduler's nanosecond count:
    the tick-based counts of /proc/PID/stat are too coarse for a tenth of a percent."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def time_to_dialog(moxel, issue, env):
    best = None
    for _ in range(5):
        start = time.perf_counter()
        proc = subprocess.Popen([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        while "quicksetup" not in proc.stdout.readline():
            pass
        took = (time.perf_counter() - start) * 1000
        proc.kill()
        proc.wait()
        best = took if best is None else min(best, took)
    return best


def time_to_window(moxel, issue, env, mapwait):
    """From starting the process (sound off chosen at once) to the server mapping its
    window, in milliseconds."""
    with xvfb.running([mapwait], env=env, stdout=subprocess.PIPE, text=True) as watcher:
        assert watcher.stdout.readline().strip() == "ready"
        start = time.monotonic()
        with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.DEVNULL, text=True) as proc:
            proc.stdin.write("5")
            proc.stdin.flush()
            mapped = int(watcher.stdout.readline()) / 1e6
            win = xvfb.window(env, timeout=60)
            time.sleep(2.0)  # Esc is the program's once it browses
            leave(env, win, proc)
    return (mapped - start) * 1000


def turn_pages(env, win, stop):
    """Right five times, Left five times, and again, one every half second."""
    subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, stderr=subprocess.DEVNULL)
    due = time.monotonic()
    n = 0
    while not stop.is_set():
        key = "Right" if (n // 5) % 2 == 0 else "Left"
        # Held for a tenth of a second, as a hand does: a tap shorter than a frame may come
        # and go between two looks of the program and never be seen.
        subprocess.run(["xdotool", "keydown", "--window", win, key], env=env, check=True)
        stop.wait(0.1)
        subprocess.run(["xdotool", "keyup", "--window", win, key], env=env, check=True)
        n += 1
        due += 0.5
        stop.wait(max(0.0, due - time.monotonic()))


def leave(env, win, proc):
    """Esc until the reader ends: a key that comes and goes inside a page's flash is never
    seen, as on the real machine."""
    for _ in range(10):
        xvfb.key(env, win, "Escape")
        try:
            proc.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            pass
    raise RuntimeError("the reader did not leave on Esc")


def session(moxel, issue, env, floor, keys, action, seconds):
    """The reader's, the floor loop's and the X server's CPU over the same window, in
    percent of a core, and the reader's peak memory."""
    with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True) as proc:
        proc.stdin.write(keys)
        proc.stdin.flush()
        try:
            win = xvfb.window(env, timeout=30)
        except RuntimeError:
            proc.kill()
            raise RuntimeError(f"no window (exit {proc.wait()}): {proc.stderr.read().strip()[-300:]}")
        time.sleep(3.0)  # the fade-in and the first page
        stop = threading.Event()
        turner = None
        if action == "hold":
            subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "keydown", "--window", win, "Right"], env=env, check=True)
            time.sleep(1.0)
        elif action == "turns":
            turner = threading.Thread(target=turn_pages, args=(env, win, stop))
            turner.start()
            time.sleep(1.0)
        server = int(env["MOXEL_BENCH_XSERVER"])
        with xvfb.running([floor]) as looper:
            before = (cpu_seconds(proc.pid), cpu_seconds(looper.pid), cpu_seconds(server))
            time.sleep(seconds)
            after = (cpu_seconds(proc.pid), cpu_seconds(looper.pid), cpu_seconds(server))
        peak = peak_rss_mb(proc.pid)
        if turner:
            stop.set()
            turner.join()
        if action == "hold":
            subprocess.run(["xdotool", "keyup", "--window", win, "Right"], env=env, check=True)
            time.sleep(1.0)
        leave(env, win, proc)
    used = [100.0 * (a - b) / seconds for a, b in zip(after, before)]
    return used[0], used[1], used[2], peak


def attempt(measure, tries=3):
    """A measurement again when the reader found no display: on a loaded machine the X
    server now and then refuses a connection, and the reader then ends with 50."""
    for n in range(tries):
        try:
            return measure()
        except RuntimeError as e:
            if n == tries - 1:
                raise
            print(f"  again: {e}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("issue")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle-off", action="store_true")
    parser.add_argument("--baseline")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    issue = os.path.abspath(args.issue)
    moxel = os.path.join(build, "moxel")
    floor = os.path.join(build, "bench", "moxel_floor")
    mapwait = os.path.join(build, "bench", "moxel_mapwait")

    readers = [("this build", moxel, {})]
    if args.idle_off:
        readers.append(("idle wait off", moxel, {"MOXEL_IDLE_WAIT": "0"}))
    if args.baseline:
        readers.append(("baseline", os.path.abspath(args.baseline), {}))

    servers = []
    with xvfb.display(servers=servers) as env:
        env = dict(env, MOXEL_SCALE="1", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null",
                   MOXEL_BENCH_XSERVER=str(servers[0].pid))
        print(f"start to the dialog: {time_to_dialog(moxel, issue, env):.1f} ms (best of 5)", flush=True)
        results = {}   # (reader, case) -> list of (reader %, floor %, server %)
        windows = {}   # reader -> start-up times
        peak = 0.0
        for round_ in range(args.rounds):
            for label, binary, extra in readers:
                windows.setdefault(label, []).append(
                    attempt(lambda: time_to_window(binary, issue, dict(env, **extra), mapwait)))
            for name, keys, action, _ in CASES:
                for label, binary, extra in readers:
                    r, f, x, mem = attempt(lambda: session(binary, issue, dict(env, **extra), floor, keys,
                                                           action, args.seconds))
                    results.setdefault((label, name), []).append((r, f, x))
                    if label == "this build":
                        peak = max(peak, mem)
                    print(f"  round {round_ + 1}, {label}, {name}: reader {r:.2f} %, floor {f:.2f} %, "
                          f"X server {x:.2f} %", flush=True)

    med = statistics.median
    print()
    print(f"Medians of {args.rounds} interleaved rounds of {args.seconds:.0f} s, CPU in % of one core; "
          "the ratio is the reader's CPU over the floor loop's in the same window.")
    floors = [f for runs in results.values() for _, f, _ in runs]
    print(f"floor, a loop that only sleeps to each 1/60 s: {med(floors):.3f} % "
          f"({min(floors):.3f} .. {max(floors):.3f})")
    for label, _, _ in readers:
        print(f"start to the first mapped window, {label}: {med(windows[label]):.0f} ms")
    met = True
    for name, _, _, target in CASES:
        print(name)
        for label, _, _ in readers:
            runs = results[(label, name)]
            ratios = [r / f for r, f, _ in runs if f > 0]
            ratio = med(ratios) if ratios else float("nan")
            line = (f"  {label:14s} reader {med([r for r, _, _ in runs]):.3f} %  "
                    f"ratio to the floor {ratio:.2f}  X server {med([x for _, _, x in runs]):.3f} %")
            if label == "this build" and target is not None:
                ok = ratio <= target
                met = met and ok
                line += f"  (target at most {target:.1f}: {'met' if ok else 'NOT MET'})"
            print(line)
    print(f"peak resident memory of a session: {peak:.1f} MB")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
