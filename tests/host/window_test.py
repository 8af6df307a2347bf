"""The real host in a window under Xvfb."""
import array
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import xvfb  # noqa: E402


def keys(probe):
    """A key pressed in the window reaches vector 9 as its set-1 make and break bytes."""
    with xvfb.display() as env:
        with xvfb.running([probe], env=env, stdout=subprocess.PIPE, text=True) as proc:
            assert proc.stdout.readline().strip() == "ready"
            win = xvfb.window(env)
            xvfb.key(env, win, "Left", "KP_Left", "Return", "alt+Return", "Escape")
            out, _ = proc.communicate(timeout=20)
            got = out.split()
            # Separate cursor keys carry the E0h prefix; the keypad's do not. Alt+Enter
            # belongs to the host (full screen): only the Alt reaches the program.
            want = ["E0", "4B", "E0", "CB", "4B", "CB", "1C", "9C", "38", "B8", "01", "81"]
            assert got == want, f"bytes {got}, expected {want}"
            assert proc.returncode == 0


def reader(moxel, issue):
    """The reader opens its window, runs start-up and shutdown, and exits with 0."""
    with xvfb.display() as env:
        env = dict(env, SDL_AUDIODRIVER="dummy", MOXEL_SCALE="1")
        with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, text=True) as proc:
            proc.stdin.write("5")
            proc.stdin.flush()
            win = xvfb.window(env)
            time.sleep(2.0)  # the fade-in and the first page
            # An instant tap, press and release in one go: it still acts, once.
            subprocess.run(["xdotool", "key", "--window", win, "Escape"], env=env, check=True)
            out, _ = proc.communicate(timeout=30)
            assert "Moxel #04 quicksetup" in out, out
            assert proc.returncode == 0, proc.returncode


def rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout


SHOTS = ["cover", "help1", "help2", "back"]


def drive(env, proc, out):
    """Opens the help from the cover, turns its page, switches to tune 2, goes back and leaves."""
    proc.stdin.write("2912")  # Sound Blaster Pro mono, 44 KHz, IRQ 2, port 220h
    proc.stdin.flush()
    win = xvfb.window(env)
    subprocess.run(["xdotool", "mousemove", "--window", win, "300", "420"], env=env, check=True)
    settle = 1.0
    time.sleep(2.0 + settle)
    xvfb.screenshot(env, win, f"{out}/win-cover.png")
    xvfb.key(env, win, "Up", "Return")
    time.sleep(settle)
    xvfb.screenshot(env, win, f"{out}/win-help1.png")
    xvfb.key(env, win, "Right")
    time.sleep(settle)
    xvfb.screenshot(env, win, f"{out}/win-help2.png")
    xvfb.key(env, win, "F2")
    time.sleep(settle)
    xvfb.key(env, win, "Escape")
    time.sleep(settle)
    xvfb.screenshot(env, win, f"{out}/win-back.png")
    xvfb.key(env, win, "Escape")
    proc.wait(timeout=30)
    assert proc.returncode == 0, proc.returncode


def endtoend(moxel, issue, rigframes, out):
    """A whole session in a real window with disk audio: the pages match the rig's frames
    pixel for pixel, the audio file holds music, and the exit code is 0."""
    os.makedirs(out, exist_ok=True)
    subprocess.run([rigframes, issue, out], check=True)
    audio = os.path.join(out, "audio.raw")
    with xvfb.display(number=94) as env:
        env = dict(env, MOXEL_SCALE="1", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
        with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True) as proc:
            try:
                drive(env, proc, out)
            except Exception:
                proc.kill()
                print("the reader said:", proc.communicate()[0][-2000:], "exit", proc.returncode)
                raise
    for name in SHOTS:
        window, expected = rgb(f"{out}/win-{name}.png"), rgb(f"{out}/rig-{name}.png")
        assert len(window) == len(expected) == 640 * 480 * 3, (name, len(window), len(expected))
        differ = sum(1 for i in range(0, len(window), 3) if window[i:i + 3] != expected[i:i + 3])
        assert differ == 0, f"{name}: {differ} pixels differ from the rig's frame"
    samples = array.array("h")
    with open(audio, "rb") as f:
        samples.frombytes(f.read())
    tenth = 4410
    loud = 0
    for start in range(0, len(samples) - tenth, tenth):
        chunk = samples[start:start + tenth]
        loud += (sum(s * s for s in chunk) / tenth) ** 0.5 / 32768 > 0.02
    assert loud >= 20, f"only {loud} tenths of a second of the audio file hold music"


if __name__ == "__main__":
    {"keys": keys, "reader": reader, "endtoend": endtoend}[sys.argv[1]](*sys.argv[2:])
