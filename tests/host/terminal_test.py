"""The real host's terminal: however the reader ends, the terminal it ran in is left as it
was found, and a display that is not there ends the reader at once."""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(__file__))
import xvfb  # noqa: E402


def read_until(master, text, timeout=20):
    """What the reader wrote to the terminal, up to `text`."""
    out = b""
    deadline = time.time() + timeout
    while text.encode() not in out:
        if time.time() > deadline:
            raise AssertionError(f"no {text!r} on the terminal; it showed {out[-400:]!r}")
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                out += os.read(master, 4096)
            except OSError:
                break
    return out


def drain(master):
    try:
        while select.select([master], [], [], 0)[0]:
            if not os.read(master, 4096):
                return
    except OSError:
        pass


class Terminal:
    """A pseudo-terminal in the state a shell leaves it for a program: line by line, with echo."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)

    def start(self, args, cwd, env):
        return subprocess.Popen(args, cwd=cwd, env=env, stdin=self.slave, stdout=self.slave,
                                stderr=subprocess.PIPE, start_new_session=True)

    def unchanged(self):
        return termios.tcgetattr(self.slave) == self.before

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def window_phase(term, proc, env):
    read_until(term.master, "5  No sound")
    os.write(term.master, b"5")
    xvfb.window(env)
    time.sleep(1.5)  # the fade-in


def run_case(moxel, issue, name, action, expected):
    term = Terminal()
    with xvfb.display() as env:
        env = dict(env, SDL_AUDIODRIVER="dummy", MOXEL_SCALE="1")
        cwd = issue
        if action == "missing files":
            # A copy of the program in an empty folder: no issue folder beside it either, and
            # the same empty folder in place of the installed one, whatever this machine has.
            cwd = tempfile.mkdtemp(prefix="moxel-terminal-")
            moxel = shutil.copy(moxel, cwd)
            env["MOXEL_TEST_DATA_DIR"] = cwd
        if action == "no display":
            del env["DISPLAY"]
        if action == "no player":
            env["SDL_AUDIODRIVER"] = "none-such"

        proc = term.start([moxel], cwd, env)
        try:
            if action == "no display":
                read_until(term.master, "5  No sound")
                os.write(term.master, b"5")
            elif action == "no player":
                read_until(term.master, "5  No sound")
                os.write(term.master, b"2912")
            elif action.startswith("dialog "):
                read_until(term.master, "5  No sound")
                time.sleep(0.2)
                proc.send_signal(getattr(signal, action.split()[1]))
            elif action.startswith("window "):
                window_phase(term, proc, env)
                proc.send_signal(getattr(signal, action.split()[1]))
            elif action == "Esc":
                window_phase(term, proc, env)
                xvfb.key(env, xvfb.window(env), "Escape")
            proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            drain(term.master)
            if cwd != issue:
                shutil.rmtree(cwd)
    stderr = proc.stderr.read().decode(errors="replace")
    ok = term.unchanged()
    term.close()
    assert proc.returncode == expected, f"{name}: exit {proc.returncode}, expected {expected}; {stderr}"
    assert ok, f"{name}: the terminal was left changed"


def terminal(moxel, issue):
    cases = [
        ("Esc in the contents", "Esc", 0),
        ("the issue's files are not there", "missing files", 10),
        ("no display", "no display", 50),
        ("the sound card does not answer", "no player", 250),
        ("SIGTERM at the dialog", "dialog SIGTERM", -signal.SIGTERM),
        ("SIGHUP at the dialog", "dialog SIGHUP", -signal.SIGHUP),
        ("SIGQUIT at the dialog", "dialog SIGQUIT", -signal.SIGQUIT),
        ("SIGTERM in the window", "window SIGTERM", -signal.SIGTERM),
        ("SIGHUP in the window", "window SIGHUP", -signal.SIGHUP),
        ("SIGQUIT in the window", "window SIGQUIT", -signal.SIGQUIT),
    ]
    for name, action, expected in cases:
        print(name, flush=True)
        run_case(moxel, issue, name, action, expected)


def display_lost(moxel, issue):
    """The X server goes away under the window: the reader ends with its own code."""
    term = Terminal()
    servers = []
    with xvfb.display(servers=servers) as env:
        env = dict(env, SDL_AUDIODRIVER="dummy", MOXEL_SCALE="1")
        proc = term.start([moxel], issue, env)
        try:
            window_phase(term, proc, env)
            servers[0].kill()  # the server dies, as in a crash or a logout
            proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    drain(term.master)
    stderr = proc.stderr.read().decode(errors="replace")
    ok = term.unchanged()
    term.close()
    assert proc.returncode == 3, f"exit {proc.returncode}; {stderr}"
    assert "connection to the display was lost" in stderr, stderr
    assert ok, "the terminal was left changed"


def no_display(moxel, issue):
    """Without a window system the reader ends at once with 50, saying why, whatever video
    driver SDL would fall back to; the invisible drivers count only when named."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    cases = [
        ("no DISPLAY", {}, False),
        ("a DISPLAY nobody serves", {"DISPLAY": ":97"}, False),
        ("x11 named, no DISPLAY", {"SDL_VIDEODRIVER": "x11"}, False),
        ("standard output closed", {}, True),
    ]
    for name, extra, closed in cases:
        env = dict(base, **extra)
        stdout = subprocess.PIPE
        if closed:
            read_end, write_end = os.pipe()
            os.close(read_end)
            stdout = write_end
        start = time.time()
        proc = subprocess.run([moxel], cwd=issue, env=env, input=b"5", stdout=stdout,
                              stderr=subprocess.PIPE, timeout=10)
        if closed:
            os.close(write_end)
        took = time.time() - start
        assert proc.returncode == 50, f"{name}: exit {proc.returncode}"
        if not closed:
            assert b"Can't initialize VESA! Load your VESA driver first!" in proc.stdout, name
        assert b"moxel: no display: " in proc.stderr, (name, proc.stderr)
        assert took < 5, f"{name}: took {took:.1f} s"


if __name__ == "__main__":
    {"terminal": terminal, "displaylost": display_lost, "nodisplay": no_display}[sys.argv[1]](*sys.argv[2:])
