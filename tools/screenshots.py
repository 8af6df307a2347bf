"""Takes the README's screenshots from the real reader in a window under Xvfb.

    python3 tools/screenshots.py build/moxel build/issue docs
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "host"))
import xvfb  # noqa: E402

FLASH = 0.6  # a page change: 18 retraces and a little


def main():
    moxel, issue, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    with xvfb.display(number=95) as env:
        env = dict(env, SDL_AUDIODRIVER="dummy", MOXEL_SCALE="1")
        proc = subprocess.Popen([moxel], cwd=issue, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, text=True)
        proc.stdin.write("5")
        proc.stdin.flush()
        win = xvfb.window(env)
        time.sleep(0.35)
        xvfb.screenshot(env, win, f"{out}/fade-in.png")
        time.sleep(2.5)
        subprocess.run(["xdotool", "mousemove", "--window", win, "560", "300"], env=env, check=True)
        time.sleep(0.2)
        xvfb.screenshot(env, win, f"{out}/cover.png")
        # Contents page 3, row 10: the #rasterbar column; its page 3 has a picture.
        xvfb.key(env, win, "Right", delay_ms=350)
        time.sleep(FLASH)
        xvfb.key(env, win, "Right", delay_ms=350)
        time.sleep(FLASH)
        xvfb.screenshot(env, win, f"{out}/contents-regulars.png")
        xvfb.click(env, win, 40, 10 * 16 + 8)
        time.sleep(FLASH)
        subprocess.run(["xdotool", "mousemove", "--window", win, "300", "420"], env=env, check=True)
        for _ in range(2):
            xvfb.key(env, win, "Right", delay_ms=350)
            time.sleep(FLASH)
        xvfb.screenshot(env, win, f"{out}/article15-page3.png")
        # Down four times: article 19, the party report; its page 5 has a picture.
        for _ in range(4):
            xvfb.key(env, win, "Down", delay_ms=350)
            time.sleep(FLASH)
        for _ in range(4):
            xvfb.key(env, win, "Right", delay_ms=350)
            time.sleep(FLASH)
        xvfb.screenshot(env, win, f"{out}/article19-page5.png")
        xvfb.key(env, win, "Escape", delay_ms=350)
        time.sleep(FLASH)
        xvfb.key(env, win, "Escape", delay_ms=350)
        proc.wait(timeout=20)
        print("screenshots in", out, "- reader exit code", proc.returncode)
        return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
