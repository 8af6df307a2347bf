"""A virtual X display for the window tests, and xdotool to drive it."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time


@contextlib.contextmanager
def display(number=None, size="1280x1024x24", servers=None, resets=True):
    """A fresh Xvfb on a display number it picks itself, so a server left behind by an
    earlier run can never be mistaken for this one. (`number` is kept for callers.) The
    server's process is added to `servers` when that is given. An X server resets when its
    last client leaves, the pointer back in the middle of the screen: `resets=False` keeps
    what a short-lived client such as xdotool set up."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                               "-nolisten", "tcp"] + ([] if resets else ["-noreset"]), pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    if servers is not None:
        servers.append(server)
    try:
        with os.fdopen(read_end) as pipe:
            chosen = pipe.readline().strip()
        if not chosen:
            raise RuntimeError("Xvfb did not start")
        env = dict(os.environ, DISPLAY=f":{chosen}")
        yield env
    finally:
        server.terminate()
        server.wait()


@contextlib.contextmanager
def window_manager(env):
    """Debian's openbox on the display, as a desktop has one: it decorates, places and
    focuses windows and acts on a request for full screen. Ready once it has started."""
    ready = tempfile.mkdtemp(prefix="moxel-wm-")
    flag = os.path.join(ready, "started")
    wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {flag}"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 20
        while not os.path.exists(flag):
            if time.time() > deadline or wm.poll() is not None:
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)
        yield wm
    finally:
        wm.terminate()
        wm.wait()
        shutil.rmtree(ready)


def window(env, name="Moxel #04", timeout=20):
    """The id of the window with this name, once it is mapped and stays the same: the
    renderer may make the window anew right after it first appears."""
    deadline = time.time() + timeout
    last, since = None, time.time()
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             env=env, capture_output=True, text=True)
        ids = out.stdout.split()
        current = ids[-1] if ids else None
        if current != last:
            last, since = current, time.time()
        elif current is not None and time.time() - since > 0.5:
            return current
        time.sleep(0.05)
    raise RuntimeError(f"no window named {name!r}")


@contextlib.contextmanager
def running(args, **kwargs):
    """A process that is killed when the block is left early."""
    proc = subprocess.Popen(args, **kwargs)
    try:
        yield proc
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def key(env, win, *keys, delay_ms=120):
    subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, check=False,
                   stderr=subprocess.DEVNULL)
    for k in keys:
        subprocess.run(["xdotool", "keydown", "--window", win, k], env=env, check=True)
        time.sleep(delay_ms / 1000)
        subprocess.run(["xdotool", "keyup", "--window", win, k], env=env, check=True)
        time.sleep(delay_ms / 1000)


def click(env, win, x, y, hold_ms=150):
    """hold_ms=0: press and release in one go, as a touchpad's tap-to-click sends them."""
    subprocess.run(["xdotool", "mousemove", "--window", win, str(x), str(y)], env=env, check=True)
    time.sleep(0.1)
    if hold_ms == 0:
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)
    else:
        subprocess.run(["xdotool", "mousedown", "1"], env=env, check=True)
        time.sleep(hold_ms / 1000)
        subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)
    time.sleep(0.1)


def screenshot(env, win, path):
    """The window's pixels as a PNG. xwd fails at once on a window it cannot read, where
    import would fall back to waiting for a click."""
    dump = subprocess.run(["xwd", "-silent", "-id", win], env=env, capture_output=True, timeout=20)
    if dump.returncode != 0:
        raise RuntimeError(f"cannot read window {win}: {dump.stderr.decode(errors='replace')}")
    subprocess.run(["convert", "xwd:-", path], input=dump.stdout, check=True, timeout=20)
