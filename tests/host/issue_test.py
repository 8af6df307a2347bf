"""A folder named for the issue's files (--issue DIR, MOXEL_ISSUE) is the only one looked
in: a file missing there ends the reader with 10, whatever other folder holds the files.

issue_test.py named|unreadable MOXEL ISSUE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

FATAL = "Fatal system error.\n\a\n"
NOBODY = 65534


def run(moxel, args, cwd, variables=None, **kwargs):
    """The reader with no display, its quicksetup answered ahead and shown in the terminal."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "MOXEL_ISSUE")}
    env.update(variables or {})
    return subprocess.run([moxel, "--console", "terminal", "--keys", "5", *args], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30, **kwargs)


def named(moxel, issue):
    """Run from the issue's own folder, with the build's issue folder beside the program: both
    would be found by the search a named folder replaces."""
    temp = tempfile.mkdtemp(prefix="moxel-issue-")
    try:
        empty = os.path.join(temp, "empty")
        archive_only = os.path.join(temp, "archive-only")
        driver_only = os.path.join(temp, "driver-only")
        plain = os.path.join(temp, "plain")
        for folder in (empty, archive_only, driver_only):
            os.mkdir(folder)
        shutil.copy(os.path.join(issue, "glomwick"), archive_only)
        shutil.copy(os.path.join(issue, "wickglom"), driver_only)
        open(plain, "w").close()
        cases = [
            (["--issue", empty], {}, f"moxel: glomwick: not found in --issue {empty}\n"),
            (["--issue", archive_only], {}, f"moxel: wickglom: not found in --issue {archive_only}\n"),
            ([], {"MOXEL_ISSUE": driver_only}, f"moxel: glomwick: not found in MOXEL_ISSUE {driver_only}\n"),
            (["--issue", empty], {"MOXEL_ISSUE": issue}, f"moxel: glomwick: not found in --issue {empty}\n"),
            (["--issue", plain], {}, f"moxel: glomwick: not found in --issue {plain} (Not a directory)\n"),
        ]
        for args, variables, line in cases:
            proc = run(moxel, args, issue, variables)
            assert (proc.returncode, proc.stdout, proc.stderr) == (10, FATAL, line), (args, variables, proc)
        # A named folder that holds both files is used: the reader passes the files' check
        # and goes on to the quicksetup and the display, which is not there.
        proc = run(moxel, ["--issue", issue], temp)
        assert proc.returncode == 50 and "quicksetup" in proc.stdout, proc
    finally:
        shutil.rmtree(temp)


def unreadable(moxel, issue):
    """A named folder the reader may not search is reported as such, not as "not found".
    Root searches any folder whatever its mode, so as root the reader runs as the user
    nobody, for whom the folder is as unreadable as for anyone else; exit 77 (skipped) when
    even that cannot be done."""
    temp = tempfile.mkdtemp(prefix="moxel-issue-")
    try:
        os.chmod(temp, 0o755)
        moxel = shutil.copy(moxel, temp)  # a copy nobody can run, wherever the build is
        locked = os.path.join(temp, "locked")
        os.mkdir(locked)
        for name in ("glomwick", "wickglom"):
            shutil.copy(os.path.join(issue, name), locked)
        os.chmod(locked, 0)
        drop = {}
        if os.geteuid() == 0:
            drop = dict(user=NOBODY, group=NOBODY, extra_groups=[])
        try:
            proc = run(moxel, ["--issue", locked], temp, **drop)
        except PermissionError as e:
            print(f"skipped: cannot run the reader as an unprivileged user ({e})")
            sys.exit(77)
        line = f"moxel: glomwick: cannot be opened: Permission denied (in {locked})\n"
        assert (proc.returncode, proc.stdout, proc.stderr) == (10, FATAL, line), proc
    finally:
        if os.path.isdir(os.path.join(temp, "locked")):
            os.chmod(os.path.join(temp, "locked"), 0o700)
        shutil.rmtree(temp)


if __name__ == "__main__":
    {"named": named, "unreadable": unreadable}[sys.argv[1]](*sys.argv[2:])
