"""The reader installed like a program: into a fresh prefix, run from `/`.

install_test.py files|runs|agree CMAKE BUILD_DIR SOURCE_DIR
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import xvfb  # noqa: E402

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


@contextlib.contextmanager
def installed(cmake, build):
    prefix = tempfile.mkdtemp(prefix="moxel-install-")
    try:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        yield prefix
    finally:
        shutil.rmtree(prefix)


def run(args, **kwargs):
    return subprocess.run(args, cwd="/", capture_output=True, text=True, timeout=30, **kwargs)


def files(cmake, build, source):
    """Every file in its place; the desktop entry valid; the manual page renders; the icon
    is the cover picture at each size."""
    with installed(cmake, build) as p:
        for f in ["bin/moxel", "bin/moxel-unpack"]:
            assert os.access(os.path.join(p, f), os.X_OK), f
        for name in ["glomwick", "wickglom"]:
            with open(os.path.join(p, "share/moxel", name), "rb") as a, \
                    open(os.path.join(build, "issue", name), "rb") as b:
                assert a.read() == b.read(), name
        desktop = os.path.join(p, "share/applications/moxel.desktop")
        check = run(["desktop-file-validate", desktop])
        assert check.returncode == 0 and not check.stdout.strip(), check.stdout + check.stderr
        entry = open(desktop).read()
        # The installed program by its full path, its console in its own window.
        exec_line = f"Exec={os.path.join(p, 'bin/moxel')} --console window"
        assert "Terminal=false" in entry and exec_line in entry.splitlines() and "Icon=moxel" in entry, entry
        for size in ICON_SIZES:
            icon = os.path.join(p, f"share/icons/hicolor/{size}x{size}/apps/moxel.png")
            ident = run(["identify", "-format", "%w %h %[channels]", icon])
            assert ident.stdout.startswith(f"{size} {size} srgba"), (icon, ident.stdout)
        # The icon is the cover picture centred between transparent bars: at 48 pixels it
        # matches ImageMagick's own shrinking of the extracted cover (a flipped cover or
        # another picture differ by 0.25 and more).
        unpacked = tempfile.mkdtemp(prefix="moxel-unpack-")
        try:
            run([os.path.join(p, "bin/moxel-unpack"), os.path.join(p, "share/moxel/glomwick"),
                 "--extract", unpacked], check=True)
            reference = os.path.join(unpacked, "reference.png")
            run(["convert", os.path.join(unpacked, "picture3.png"), "-background", "none", "-gravity",
                 "center", "-extent", "320x320", "-filter", "box", "-resize", "48x48", reference], check=True)
            icon = os.path.join(p, "share/icons/hicolor/48x48/apps/moxel.png")
            compare = run(["compare", "-metric", "RMSE", reference, icon, "null:"])
            rmse = float(compare.stderr.split("(")[1].rstrip(")").strip())
            assert rmse < 0.03, f"the icon is not the cover picture: RMSE {rmse}"
            corner = run(["convert", icon, "-format", "%[pixel:p{0,0}]", "info:"]).stdout
            assert corner in ("srgba(0,0,0,0)", "none"), corner
        finally:
            shutil.rmtree(unpacked)
        man = run(["man", "-l", os.path.join(p, "share/man/man6/moxel.6")],
                  env=dict(os.environ, MANWIDTH="80"))
        assert man.returncode == 0, man.stderr
        assert not man.stderr.strip(), man.stderr  # groff says nothing about the source
        for section in ["NAME", "SYNOPSIS", "OPTIONS", "KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS"]:
            assert re.search(rf"^{section}$", man.stdout, re.M), section


def runs(cmake, build, source):
    """From `/`: the window opens and Esc leaves with 0; no display, 50; the issue's files
    gone, 10 with the missing file named on standard error."""
    with installed(cmake, build) as p:
        moxel = os.path.join(p, "bin/moxel")
        with xvfb.display() as env:
            env = dict(env, SDL_AUDIODRIVER="dummy")
            with xvfb.running([moxel, "--keys", "5", "--scale", "1", "--console", "terminal"], cwd="/", env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True) as proc:
                win = xvfb.window(env)
                time.sleep(2.0)  # the fade-in and the first page
                xvfb.key(env, win, "Escape")
                out, err = proc.communicate(timeout=30)
                assert "Moxel #04 quicksetup" in out, out
                assert proc.returncode == 0, (proc.returncode, err)

        nodisplay = {k: v for k, v in os.environ.items()
                     if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        proc = run([moxel, "--keys", "5"], env=nodisplay, stdin=subprocess.DEVNULL)
        assert proc.returncode == 50, (proc.returncode, proc.stdout, proc.stderr)
        assert "Can't initialize VESA! Load your VESA driver first!" in proc.stdout, proc.stdout

        data = os.path.join(p, "share/moxel")
        configured = re.search(r"\((/[^)]*)\)\.", run([moxel, "--help"]).stdout).group(1)
        if os.path.exists(os.path.join(configured, "glomwick")):
            print(f"skipped the missing-files run: {configured} holds an issue of its own")
            return
        os.rename(data, data + ".away")
        proc = run([moxel, "--keys", "5"], stdin=subprocess.DEVNULL)
        assert proc.returncode == 10, proc.returncode
        assert proc.stdout == "Fatal system error.\n\a\n", repr(proc.stdout)
        line = f"moxel: glomwick: not found in ., {p}/bin/issue, {data}, {configured}\n"
        assert proc.stderr == line, (proc.stderr, line)


def section(text, start, end):
    """The lines of `text` from the one matching `start` up to the next matching `end`."""
    m = re.search(start, text, re.M)
    assert m, start
    rest = text[m.end():].split("\n", 1)[-1]
    stop = re.search(end, rest, re.M)
    return rest[:stop.start()] if stop else rest


def agree(cmake, build, source):
    """--help, --version, the manual page and the README name the same options,
    environment variables, keys and exit codes."""
    with installed(cmake, build) as p:
        moxel = os.path.join(p, "bin/moxel")
        help_ = run([moxel, "--help"])
        version = run([moxel, "--version"])
        assert help_.returncode == 0 and version.returncode == 0
        assert help_.stderr == version.stderr == ""
        assert re.fullmatch(r"moxel \d+\.\d+\.\d+ - the reader of Moxel issue 04, May 1995\n", version.stdout)
        bad = run([moxel, "--scale", "0"])
        assert (bad.returncode, bad.stdout, bad.stderr.count("\n")) == (2, "", 1), bad
        man = run(["man", "-l", os.path.join(p, "share/man/man6/moxel.6")],
                  env=dict(os.environ, MANWIDTH="200")).stdout
    readme = open(os.path.join(source, "README.md")).read()
    text = help_.stdout

    options = re.findall(r"^  (?:-h, )?(--[a-z]+)", section(text, "^Options:", "^$"), re.M)
    variables = re.findall(r"^  (MOXEL_[A-Z_]+)", section(text, "^Environment:", "^$"), re.M)
    codes = re.findall(r"^  (\d+) ", section(text, "^Exit codes:", "^$"), re.M)
    keys = re.findall(r"Alt\+Enter|[A-Z][a-z]+|F\d+", " ".join(
        line[:15] for line in section(text, "^Keys:", "^$").splitlines() if "quicksetup" not in line))
    assert len(options) == 7 and len(variables) == 5 and len(codes) >= 7, (options, variables, codes)
    assert set(keys) >= {"Up", "Down", "Left", "Right", "Enter", "F1", "F2", "F3", "Esc", "Alt+Enter", "F12"}, keys

    man_options = section(man, "^OPTIONS", "^[A-Z]")
    man_keys = section(man, "^KEYS", "^[A-Z]")
    man_env = section(man, "^ENVIRONMENT", "^[A-Z]")
    man_codes = re.findall(r"^ +(\d+) ", section(man, "^EXIT STATUS", "^[A-Z]"), re.M)
    readme_codes = re.findall(r"^\| (\d+) \|", section(readme, "^## Exit codes", "^## "), re.M)
    readme_options = section(readme, "^## Command line", "^## ")
    readme_keys = section(readme, "^## Keys", "^## ")
    for o in options:
        assert re.search(rf"{o}\b", man_options), f"{o} is not in the manual page"
        assert re.search(rf"`{o}\b", readme_options), f"{o} is not in the README"
    for v in variables:
        assert v in man_env, f"{v} is not in the manual page"
        assert f"`{v}" in readme_options, f"{v} is not in the README"
    for k in keys:
        assert re.search(rf"\b{re.escape(k)}\b", man_keys), f"key {k} is not in the manual page"
        assert re.search(rf"\b{re.escape(k)}\b", readme_keys), f"key {k} is not in the README"
    assert codes == man_codes == readme_codes, (codes, man_codes, readme_codes)


if __name__ == "__main__":
    {"files": files, "runs": runs, "agree": agree}[sys.argv[1]](*sys.argv[2:])
