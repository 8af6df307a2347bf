"""The real host in a window under Xvfb."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import xvfb  # noqa: E402


def keys(probe):
    with xvfb.display() as env:
        proc = subprocess.Popen([probe], env=env, stdout=subprocess.PIPE, text=True)
        assert proc.stdout.readline().strip() == "ready"
        win = xvfb.window(env)
        xvfb.key(env, win, "Left", "KP_Left", "Return", "Escape")
        out, _ = proc.communicate(timeout=20)
        got = out.split()
        # Separate cursor keys carry the E0h prefix; the keypad's do not.
        want = ["E0", "4B", "E0", "CB", "4B", "CB", "1C", "9C", "01", "81"]
        assert got == want, f"bytes {got}, expected {want}"
        assert proc.returncode == 0


def reader(moxel, issue):
    with xvfb.display() as env:
        env = dict(env, SDL_AUDIODRIVER="dummy", MOXEL_SCALE="1")
        proc = subprocess.Popen([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        proc.stdin.write("5")
        proc.stdin.flush()
        win = xvfb.window(env)
        time.sleep(2.0)  # the fade-in and the first page
        xvfb.key(env, win, "Escape")
        out, _ = proc.communicate(timeout=30)
        assert "Moxel #04 quicksetup" in out, out
        assert proc.returncode == 0, proc.returncode


def nodisplay(moxel, issue):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    proc = subprocess.run([moxel], cwd=issue, env=env, input="5", capture_output=True, text=True,
                          timeout=30)
    assert proc.returncode == 50, proc.returncode
    assert "Can't initialize VESA! Load your VESA driver first!" in proc.stdout, proc.stdout
    assert proc.stderr.strip(), "SDL's reason belongs on standard error"


if __name__ == "__main__":
    {"keys": keys, "reader": reader, "nodisplay": nodisplay}[sys.argv[1]](*sys.argv[2:])
