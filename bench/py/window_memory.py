"""Resident memory of the main window across many scheduled backup runs (bench/window)."""

import os
import re
import subprocess


def run(window_driver, runs, log_only=False):
    """Returns [(runs done, resident KiB)] as the driver reported them."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    command = [window_driver, "--runs", str(runs)] + (["--log-only"] if log_only else [])
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("window driver failed:\n%s%s" % (result.stdout, result.stderr))
    return [(int(done), int(kib)) for done, kib in re.findall(r"runs=(\d+) rss_kb=(\d+)", result.stdout)]


def growth_per_run(points):
    """Bytes per run, by least squares over the points after the first tenth (the first runs
    also pay for what the first use of each code path allocates)."""
    later = [(done, kib * 1024) for done, kib in points if done >= points[1][0]]
    n = len(later)
    mean_x = sum(x for x, _ in later) / n
    mean_y = sum(y for _, y in later) / n
    return (sum((x - mean_x) * (y - mean_y) for x, y in later)
            / sum((x - mean_x) ** 2 for x, _ in later))
