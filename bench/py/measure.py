"""Timing of whole processes, interleaved rounds, and the tables of the figures."""

import os
import statistics
import subprocess
import tempfile
import time


class RunFailed(Exception):
    pass


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Timing:
    """Wall time of one process, the CPU time it used itself (user + system), the CPU time the
    server used meanwhile (all its threads), and the process's peak resident memory (KiB)."""

    def __init__(self, wall, cpu, server_cpu, output, peak_kib=0):
        self.wall = wall
        self.cpu = cpu
        self.server_cpu = server_cpu
        self.output = output
        self.peak_kib = peak_kib


def process_cpu(pid):
    """User + system seconds of a process and all its threads; 0 without a process.
    utime and stime are fields 14 and 15 of the stat line, 12 and 13 after the name."""
    if pid is None:
        return 0.0
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def timed(command, env, what, server_pid=None, stdin=None, stdout=None):
    """Runs a command to its end; raises RunFailed with its output when it does not exit 0.
    stdin names a file the command reads as its standard input, stdout one it writes its
    standard output into (made anew), as a shell's < and > would; both are opened before the
    clock starts. Otherwise the output is kept for the caller, standard error beside it."""
    with tempfile.TemporaryFile() as out, \
            open(stdin or os.devnull, "rb") as given, \
            (open(stdout, "wb") if stdout else open(os.devnull, "wb")) as taken:
        server_before = process_cpu(server_pid)
        started = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=taken if stdout else out,
                                   stderr=out if stdout else subprocess.STDOUT, stdin=given)
        # wait4 gives the resource use of this one child, not of every child so far.
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - started
        server_cpu = process_cpu(server_pid) - server_before
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        output = out.read().decode(errors="replace")
        if process.returncode != 0:
            raise RunFailed("%s failed (exit %d):\n%s" % (what, process.returncode, output))
    # ru_maxrss is in KiB on Linux.
    return Timing(wall, usage.ru_utime + usage.ru_stime, server_cpu, output, usage.ru_maxrss)


class Contender:
    """One way of doing the measured job: prepare, the command, then a check and a clean-up.
    stdin and stdout name files for the command's standard input and output (see timed)."""

    def __init__(self, name, command, prepare=None, check=None, clean=None, stdin=None,
                 stdout=None):
        self.name = name
        self.command = command
        self.prepare = prepare or (lambda: None)
        self.check = check or (lambda timing: None)
        self.clean = clean or (lambda: None)
        self.stdin = stdin
        self.stdout = stdout
        self.timings = []


def interleave(contenders, rounds, warmups, env, progress, server_pid=None, pause=1.0):
    """Every round runs each contender once; the warm-up rounds are run the same way and not
    kept. The order turns by one each round (A B C, B C A, C A B, ...), so that no contender
    always runs right after the same other one; a pause after each run lets the server finish
    closing the database and the system write back what it must."""
    for index in range(warmups + rounds):
        kept = index >= warmups
        turn = index % len(contenders)
        for contender in contenders[turn:] + contenders[:turn]:
            contender.prepare()
            os.sync()
            time.sleep(pause)
            timing = timed(contender.command(), env, contender.name, server_pid, contender.stdin,
                           contender.stdout)
            contender.check(timing)
            contender.clean()
            if kept:
                contender.timings.append(timing)
            progress("  %s %s: %.3f s (server CPU %.2f s)"
                     % ("round %d" % (index - warmups + 1) if kept else "warm-up", contender.name,
                        timing.wall, timing.server_cpu))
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
        server_cpu = statistics.median(t.server_cpu for t in contender.timings)
        # What the run spent other than the server computing: waiting on the disk, the client,
        # the network. Equal here means the difference in wall time is the server's work.
        outside = statistics.median(t.wall - t.server_cpu for t in contender.timings)
        rows.append((contender.name, [t.wall for t in contender.timings],
                     "client CPU %.3f s, server CPU %.2f s, wall - server CPU %.2f s"
                     % (cpu, server_cpu, outside)))
    return rows


def median_ratio(ours, peer):
    """Our median wall time over the peer's: the two medians may come from different rounds."""
    return (statistics.median(t.wall for t in ours.timings)
            / statistics.median(t.wall for t in peer.timings))


def paired_ratios(ours, peer):
    """Our time over the peer's within each round: the two ran minutes apart at most, so a slow
    spell of the machine touches both."""
    return [o.wall / p.wall for o, p in zip(ours.timings, peer.timings)]


class Ratio:
    """One operation's figures for the summary lines: the median of the paired ratios with their
    range, and the median over medians."""

    def __init__(self, name, ours, peer):
        paired = paired_ratios(ours, peer)
        self.name = name
        self.paired, self.low, self.high = summary(paired)
        self.of_medians = median_ratio(ours, peer)


def ratio_lines(ours, peer):
    paired = paired_ratios(ours, peer)
    server = statistics.median(t.server_cpu for t in ours.timings) / statistics.median(
        t.server_cpu for t in peer.timings)
    return ["  %s / %s: per round median %.3f, from %.3f to %.3f; median over median %.3f; "
            "server CPU %.3f" % (ours.name, peer.name, statistics.median(paired), min(paired),
                                 max(paired), median_ratio(ours, peer), server)]


def summary_lines(ratios):
    """The last three lines: the range of the paired ratios, the median over medians, and the
    ratios line itself, each naming the operations in the same order."""
    return ["paired ratio range: " + " ".join("%s %.3f..%.3f" % (r.name, r.low, r.high) for r in ratios),
            "median over medians: " + " ".join("%s %.3f" % (r.name, r.of_medians) for r in ratios),
            "ratios: " + " ".join("%s %.3f" % (r.name, r.paired) for r in ratios)]
