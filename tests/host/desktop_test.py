"""The reader as a desktop program, under Xvfb: started from its menu entry without a
terminal, read with keys alone, a window that cannot be stuck, the screen saved with F12.

desktop_test.py entry CMAKE BUILD_DIR FONT_SOURCE OUT_DIR
desktop_test.py pointer|screenshot|fullscreen|memory MOXEL ISSUE_DIR RIGFRAMES OUT_DIR
desktop_test.py starts|dropped MOXEL ISSUE_DIR
"""
import contextlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import install_test  # noqa: E402
import terminal_test  # noqa: E402
import xvfb  # noqa: E402

GREY = b"\xaa\xaa\xaa"


def rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout


# The pointer's sprite at rest shows only its top row, on the last line. The rig's clock is
# exact, and after a key's release its frames can fall between the pointer's removal and
# its redrawing, which a real clock's wake-up never hits: that row is not compared.
REST_ROW = {479 * 640 + x for x in range(20, 36)}


def differing(a, b, ignore=frozenset()):
    assert len(a) == len(b), (len(a), len(b))
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3] and i // 3 not in ignore)


def font_shapes(source):
    """The issue font's glyph source: code -> 16 rows, the leftmost pixel in bit 7."""
    glyphs, rows = {}, None
    with open(source, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith(";"):
                continue
            if line.startswith("glyph 0x"):
                rows = glyphs.setdefault(int(line[8:10], 16), [])
            else:
                rows.append(int(line.replace("#", "1").replace(".", "0"), 2))
    return glyphs


def read_text_screen(png, font):
    """The text screen in a 640 x 480 picture, read back cell by cell against the font: its
    rows without trailing blanks or trailing empty rows, and the cursor's cell if shown."""
    data = rgb(png)
    assert len(data) == 640 * 480 * 3, len(data)
    assert set(data[i:i + 3] for i in range(0, len(data), 3)) <= {GREY, b"\0\0\0"}, "not grey on black"
    by_shape = {}
    for code in list(range(0x20, 0x7F)) + list(range(0x20)) + list(range(0x7F, 0x100)):
        by_shape.setdefault(tuple(font[code]), code)
    rows, cursor = [], None
    for r in range(25):
        text = ""
        for c in range(80):
            shape = []
            for line in range(16):
                at = ((40 + r * 16 + line) * 640 + c * 8) * 3
                shape.append(sum(0x80 >> x for x in range(8) if data[at + x * 3:at + x * 3 + 3] == GREY))
            code = by_shape.get(tuple(shape))
            if code is None and shape[13] == shape[14] == 0xFF:
                cursor = (r, c)  # mode 3's underline over a blank cell
                code = by_shape.get(tuple(shape[:13] + [0, 0] + shape[15:]))
            text += chr(code) if code is not None and 0x20 <= code < 0x7F else "?"
        rows.append(text.rstrip())
    while rows and not rows[-1]:
        rows.pop()
    return rows, cursor


def terminal_screen(transcript):
    """What a terminal shows after the program's output: the lines after its last clear."""
    text = transcript.decode(errors="replace").split("\x1b[2J")[-1]
    lines = text.split("\r\n")
    while lines and not lines[-1]:
        lines.pop()
    return lines


def terminal_dialog(moxel, cwd, env, keys):
    """The quicksetup in a terminal: the screen before any key and, when `keys` end the
    reader, the screen after them, what standard error got and the exit code."""
    term = terminal_test.Terminal()
    proc = term.start([moxel], cwd, env)
    try:
        first = terminal_test.read_until(term.master, "5  No sound - no quality")
        rest = b""
        if keys:
            os.write(term.master, keys.encode())
            proc.wait(timeout=10)
            while True:
                try:
                    if not terminal_test.select.select([term.master], [], [], 0.2)[0]:
                        break
                    chunk = os.read(term.master, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                rest += chunk
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        term.close()
    told = proc.stderr.read().decode().splitlines()
    return terminal_screen(first), terminal_screen(first + rest), told, proc.returncode


def exec_line(prefix):
    entry = open(os.path.join(prefix, "share/applications/moxel.desktop")).read()
    return shlex.split(re.search(r"^Exec=(.*)$", entry, re.M).group(1))


def press(env, win, *keys):
    """Keys typed in the window; the last may end the program, and its window with it."""
    subprocess.run(["xdotool", "windowactivate", "--sync", win], env=env, check=False, stderr=subprocess.DEVNULL)
    for k in keys:
        subprocess.run(["xdotool", "key", "--window", win, k], env=env, check=False, stderr=subprocess.DEVNULL)
        time.sleep(0.15)


def entry(cmake, build, font_source, out):
    """The installed menu entry's command, started as a desktop starts it (no terminal,
    standard input /dev/null) under a window manager: the quicksetup in the window, reading
    as the terminal's dialog does; keys typed there answer it; the contents appear; Esc
    ends with 0. Without an audio device, 2 9 1 2: the player's message, the reason and
    the end line stay in the window until a key, or closing the window, ends the reader
    with 250."""
    font = font_shapes(font_source)
    rest_frames(os.path.join(build, "tests/host/rigframes"), os.path.join(build, "issue"), out)
    home = tempfile.mkdtemp(prefix="moxel-home-")
    try:
        # The project's source holds issue/font/glyphs.txt.
        source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(font_source))))
        with install_test.installed(cmake, build, source) as prefix:
            command = exec_line(prefix)
            assert command[0] == os.path.join(prefix, "bin/moxel") and command[1:] == ["--console", "window"], command
            with xvfb.display() as env, xvfb.window_manager(env):
                env = dict(env, MOXEL_SCALE="1", HOME=home)
                subprocess.run(["xdotool", "mousemove", "0", "0"], env=env, check=True)
                # The last screen ends with a key, or with the window closed (openbox's Alt+F4).
                for audio, keys, code, end_with in [("dummy", "5", 0, "Escape"), ("none-such", "2912", 250, "space"),
                                                    ("none-such", "2912", 250, "alt+F4")]:
                    env["SDL_AUDIODRIVER"] = audio
                    # The terminal's dialog for the same keys (up to the window, where that opens).
                    before, after, told, ended = terminal_dialog(command[0], "/", env, "" if code == 0 else keys)
                    assert code == 0 or ended == code, (keys, ended, told)
                    with xvfb.running(command, cwd="/", env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE) as proc:
                        win = xvfb.window(env)
                        shot = os.path.join(out, f"entry-{keys}-{end_with}-dialog.png")
                        xvfb.screenshot(env, win, shot)
                        shown, _ = read_text_screen(shot, font)
                        assert shown == before, f"the window shows {shown}, the terminal {before}"
                        press(env, win, *keys)
                        time.sleep(2.5)  # the fade-in, or the last screen
                        shot = os.path.join(out, f"entry-{keys}-{end_with}-after.png")
                        xvfb.screenshot(env, win, shot)
                        if code == 0:
                            differ = differing(rgb(shot), rgb(os.path.join(out, "rig-rest-cover.png")))
                            assert differ == 0, f"the contents: {differ} pixels differ from the rig's frame"
                            press(env, win, end_with)
                        else:
                            shown, _ = read_text_screen(shot, font)
                            end = f"The reader has ended (exit code {code}). Press a key or close the window."
                            assert shown == after + told + [end], f"the window shows {shown}; the terminal " \
                                                                  f"{after}, standard error {told}"
                            assert proc.poll() is None, "the reader did not wait for a key"
                            press(env, win, end_with)
                        stdout, stderr = proc.communicate(timeout=10)
                        assert proc.returncode == code, (keys, proc.returncode, stderr)
                        assert stdout == b"", f"the console wrote to standard output: {stdout!r}"
    finally:
        shutil.rmtree(home)


def rest_frames(rigframes, issue, out):
    os.makedirs(out, exist_ok=True)
    subprocess.run([rigframes, issue, out, "rest"], check=True)


@contextlib.contextmanager
def reader_at_rest(moxel, issue):
    """The reader at its first page in a window, the X pointer in a corner away from it since
    before it started: (env, win, proc)."""
    with xvfb.display(resets=False) as env:
        env = dict(env, SDL_AUDIODRIVER="dummy")
        subprocess.run(["xdotool", "mousemove", "1279", "1023"], env=env, check=True)
        with xvfb.running([moxel, "--keys", "5", "--scale", "1"], cwd=issue, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL) as proc:
            win = xvfb.window(env)
            time.sleep(2.5)
            yield env, win, proc


def pointer(moxel, issue, rigframes, out):
    """The X pointer in a corner away from the window from the start: keys alone choose the
    rows (Up then Enter opens the help; Down moves the highlight), each view equal to the
    rig's frame with the pointer at rest."""
    rest_frames(rigframes, issue, out)
    with reader_at_rest(moxel, issue) as (env, win, proc):
        for name, key in [("cover", None), ("up", "Up"), ("help1", "Return"), ("back", "Escape"),
                          ("down", "Down")]:
            if key:
                xvfb.key(env, win, key)
                time.sleep(1.0)
            shot = os.path.join(out, f"win-rest-{name}.png")
            xvfb.screenshot(env, win, shot)
            differ = differing(rgb(shot), rgb(os.path.join(out, f"rig-rest-{name}.png")), REST_ROW)
            assert differ == 0, f"{name}: {differ} pixels differ from the rig's frame"
        press(env, win, "Escape", "Escape")
        proc.wait(timeout=10)
        assert proc.returncode == 0, proc.returncode


def window_icon(env, win):
    """The window's icon as the window manager reads it: (side, RGBA bytes)."""
    out = subprocess.run(["xprop", "-id", win, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], env=env,
                         capture_output=True, text=True, check=True).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    side = values[0]
    assert values[1] == side and len(values) == 2 + side * side, values[:2]
    argb = values[2:]
    return side, bytes(b for v in argb for b in (v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24 & 255))


def screenshot(moxel, issue, rigframes, out):
    """The window's icon is the reader's installed icon, pixel for pixel. F12 saves the
    screen into the pictures folder (xdg-user-dir's, else the home folder) as a PNG equal to
    the rig's frame of the same page, says where on standard error, and never reaches the
    program."""
    rest_frames(rigframes, issue, out)
    home = tempfile.mkdtemp(prefix="moxel-home-")
    try:
        pictures = os.path.join(home, "Bilder")
        for named in [False, True]:
            if named:
                os.makedirs(os.path.join(home, ".config"))
                os.makedirs(pictures)
                with open(os.path.join(home, ".config/user-dirs.dirs"), "w") as f:
                    f.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')
            folder = pictures if named else home
            with xvfb.display(resets=False) as env:
                env = dict(env, SDL_AUDIODRIVER="dummy", HOME=home)
                env.pop("XDG_CONFIG_HOME", None)
                subprocess.run(["xdotool", "mousemove", "1279", "1023"], env=env, check=True)
                with xvfb.running([moxel, "--keys", "5", "--scale", "1"], cwd=issue, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True) as proc:
                    win = xvfb.window(env)
                    side, icon = window_icon(env, win)
                    installed = os.path.join(os.path.dirname(issue), "icons", f"{side}x{side}", "apps", "moxel.png")
                    made = subprocess.run(["convert", installed, "-depth", "8", "rgba:-"], capture_output=True,
                                          check=True).stdout
                    assert icon == made, f"the window's icon is not {installed}"
                    time.sleep(2.5)
                    xvfb.key(env, win, "F12")
                    xvfb.key(env, win, "F12")  # a second in the same second is kept beside it
                    time.sleep(0.5)
                    press(env, win, "Escape")
                    _, err = proc.communicate(timeout=10)
                    assert proc.returncode == 0, (proc.returncode, err)
            saved = re.findall(r"^moxel: the screen is saved as (.*)$", err, re.M)
            assert len(saved) == 2, err
            for path in saved:
                assert os.path.dirname(path) == folder, (path, folder)
                assert re.fullmatch(r"moxel-\d{8}-\d{6}(-2)?\.png", os.path.basename(path)), path
                ident = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True)
                assert ident.stdout == "640 480", ident.stdout
                differ = differing(rgb(path), rgb(os.path.join(out, "rig-rest-cover.png")))
                assert differ == 0, f"{path}: {differ} pixels differ from the rig's frame"
                os.remove(path)
    finally:
        shutil.rmtree(home)


def starts(moxel, issue):
    """Thirty readers one after another on one X server, each polled for its window and
    killed as soon as it shows, as test harnesses do: each start opens its window. (The
    server resets when its last client leaves; a reader that connects during the reset is
    dropped and tries again.)"""
    with xvfb.display() as env:
        env = dict(env, SDL_AUDIODRIVER="dummy")
        for i in range(30):
            proc = subprocess.Popen([moxel, "--keys", "5", "--scale", "1"], cwd=issue, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            shown = False
            deadline = time.time() + 20
            while not shown and proc.poll() is None and time.time() < deadline:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)], env=env,
                                       capture_output=True, text=True)
                shown = bool(found.stdout.strip())
                if not shown:
                    time.sleep(0.1)
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            assert shown, f"start {i}: no window, exit {proc.returncode}: {proc.stderr.read().decode()}"


def geometry(env, win):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], env=env, capture_output=True, text=True,
                         check=True).stdout
    values = dict(line.split("=") for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_for_size(env, win, size, timeout=5):
    deadline = time.time() + timeout
    while geometry(env, win)[2:] != size and time.time() < deadline:
        time.sleep(0.05)
    return geometry(env, win)[2:]


def twice_as_large(png):
    return subprocess.run(["convert", png, "-filter", "point", "-resize", "200%", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


def fullscreen(moxel, issue, rigframes, out):
    """Alt+Enter fills the screen, with the picture laid out for the window's real size,
    and Alt+Enter brings the window back, with a window manager and without one. 200
    presses in a row and then Esc: the reader ends within a second."""
    rest_frames(rigframes, issue, out)
    for managed in [False, True]:
        with xvfb.display(resets=False) as env:
            env = dict(env, SDL_AUDIODRIVER="dummy")
            subprocess.run(["xdotool", "mousemove", "1279", "1023"], env=env, check=True)
            manager = xvfb.window_manager(env) if managed else None
            if manager:
                manager.__enter__()
            try:
                with xvfb.running([moxel, "--keys", "5", "--scale", "1"], cwd=issue, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True) as proc:
                    win = xvfb.window(env)
                    time.sleep(2.5)
                    name = "managed" if managed else "bare"
                    for step in range(2):
                        xvfb.key(env, win, "alt+Return")
                        assert wait_for_size(env, win, (1280, 1024)) == (1280, 1024), (name, geometry(env, win))
                        # The window now lies under the X pointer: over the pointer's place at rest.
                        subprocess.run(["xdotool", "mousemove", "40", str(32 + 958)], env=env, check=True)
                        time.sleep(0.5)
                        shot = os.path.join(out, f"win-full-{name}.png")
                        xvfb.screenshot(env, win, shot)
                        picture = subprocess.run(["convert", shot, "-crop", "1280x960+0+32", "+repage", "-depth", "8",
                                                  "rgb:-"], capture_output=True, check=True).stdout
                        differ = differing(picture, twice_as_large(os.path.join(out, "rig-rest-cover.png")))
                        assert differ == 0, f"{name} full screen: {differ} pixels differ"
                        xvfb.key(env, win, "alt+Return")
                        assert wait_for_size(env, win, (640, 480)) == (640, 480), (name, geometry(env, win))
                        subprocess.run(["xdotool", "mousemove", "1279", "1023"], env=env, check=True)
                        time.sleep(0.5)
                    # Sent to the window itself, each delivered, 1 ms apart: far faster than a switch.
                    # (Sent as the keyboard's, X and SDL drop some while the window changes size.)
                    # They are merged, and Esc after them acts at once.
                    # Alt is held on the keyboard meanwhile, as a user holds it: each time the
                    # window comes under the pointer X tells SDL which keys are really down, and
                    # with none down SDL would let go of an Alt sent a moment before and hand its
                    # Enter to the program. A last Alt sent to the window lets go of it there too.
                    subprocess.run(["xdotool", "keydown", "alt"], env=env, check=True)
                    try:
                        subprocess.run(["xdotool", "key", "--window", win, "--delay", "1", "--repeat", "200",
                                        "alt+Return"], env=env, check=True)
                    finally:
                        subprocess.run(["xdotool", "keyup", "alt"], env=env, check=True)
                    subprocess.run(["xdotool", "key", "--window", win, "alt"], env=env, check=True)
                    sent = time.time()
                    subprocess.run(["xdotool", "key", "--window", win, "Escape"], env=env, check=True)
                    proc.wait(timeout=20)
                    took = time.time() - sent
                    assert proc.returncode == 0, (proc.returncode, proc.stderr.read())
                    # Within a second on a quiet machine (0.6 s, most of it the program's own fade
                    # to black); the fault this guards against took a minute. The bound leaves
                    # room for a loaded test machine without letting that fault through.
                    assert took < 3.0, f"{name}: Esc after 200 Alt+Enter took {took:.2f} s"
                    print(f"{name}: Esc after 200 Alt+Enter ended the reader in {took:.2f} s")
            finally:
                if manager:
                    manager.__exit__(None, None, None)


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s*(\d+)", f.read(), re.M).group(1))


def memory(moxel, issue, rigframes, out):
    """A window made far larger than the screen, as only a program can make it without a
    window manager, takes back the largest display's size, and holds no more memory than a
    window of that size, the picture shown at 2x."""
    rest_frames(rigframes, issue, out)
    with reader_at_rest(moxel, issue) as (env, win, proc):
        at_1x = resident_kb(proc.pid)
        subprocess.run(["xdotool", "windowmove", win, "0", "0"], env=env, check=True)
        # The window will lie under the X pointer: over the pointer's place at rest.
        subprocess.run(["xdotool", "mousemove", "40", str(32 + 958)], env=env, check=True)
        for width, height in [(16000, 12000), (32767, 32767)]:
            subprocess.run(["xdotool", "windowsize", win, str(width), str(height)], env=env, check=True)
            assert wait_for_size(env, win, (1280, 1024)) == (1280, 1024), geometry(env, win)
            time.sleep(1.5)
            resident = resident_kb(proc.pid)
            print(f"{width} x {height}: {resident / 1024:.1f} MB resident, {at_1x / 1024:.1f} MB at 1x")
            assert resident < 100 * 1024, f"{width} x {height}: {resident} kB resident"
            assert resident - at_1x < 64 * 1024, f"{width} x {height}: {resident - at_1x} kB more than at 1x"
            shot = os.path.join(out, f"win-{width}x{height}.png")
            xvfb.screenshot(env, win, shot)
            picture = subprocess.run(["convert", shot, "-crop", "1280x960+0+32", "+repage", "-depth", "8", "rgb:-"],
                                     capture_output=True, check=True).stdout
            differ = differing(picture, twice_as_large(os.path.join(out, "rig-rest-cover.png")))
            assert differ == 0, f"{width} x {height}: {differ} pixels differ"
            # Smaller again for the next size.
            subprocess.run(["xdotool", "windowsize", win, "640", "480"], env=env, check=True)
            assert wait_for_size(env, win, (640, 480)) == (640, 480), geometry(env, win)
        press(env, win, "Escape")
        proc.wait(timeout=10)
        assert proc.returncode == 0, proc.returncode


def dropped(moxel, issue):
    """A display that accepts connections and drops each before setting it up: tried again
    for about a second, then the reader ends with 50, saying what was tried."""
    import socket
    import threading
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    number = None
    for candidate in range(600 + os.getpid() % 300, 1000):
        if os.path.exists(f"/tmp/.X11-unix/X{candidate}"):
            continue
        try:
            server.bind(f"\0/tmp/.X11-unix/X{candidate}")  # the abstract socket Xlib tries first
        except OSError:
            continue
        number = candidate
        break
    assert number is not None, "no free display number"
    server.listen(16)
    accepted = []

    def drop():
        while True:
            try:
                conn, _ = server.accept()
            except OSError:
                return
            accepted.append(1)
            conn.close()

    threading.Thread(target=drop, daemon=True).start()
    try:
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env.update(DISPLAY=f":{number}", SDL_AUDIODRIVER="dummy")
        start = time.time()
        proc = subprocess.run([moxel, "--keys", "5", "--console", "terminal"], cwd=issue, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)
        took = time.time() - start
    finally:
        server.close()
    assert proc.returncode == 50, (proc.returncode, proc.stderr)
    assert re.search(rf"x11: .*\(the display :{number} accepts connections but set none up: tried \d+ times "
                     r"in 1\.\d s\)", proc.stderr), proc.stderr
    assert len(accepted) > 5, len(accepted)
    assert 0.9 < took < 3, f"took {took:.1f} s"


if __name__ == "__main__":
    {"entry": entry, "pointer": pointer, "screenshot": screenshot, "starts": starts, "fullscreen": fullscreen,
     "memory": memory, "dropped": dropped}[sys.argv[1]](*sys.argv[2:])
