"""tools/issue-counts holds the issue to its rules: the committed issue passes, and an
issue that breaks one rule (and only that one) ends with status 1 and names it.

    issuecounts_test.py TOOL ISSUE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

# Text that keeps every rule: the flood told in the party's own articles, IRC's "no
# flood", the demo "Wet Socks" by name and a track of 4:40 are none of the rationed motifs.
QUIET = {
    "02-ditorial.txt": "The cellar was flooded, the flood came at dawn.",
    "19-soggy-bits-report.txt": "The flood! Forty sandbags. Wet Socks won a place. Wet socks till Sunday!",
    "15-rasterbar.txt": "Channel rules: no flood, no warez.",
    "34-album.txt": "02  Sleet on the Window  4:40  4 ch   fine",
    "25-charts.txt": "6. Wet Socks  Rasterfahndung. 7. Wet Socks again, a name.",
}


def articles(counts):
    """{file: text}: each (text, n) told once in each of n more articles of their own."""
    made = {}
    for text, n in counts:
        for _ in range(n):
            made[f"{40 + len(made):02d}-filler.txt"] = "Filler. " + text
    return made


# (the rule, the articles that break it, the words its line starts with)
BREAKS = [
    ("mothers in seven articles", articles([("My mother called.", 6), ("Calling Mom!", 1)]), "mothers"),
    ("grandmothers in three articles", articles([("my grandmother", 2), ("his grandma's deck", 1)]),
     "grandmothers"),
    ("3 or 4 in the morning in seven articles",
     articles([("at 3 am", 2), ("four in the morning", 2), ("it is 4:30.", 1), ("at 3 o'clock", 2)]),
     "3 or 4 in the morning"),
    ("wet socks twice", {"50-a.txt": "still with wet socks", "51-b.txt": "our socks are still wet"},
     "wet socks"),
    ("the name known to the editors three times", articles([("(name known to the editors)", 3)]),
     '"name known to the editors"'),
    ("the flood twice outside the party", {"50-greets.txt": "for the flood video",
                                           "51-billboard.txt": "the cellar was flooded"}, "the flood"),
    ("pickles in five articles", articles([("a pickle jar", 5)]), "pickles"),
]


def run(tool, issue):
    done = subprocess.run([sys.executable, tool, "--issue", issue], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def write_issue(root, files):
    folder = os.path.join(root, "articles")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text + "\n<<<PAGE>>>\n")
    return root


def over_lines(output):
    return [line for line in output.splitlines() if "OVER" in line]


def main():
    tool, issue = sys.argv[1], sys.argv[2]
    failures = []

    code, output = run(tool, issue)
    if code != 0:
        failures.append("the committed issue breaks a rule:\n" + "\n".join(over_lines(output)))

    root = tempfile.mkdtemp(prefix="issuecounts-")
    try:
        code, output = run(tool, write_issue(root, QUIET))
        if code != 0 or over_lines(output):
            failures.append("the quiet fixture was held to break a rule:\n" + output)
        for what, files, rule in BREAKS:
            code, output = run(tool, write_issue(root, {**QUIET, **files}))
            over = over_lines(output)
            if code != 1 or len(over) != 1 or rule not in over[0]:
                failures.append(f"{what}: exit {code}, lines over the rule: {over}")
    finally:
        shutil.rmtree(root)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(BREAKS) + 2 - len(failures)} of {len(BREAKS) + 2} cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
