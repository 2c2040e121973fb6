"""The project's build tree with the program and the bench/ programs built in it."""

import os
import subprocess
import sys


def build(repo):
    """Builds the program and the bench/ programs; their paths by name (program, driver, window,
    floor, check). The tree is $DBBACKUP_BUILD_DIR, else build/ (configured RelWithDebInfo when new)."""
    tree = os.environ.get("DBBACKUP_BUILD_DIR", os.path.join(repo, "build"))
    if not os.path.exists(os.path.join(tree, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", repo, "-B", tree, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "-j%d" % os.cpu_count(), "--target", "dbbackup",
                    "dbbackup_bench_driver", "dbbackup_bench_window", "dbbackup_bench_floor",
                    "dbbackup_bench_check"],
                   check=True, stdout=subprocess.DEVNULL)
    listing = os.path.join(tree, "bench", "programs.txt")
    if not os.path.exists(listing):
        sys.exit("%s has no bench/ targets (is add_subdirectory(bench) in the top-level "
                 "CMakeLists.txt?)" % tree)
    with open(listing) as lines:
        return dict(line.strip().split("=", 1) for line in lines if "=" in line)
