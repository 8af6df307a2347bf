"""The native reader's CPU in the contents, in silence, in a window under Xvfb: printed as
a percentage of a core, the median of three, for the web page's benchmark to set beside
the browser's.

    python3 bench/native_idle.py build/moxel build/issue [seconds]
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


def main():
    moxel, issue = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    results = []
    with xvfb.display() as env:
        env = dict(env, MOXEL_SCALE="1", SDL_AUDIODRIVER="dummy")
        for _ in range(3):
            with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, text=True) as proc:
                proc.stdin.write("5")
                proc.stdin.flush()
                win = xvfb.window(env)
                time.sleep(3.0)  # the fade-in and the first page
                before = cpu_seconds(proc.pid)
                time.sleep(seconds)
                results.append(100.0 * (cpu_seconds(proc.pid) - before) / seconds)
                xvfb.key(env, win, "Escape")
                proc.wait(timeout=20)
    print(f"{sorted(results)[1]:.2f}")


if __name__ == "__main__":
    main()
