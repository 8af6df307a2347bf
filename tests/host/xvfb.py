"""A virtual X display for the window tests, and xdotool to drive it."""
import contextlib
import os
import subprocess
import time


@contextlib.contextmanager
def display(number=97, size="1280x1024x24"):
    lock = f"/tmp/.X{number}-lock"
    if os.path.exists(lock):
        os.remove(lock)
    server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", size, "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=f":{number}")
    try:
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("Xvfb did not start")
        yield env
    finally:
        server.terminate()
        server.wait()


def window(env, name="Moxel #04", timeout=20):
    """The id of the first window with this name, once it is mapped."""
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", name],
                         env=env, capture_output=True, text=True, timeout=timeout)
    ids = out.stdout.split()
    if not ids:
        raise RuntimeError(f"no window named {name!r}")
    return ids[0]


def key(env, win, *keys, delay_ms=120):
    subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, check=False,
                   stderr=subprocess.DEVNULL)
    for k in keys:
        subprocess.run(["xdotool", "keydown", "--window", win, k], env=env, check=True)
        time.sleep(delay_ms / 1000)
        subprocess.run(["xdotool", "keyup", "--window", win, k], env=env, check=True)
        time.sleep(delay_ms / 1000)


def click(env, win, x, y, hold_ms=150):
    subprocess.run(["xdotool", "mousemove", "--window", win, str(x), str(y)], env=env, check=True)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mousedown", "1"], env=env, check=True)
    time.sleep(hold_ms / 1000)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)
    time.sleep(0.1)


def screenshot(env, win, path):
    subprocess.run(["import", "-window", win, path], env=env, check=True)
