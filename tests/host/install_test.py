"""The reader installed like a program: into a fresh prefix, run from `/`; removed again;
packaged for Debian.

install_test.py files|runs|agree|uninstall|deb CMAKE BUILD_DIR SOURCE_DIR
"""
import contextlib
import glob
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


def installation(source, build, action, prefix, destdir=None, check=True):
    """What `make install` and `make uninstall` run, with this build tree."""
    env = {k: v for k, v in os.environ.items() if k != "DESTDIR"}
    if destdir is not None:
        env["DESTDIR"] = destdir
    return subprocess.run([os.path.join(source, "tools/installation"), action, build, prefix], env=env,
                          check=check, capture_output=True, text=True, timeout=120)


@contextlib.contextmanager
def installed(cmake, build, source):
    prefix = tempfile.mkdtemp(prefix="moxel-install-")
    try:
        installation(source, build, "install", prefix)
        yield prefix
    finally:
        installation(source, build, "uninstall", prefix, check=False)
        shutil.rmtree(prefix)


def run(args, timeout=30, **kwargs):
    return subprocess.run(args, cwd="/", capture_output=True, text=True, timeout=timeout, **kwargs)


def clean_environment(**extra):
    """The environment without the reader's own variables a person may have set."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("MOXEL_")}
    env.update(extra)
    return env


def files(cmake, build, source):
    """Every file in its place; the desktop entry valid; the manual page renders; the icon
    is the cover picture at each size."""
    with installed(cmake, build, source) as p:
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


def opens_and_leaves(moxel):
    """Started from `/` in a user's environment with a display: the quicksetup on the
    terminal, the window, and Esc leaves with 0."""
    with xvfb.display() as env:
        env = dict(clean_environment(), DISPLAY=env["DISPLAY"], SDL_AUDIODRIVER="dummy")
        with xvfb.running([moxel, "--keys", "5", "--scale", "1", "--console", "terminal"], cwd="/", env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True) as proc:
            win = xvfb.window(env)
            time.sleep(2.0)  # the fade-in and the first page
            xvfb.key(env, win, "Escape")
            out, err = proc.communicate(timeout=30)
            assert "Moxel #04 quicksetup" in out, out
            assert proc.returncode == 0, (proc.returncode, err)


def runs(cmake, build, source):
    """From `/`: the window opens and Esc leaves with 0; no display, 50; the issue's files
    gone, 10 with the missing file named on standard error."""
    with installed(cmake, build, source) as p:
        moxel = os.path.join(p, "bin/moxel")
        opens_and_leaves(moxel)

        nodisplay = {k: v for k, v in clean_environment().items()
                     if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        proc = run([moxel, "--keys", "5"], env=nodisplay, stdin=subprocess.DEVNULL)
        assert proc.returncode == 50, (proc.returncode, proc.stdout, proc.stderr)
        assert "Can't initialize VESA! Load your VESA driver first!" in proc.stdout, proc.stdout

        # The folder the build was configured for is the last place looked in; an empty
        # folder of the test's own stands in for it, whatever this machine has installed.
        data = os.path.join(p, "share/moxel")
        configured = tempfile.mkdtemp(prefix="moxel-configured-")
        os.rename(data, data + ".away")
        try:
            proc = run([moxel, "--keys", "5"], stdin=subprocess.DEVNULL,
                       env=clean_environment(MOXEL_TEST_DATA_DIR=configured))
        finally:
            os.rename(data + ".away", data)
            os.rmdir(configured)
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
    with installed(cmake, build, source) as p:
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


def tree(folder):
    """Every file and folder under `folder`, relative to it."""
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def stripped(program):
    sections = run(["readelf", "-S", "-W", program], check=True).stdout
    return ".symtab" not in sections and ".debug_info" not in sections


def uninstall(cmake, build, source):
    """`make install` and `make uninstall` with the same PREFIX and DESTDIR: the programs
    stripped; afterwards no file of the install is left, nor a folder it made, and what was
    there before stays."""
    for target in ("install", "uninstall"):
        dry = subprocess.run(["make", "-n", "-C", source, target, "PREFIX=/opt/moxel", "DESTDIR=/stage"],
                             capture_output=True, text=True, check=True)
        assert f'DESTDIR="/stage" ./tools/installation {target} build "/opt/moxel"' in dry.stdout, dry.stdout

    temp = tempfile.mkdtemp(prefix="moxel-uninstall-")
    try:
        # A prefix the install makes, installed twice over.
        p = os.path.join(temp, "prefix")
        for _ in range(2):
            installation(source, build, "install", p)
        for program in ("bin/moxel", "bin/moxel-unpack"):
            assert stripped(os.path.join(p, program)), program
        removed = installation(source, build, "uninstall", p).stdout
        assert f"-- Removed: {p}/share/moxel/glomwick" in removed, removed
        assert tree(temp) == set(), tree(temp)

        # Staged under DESTDIR, beside files of someone else's in folders that were there.
        stage = os.path.join(temp, "stage")
        for folder in ("usr/bin", "usr/share/applications"):
            os.makedirs(os.path.join(stage, folder))
        for file in ("usr/bin/other", "usr/share/applications/other.desktop"):
            open(os.path.join(stage, file), "w").close()
        theirs = tree(stage)
        installation(source, build, "install", "/usr", destdir=stage)
        assert os.path.isfile(os.path.join(stage, "usr/share/moxel/wickglom"))
        installation(source, build, "uninstall", "/usr", destdir=stage)
        assert tree(stage) == theirs, tree(stage) - theirs

        # Nothing installed there: refused, and nothing removed.
        again = installation(source, build, "uninstall", "/usr", destdir=stage, check=False)
        assert again.returncode == 1 and "nothing was installed" in again.stderr, again
        assert tree(stage) == theirs
    finally:
        shutil.rmtree(temp)


PACKAGE_FILES = {
    "usr/bin/moxel", "usr/bin/moxel-unpack", "usr/share/moxel/glomwick", "usr/share/moxel/wickglom",
    "usr/share/applications/moxel.desktop", "usr/share/man/man6/moxel.6.gz",
    "usr/share/doc/moxel/copyright", "usr/share/doc/moxel/changelog.Debian.gz",
} | {f"usr/share/icons/hicolor/{size}x{size}/apps/moxel.png" for size in ICON_SIZES}


def deb(cmake, build, source):
    """The build as a Debian package, by the cpack that `make deb` runs: lintian finds no
    error (its warnings are listed); the package depends on the libraries the programs
    link; its files, unpacked into a folder, run from `/`."""
    cpack = os.path.join(os.path.dirname(cmake), "cpack")
    temp = tempfile.mkdtemp(prefix="moxel-deb-")
    try:
        subprocess.run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", temp],
                       check=True, capture_output=True, timeout=120)
        [package] = glob.glob(os.path.join(temp, "moxel_*.deb"))
        lint = run(["lintian", package], timeout=120)
        print(lint.stdout, end="")
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
        assert lint.returncode == 0 and not errors, lint.stdout + lint.stderr

        fields = run(["dpkg-deb", "--field", package, "Package", "Depends"], check=True).stdout
        assert fields.startswith("Package: moxel\n"), fields
        for library in ("libsdl2-2.0-0", "libopenmpt0", "libpng16-16", "libx11-6", "libc6"):
            assert library in fields, (library, fields)

        root = os.path.join(temp, "root")
        run(["dpkg-deb", "-x", package, root], check=True)
        files = {f for f in tree(root) if not os.path.isdir(os.path.join(root, f))}
        assert files == PACKAGE_FILES, files ^ PACKAGE_FILES
        changelog = run(["zcat", os.path.join(root, "usr/share/doc/moxel/changelog.Debian.gz")]).stdout
        version = run(["dpkg-deb", "--field", package, "Version"]).stdout.strip()
        assert changelog.startswith(f"moxel ({version}) "), (changelog, version)
        man = run(["man", "-l", os.path.join(root, "usr/share/man/man6/moxel.6.gz")],
                  env=dict(os.environ, MANWIDTH="80"))
        assert man.returncode == 0 and "SYNOPSIS" in man.stdout, man.stderr

        moxel = os.path.join(root, "usr/bin/moxel")
        version_ = run([moxel, "--version"])
        assert version_.returncode == 0 and version_.stdout.startswith("moxel "), version_
        assert run([moxel, "--help"]).returncode == 0
        opens_and_leaves(moxel)
    finally:
        shutil.rmtree(temp)


if __name__ == "__main__":
    {"files": files, "runs": runs, "agree": agree, "uninstall": uninstall,
     "deb": deb}[sys.argv[1]](*sys.argv[2:])
