"""Measures the real reader as a process: time to the dialog, idle CPU in the contents in
silence and with music, CPU while a key is held in a wait, and the peak resident memory.

    python3 bench/measure_process.py build/moxel build/issue [seconds]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "host"))
import xvfb  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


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


def session(moxel, issue, env, keys, seconds, hold=None):
    proc = subprocess.Popen([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, text=True)
    proc.stdin.write(keys)
    proc.stdin.flush()
    win = xvfb.window(env)
    time.sleep(3.0)  # the fade-in and the first page
    if hold:
        subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "keydown", "--window", win, hold], env=env, check=True)
        time.sleep(1.0)
    before = cpu_seconds(proc.pid)
    time.sleep(seconds)
    used = cpu_seconds(proc.pid) - before
    peak = peak_rss_mb(proc.pid)
    if hold:
        subprocess.run(["xdotool", "keyup", "--window", win, hold], env=env, check=True)
        time.sleep(1.0)
    xvfb.key(env, win, "Escape")
    proc.wait(timeout=20)
    return 100.0 * used / seconds, peak


def median_of(runs, measure):
    results = [measure() for _ in range(runs)]
    cpu = sorted(r[0] for r in results)
    return cpu[len(cpu) // 2], min(cpu), max(cpu), max(r[1] for r in results)


def main():
    moxel, issue = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    with xvfb.display(number=96) as env:
        env = dict(env, MOXEL_SCALE="1", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
        print(f"start to dialog: {time_to_dialog(moxel, issue, env):.1f} ms (best of 5)")
        peak = 0.0
        cases = [("contents, silence", "5", None),
                 ("contents, music (choice 2, rate 9, disk audio)", "2912", None),
                 ("a key held in a wait, silence", "5", "Right")]
        for name, keys, hold in cases:
            med, low, high, mem = median_of(runs, lambda: session(moxel, issue, env, keys, seconds, hold))
            peak = max(peak, mem)
            print(f"{name}: {med:.2f} % of a core over {seconds:.0f} s "
                  f"(median of {runs}; {low:.2f} .. {high:.2f})")
        print(f"peak resident memory of a session: {peak:.1f} MB")


if __name__ == "__main__":
    main()
