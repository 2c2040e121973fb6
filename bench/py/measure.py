"""Timing of whole processes, interleaved rounds, and the tables of the figures."""

import os
import statistics
import subprocess
import tempfile
import time


class RunFailed(Exception):
    pass


class Timing:
    """Wall time of one process and the CPU time it used itself (user + system)."""

    def __init__(self, wall, cpu, output):
        self.wall = wall
        self.cpu = cpu
        self.output = output


def timed(command, env, what):
    """Runs a command to its end; raises RunFailed with its output when it does not exit 0."""
    with tempfile.TemporaryFile() as out:
        started = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        # wait4 gives the resource use of this one child, not of every child so far.
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        output = out.read().decode(errors="replace")
        if process.returncode != 0:
            raise RunFailed("%s failed (exit %d):\n%s" % (what, process.returncode, output))
    return Timing(wall, usage.ru_utime + usage.ru_stime, output)


class Contender:
    """One way of doing the measured job: prepare, the command, then a check and a clean-up."""

    def __init__(self, name, command, prepare=None, check=None, clean=None):
        self.name = name
        self.command = command
        self.prepare = prepare or (lambda: None)
        self.check = check or (lambda timing: None)
        self.clean = clean or (lambda: None)
        self.timings = []


def interleave(contenders, rounds, warmups, env, progress):
    """A B A B ...: every round runs each contender once, in the same order; the warm-up rounds
    are run the same way and not kept."""
    for index in range(warmups + rounds):
        kept = index >= warmups
        for contender in contenders:
            contender.prepare()
            timing = timed(contender.command(), env, contender.name)
            contender.check(timing)
            contender.clean()
            if kept:
                contender.timings.append(timing)
            progress("  %s %s: %.3f s" % ("round %d" % (index - warmups + 1) if kept else "warm-up",
                                          contender.name, timing.wall))
    return contenders


def summary(values):
    return statistics.median(values), min(values), max(values)


def table(title, unit, rows):
    """rows: (name, [values], extra text). Returns the lines of a plain-text table."""
    width = max(len(name) for name, _, _ in rows) + 2
    lines = [title, "  %-*s %12s %12s %12s  %s" % (width, "", "median", "min", "max", "")]
    for name, values, extra in rows:
        median, low, high = summary(values)
        lines.append("  %-*s %12s %12s %12s  %s" % (width, name, fmt(median, unit), fmt(low, unit),
                                                     fmt(high, unit), extra))
    return lines


def fmt(value, unit):
    if unit == "s":
        return "%.3f s" % value
    if unit == "ms":
        return "%.1f ms" % value
    if unit == "MiB":
        return "%.1f MiB" % value
    if unit == "%":
        return "%.3f %%" % value
    if unit == "B":
        return "%.0f B" % value
    return "%g %s" % (value, unit)


def contender_rows(contenders):
    rows = []
    for contender in contenders:
        cpu = statistics.median(t.cpu for t in contender.timings)
        rows.append((contender.name, [t.wall for t in contender.timings],
                     "client CPU %.3f s" % cpu))
    return rows


def ratio(ours, peer):
    return (statistics.median(t.wall for t in ours.timings)
            / statistics.median(t.wall for t in peer.timings))
