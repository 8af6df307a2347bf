"""The real host in a window under Xvfb."""
import array
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import xvfb  # noqa: E402


def keys(probe):
    """A key pressed in the window reaches vector 9 as its set-1 make and break bytes."""
    home = tempfile.mkdtemp(prefix="moxel-home-")
    try:
        with xvfb.display() as env:
            env = dict(env, HOME=home)
            with xvfb.running([probe], env=env, stdout=subprocess.PIPE, text=True) as proc:
                assert proc.stdout.readline().strip() == "ready"
                win = xvfb.window(env)
                xvfb.key(env, win, "Left", "KP_Left", "Return", "alt+Return", "F12", "Escape")
                out, _ = proc.communicate(timeout=20)
                got = out.split()
                # Separate cursor keys carry the E0h prefix; the keypad's do not. Alt+Enter
                # and F12 belong to the host (full screen, the screenshot): only the Alt
                # reaches the program.
                want = ["E0", "4B", "E0", "CB", "4B", "CB", "1C", "9C", "38", "B8", "01", "81"]
                assert got == want, f"bytes {got}, expected {want}"
                assert proc.returncode == 0
    finally:
        shutil.rmtree(home)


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


def scaled_like_the_window(png, width, height):
    """The rig's frame scaled as the window scales it: pixels repeated to the next whole
    factor, then smoothly down to the size."""
    factor = -(-width // 640)
    return subprocess.run(["convert", png, "-filter", "point", "-resize", f"{factor * 100}%",
                           "-filter", "triangle", "-resize", f"{width}x{height}!", "-depth", "8",
                           "rgb:-"], capture_output=True, check=True).stdout


def mean_difference(a, b):
    assert len(a) == len(b), (len(a), len(b))
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def crop_rgb(png, width, height, x, y):
    return subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                           "rgb:-"], capture_output=True, check=True).stdout


def geometry(env, win):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], env=env,
                         capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=") for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def scaled(moxel, issue, rigframes, out):
    """On a laptop-sized screen the window opens at 1.5x; clicks land on the row and the
    button under the pointer; resized, the picture fills the window with its shape kept. Each view is compared with the rig's frame scaled the same way."""
    os.makedirs(out, exist_ok=True)
    subprocess.run([rigframes, issue, out, "clicks"], check=True)
    # Smooth scaling is the renderer's and ImageMagick's, each its own: close, not equal.
    # A wrong page or a shifted picture differs by 20 and more.
    tolerance = 4.0
    with xvfb.display(size="1366x768x24") as env:
        env = dict(env, SDL_AUDIODRIVER="dummy")
        env.pop("MOXEL_SCALE", None)
        with xvfb.running([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                          stdout=subprocess.DEVNULL) as proc:
            proc.stdin.write(b"5")
            proc.stdin.flush()
            win = xvfb.window(env)
            assert geometry(env, win) == (960, 720), geometry(env, win)
            subprocess.run(["xdotool", "mousemove", "--window", win, "60", "468"], env=env, check=True)
            time.sleep(3.0)
            # The page turn is a tap: its press and release come in one go.
            views = [("cover", None, None), ("help1", (60, 468), 150), ("help2", (858, 606), 0)]
            for name, click, hold_ms in views:
                if click:
                    xvfb.click(env, win, *click, hold_ms=hold_ms)
                    time.sleep(1.0)
                shot = f"{out}/win-1.5x-{name}.png"
                xvfb.screenshot(env, win, shot)
                got = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True,
                                     check=True).stdout
                diff = mean_difference(got, scaled_like_the_window(f"{out}/rig-clicks-{name}.png", 960, 720))
                assert diff < tolerance, f"1.5x {name}: differs by {diff:.1f} on average"
            # Resized by hand: the picture fills the new size.
            subprocess.run(["xdotool", "windowmove", win, "0", "0"], env=env, check=True)
            subprocess.run(["xdotool", "windowsize", win, "1000", "750"], env=env, check=True)
            time.sleep(1.0)
            assert geometry(env, win) == (1000, 750), geometry(env, win)
            shot = f"{out}/win-1000x750.png"
            xvfb.screenshot(env, win, shot)
            got = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
            diff = mean_difference(got, scaled_like_the_window(f"{out}/rig-clicks-help2.png", 1000, 750))
            assert diff < tolerance, f"1000 x 750: differs by {diff:.1f} on average"
            # As wide as the screen (the size full screen has; Xvfb has no window manager to
            # make a window full screen): 1024 x 768 in the middle, black bars beside it.
            subprocess.run(["xdotool", "windowsize", win, "1366", "768"], env=env, check=True)
            time.sleep(1.0)
            assert geometry(env, win) == (1366, 768), geometry(env, win)
            shot = f"{out}/win-full.png"
            xvfb.screenshot(env, win, shot)
            middle = crop_rgb(shot, 1024, 768, 171, 0)
            diff = mean_difference(middle, scaled_like_the_window(f"{out}/rig-clicks-help2.png", 1024, 768))
            assert diff < tolerance, f"full screen: differs by {diff:.1f} on average"
            assert set(crop_rgb(shot, 171, 768, 0, 0)) == {0}, "the left bar is not black"
            xvfb.key(env, win, "Escape")
            time.sleep(1.0)
            xvfb.key(env, win, "Escape")
            proc.wait(timeout=30)
            assert proc.returncode == 0, proc.returncode


if __name__ == "__main__":
    {"keys": keys, "reader": reader, "endtoend": endtoend, "scaled": scaled}[sys.argv[1]](*sys.argv[2:])
