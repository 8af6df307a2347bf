"""Measures the real reader as a process, against the floor of this machine: a loop that
only sleeps to each sixtieth of a second, run in the same window of time as the reader.

    python3 bench/measure_process.py BUILD_DIR ISSUE_DIR [--seconds 20] [--rounds 5]
                                     [--idle-off] [--baseline OTHER_MOXEL] [--web SITE]

Every case runs once a round, the rounds interleaved, and the figures are medians over the
rounds: the machine is shared, and a slow minute then spoils one round of every case
instead of all rounds of one. CPU and wake-ups are the scheduler's counts over all of a
process's threads; with a floor near 0.2 % a ratio swings with the floor alone, so each is
printed beside the absolute figures. The X server's CPU is counted on its own; start-up is
timed to the first window the server maps. --idle-off adds the reader with the idle wait
off, --baseline another build of the reader (say, the one before a change) beside this one,
--web the web page (a built site) playing music in headless Chromium, all of Chromium's
processes counted, against the native reader's music in the same round, and beside it a
page that only plays a tone through an AudioWorklet at the same rate and latency: what the
browser's sound costs by itself.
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

MUSIC = "contents, music (choice 2, rate 9, disk audio)"
WEB_MUSIC = "the web page, music (choice 2, rate 9), all of Chromium"
TONE = "--tone"  # the browser's own floor for sound: a page whose AudioWorklet plays a tone
# The targets: at most this ratio to the floor, and at most this many wake-ups a second
# (None: no target).
CASES = [
    # name, quicksetup keys, what happens during the window, target ratio, target wake-ups
    ("contents, silence", "5", None, 0.2, 2.0),
    (MUSIC, "2912", None, 2.5, None),
    ("a contents page turned every 0.5 s", "5", "turns", 5.0, None),
    ("a key held in a wait, silence (the keyboard repeats)", "5", "hold", 1.5, None),
]
WEB_TARGET = 3.0  # the web page's music, at most this ratio to the native reader's


def usage(pid):
    """CPU seconds and wake-ups of all the process's threads: the scheduler's nanoseconds
    on a CPU (the tick-based counts of /proc/PID/stat are too coarse for a tenth of a
    percent), and the times a thread went to sleep and so woke again (its voluntary context
    switches; being preempted on a busy machine is not a wake-up)."""
    cpu, wakeups = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        wakeups += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return cpu / 1e9, wakeups


def descendants(pid):
    """The process and every process below it."""
    found = [pid]
    for p in found:
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    found.extend(int(c) for c in f.read().split())
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


def tree_usage(pid):
    cpu, runs = 0.0, 0
    for p in descendants(pid):
        try:
            c, r = usage(p)
        except (FileNotFoundError, ProcessLookupError):
            continue
        cpu += c
        runs += r
    return cpu, runs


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


def measure(pid, floor, server, seconds, of=usage):
    """Over the same window: `pid`'s CPU in percent of a core and its wake-ups a second, the
    floor loop's, and the X server's CPU."""
    with xvfb.running([floor]) as looper:
        before = (of(pid), usage(looper.pid), usage(server))
        time.sleep(seconds)
        after = (of(pid), usage(looper.pid), usage(server))
    cpu = [100.0 * (a[0] - b[0]) / seconds for a, b in zip(after, before)]
    wakeups = [(a[1] - b[1]) / seconds for a, b in zip(after, before)]
    return {"cpu": cpu[0], "wakeups": wakeups[0], "floor": cpu[1], "floor wakeups": wakeups[1], "server": cpu[2]}


def session(moxel, issue, env, floor, keys, action, seconds):
    """The reader's CPU and wake-ups, the floor loop's and the X server's CPU over the same
    window, and the reader's peak memory."""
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
        figures = measure(proc.pid, floor, server, seconds)
        figures["peak"] = peak_rss_mb(proc.pid)
        if turner:
            stop.set()
            turner.join()
        if action == "hold":
            subprocess.run(["xdotool", "keyup", "--window", win, "Right"], env=env, check=True)
            time.sleep(1.0)
        leave(env, win, proc)
    return figures


def web_session(site, floor, server, seconds):
    """All of Chromium's CPU and wake-ups while the page (or the tone's, for TONE) plays,
    beside the floor."""
    here = os.path.dirname(os.path.abspath(__file__))
    with xvfb.running(["node", os.path.join(here, "web_music.mjs"), site], stdin=subprocess.PIPE,
                      stdout=subprocess.PIPE, text=True) as driver:
        line = driver.stdout.readline().split()
        if not line or line[0] != "ready":
            raise RuntimeError(f"the page did not play: {' '.join(line)}")
        figures = measure(int(line[1]), floor, server, seconds, of=tree_usage)
        driver.stdin.write("done\n")
        driver.stdin.flush()
        dry = driver.stdout.readline().split()
        driver.wait(timeout=60)
    figures["dry"] = dry[1] if len(dry) > 1 else "unknown"
    return figures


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
    parser.add_argument("--only", help="only the cases whose name holds this")
    parser.add_argument("--web", action="append", default=[],
                        help="a built site; may be given again for another build of the page")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    issue = os.path.abspath(args.issue)
    moxel = os.path.join(build, "moxel")
    floor = os.path.join(build, "bench", "moxel_floor")
    mapwait = os.path.join(build, "bench", "moxel_mapwait")

    cases = [c for c in CASES if args.only is None or args.only in c[0] or c[0] == MUSIC and args.web]
    readers = [("this build", moxel, {})]
    if args.idle_off:
        readers.append(("idle wait off", moxel, {"MOXEL_IDLE_WAIT": "0"}))
    if args.baseline:
        readers.append(("baseline", os.path.abspath(args.baseline), {}))

    servers = []
    results = {}   # (reader, case) -> one dict of figures a round
    windows = {}   # reader -> start-up times
    with xvfb.display(servers=servers) as env:
        env = dict(env, MOXEL_SCALE="1", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null",
                   MOXEL_BENCH_XSERVER=str(servers[0].pid))
        server = servers[0].pid
        print(f"start to the dialog: {time_to_dialog(moxel, issue, env):.1f} ms (best of 5)", flush=True)
        for round_ in range(args.rounds):
            for label, binary, extra in readers:
                windows.setdefault(label, []).append(
                    attempt(lambda: time_to_window(binary, issue, dict(env, **extra), mapwait)))
            for name, keys, action, _, _ in cases:
                for label, binary, extra in readers:
                    got = attempt(lambda: session(binary, issue, dict(env, **extra), floor, keys, action,
                                                  args.seconds))
                    results.setdefault((label, name), []).append(got)
                    print(f"  round {round_ + 1}, {label}, {name}: reader {got['cpu']:.3f} %, "
                          f"{got['wakeups']:.1f} wake-ups/s, floor {got['floor']:.3f} %, "
                          f"X server {got['server']:.3f} %", flush=True)
            for site in args.web + ([TONE] if args.web else []):
                got = attempt(lambda: web_session(site if site == TONE else os.path.abspath(site), floor, server,
                                                  args.seconds))
                got["native"] = results[("this build", MUSIC)][-1]["cpu"]
                results.setdefault((site, WEB_MUSIC), []).append(got)
                print(f"  round {round_ + 1}, {site}, {WEB_MUSIC}: {got['cpu']:.3f} %, "
                      f"{got['wakeups']:.0f} wake-ups/s, floor {got['floor']:.3f} %, "
                      f"the native reader's music {got['native']:.3f} %, output ran dry {got['dry']} times",
                      flush=True)

    med = statistics.median
    print()
    print(f"Medians of {args.rounds} interleaved rounds of {args.seconds:.0f} s, CPU in % of one core, "
          "wake-ups a second; the ratio is the reader's CPU over the floor loop's in the same window.")
    floors = [r["floor"] for runs in results.values() for r in runs]
    floor_wakeups = [r["floor wakeups"] for runs in results.values() for r in runs]
    print(f"floor, a loop that only sleeps to each 1/60 s: {med(floors):.3f} % "
          f"({min(floors):.3f} .. {max(floors):.3f}), {med(floor_wakeups):.0f} wake-ups/s")
    for label, _, _ in readers:
        print(f"start to the first mapped window, {label}: {med(windows[label]):.0f} ms")
    met = True
    for name, _, _, target, wakeup_target in cases:
        print(name)
        for label, _, _ in readers:
            runs = results[(label, name)]
            ratio = med([r["cpu"] / r["floor"] for r in runs if r["floor"] > 0] or [float("nan")])
            wakeups = med([r["wakeups"] for r in runs])
            line = (f"  {label:14s} reader {med([r['cpu'] for r in runs]):.3f} %  {wakeups:.1f} wake-ups/s  "
                    f"ratio to the floor {ratio:.2f}  X server {med([r['server'] for r in runs]):.3f} %")
            if label == "this build":
                wanted = [f"ratio at most {target:.1f}"]
                ok = ratio <= target
                if wakeup_target is not None:
                    wanted.append(f"at most {wakeup_target:.0f} wake-ups/s")
                    ok = ok and wakeups <= wakeup_target
                met = met and ok
                line += f"  (target {', '.join(wanted)}: {'met' if ok else 'NOT MET'})"
            print(line)
    if args.web:
        print(WEB_MUSIC)
    if args.web:
        runs = results[(TONE, WEB_MUSIC)]
        print(f"  a page that only plays a tone (the browser's own sound): {med([r['cpu'] for r in runs]):.3f} %  "
              f"{med([r['wakeups'] for r in runs]):.0f} wake-ups/s  ratio to the native reader's music "
              f"{med([r['cpu'] / r['native'] for r in runs if r['native'] > 0] or [float('nan')]):.2f}")
    for site in args.web:
        runs = results[(site, WEB_MUSIC)]
        ratio = med([r["cpu"] / r["native"] for r in runs if r["native"] > 0] or [float("nan")])
        ok = ratio <= WEB_TARGET
        met = met and ok
        print(f"  {site}: {med([r['cpu'] for r in runs]):.3f} %  {med([r['wakeups'] for r in runs]):.0f} wake-ups/s  "
              f"ratio to the native reader's music {ratio:.2f} (to the floor "
              f"{med([r['cpu'] / r['floor'] for r in runs if r['floor'] > 0] or [float('nan')]):.1f})  "
              f"output ran dry {', '.join(str(r['dry']) for r in runs)} times  "
              f"(target at most {WEB_TARGET:.1f} times the native reader: {'met' if ok else 'NOT MET'})")
    peak = max(r["peak"] for (label, _), runs in results.items() if label == "this build" for r in runs)
    print(f"peak resident memory of a session: {peak:.1f} MB")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
