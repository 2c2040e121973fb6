"""The real program on a virtual X screen, seen from outside: the time from exec to the first
painted window, its resident memory at rest, and the CPU it uses while idle."""

import mmap
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time

from measure import process_cpu

# The schedule in interval mode with twelve hours to go: nothing starts during a measurement.
# Date-time text in the C locale's formats, the locale the program is run in.
SETTINGS = "localhost\r\nBASE.GDB\r\n2009-04-23 22:00:00\r\n2009-04-23 12:00:00\r\nALL\r\n/tmp/\r\n"


class Screen:
    """Xvfb with its frame buffer in a file: a change of the screen is seen by reading memory,
    with no X request that could disturb the program."""

    def __init__(self, folder):
        self.folder = folder
        self.display = self._free_display()
        self.process = subprocess.Popen(
            ["Xvfb", ":%d" % self.display, "-screen", "0", "1024x768x24", "-fbdir", folder,
             "-br", "-nolisten", "tcp", "-nocursor"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X%d" % self.display
        frame = os.path.join(folder, "Xvfb_screen0")
        deadline = time.monotonic() + 20
        # The frame file appears before Xvfb has written its header and grown it to full size;
        # a map taken then would be short, or read the pixels from the wrong offset.
        while not (os.path.exists(socket) and self._complete(frame)):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("Xvfb did not start on :%d" % self.display)
            time.sleep(0.01)
        self._file = open(frame, "rb")
        self._map = mmap.mmap(self._file.fileno(), 0, access=mmap.ACCESS_READ)
        self._pixels = self._layout(self._map[:100])[0]
        self.mark_blank()

    @staticmethod
    def _layout(header):
        """(offset of the pixels, size of the whole file) from an XWD header: its own size,
        then the colour map of 12 bytes an entry, then bytes_per_line * height."""
        header_size, = struct.unpack(">I", header[0:4])
        height, = struct.unpack(">I", header[20:24])
        bytes_per_line, = struct.unpack(">I", header[48:52])
        colours, = struct.unpack(">I", header[76:80])
        pixels = header_size + colours * 12
        return pixels, pixels + bytes_per_line * height

    def _complete(self, frame):
        try:
            with open(frame, "rb") as data:
                header = data.read(100)
            if len(header) < 100 or struct.unpack(">I", header[0:4])[0] < 100:
                return False
            return os.path.getsize(frame) >= self._layout(header)[1]
        except OSError:
            return False

    @staticmethod
    def _free_display():
        for number in range(90, 200):
            if not os.path.exists("/tmp/.X%d-lock" % number):
                return number
        raise RuntimeError("no free X display number")

    def mark_blank(self):
        """What the screen shows with no window of ours: any change from it is our paint."""
        self._blank = self._map[self._pixels:]

    def painted(self):
        return self._map[self._pixels:] != self._blank

    def wait_until(self, condition, timeout):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise RuntimeError("the screen did not change in %d s" % timeout)
            time.sleep(0.0005)

    def close(self):
        self._map.close()
        self._file.close()
        self.process.terminate()
        self.process.wait()


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS for %d" % pid)


def drop_caches():
    """True when the page cache could be dropped (root, and a kernel that lets us)."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as control:
            control.write("3\n")
        return True
    except OSError:
        return False


class ProgramUnderTest:
    def __init__(self, program, folder, name="dbbackup"):
        # A copy with its own settings file beside it, so that no settings of a demo are read
        # and nothing is written where the build lives. A program that reads no settings gets
        # the same copy and the same file, so that both start from alike folders.
        self.name = name
        self.folder = os.path.join(folder, name)
        os.makedirs(self.folder, exist_ok=True)
        self.path = os.path.join(self.folder, os.path.basename(program))
        shutil.copy2(program, self.path)
        with open(os.path.join(self.folder, "setings.ini"), "w", newline="") as settings:
            settings.write(SETTINGS)

    def start(self, screen):
        screen.mark_blank()
        env = dict(os.environ, DISPLAY=":%d" % screen.display, LC_ALL="C.UTF-8",
                   QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.Popen([self.path], env=env, cwd=self.folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(process, screen):
    # Killed, not closed: a close would write the settings file. The next start marks the
    # screen afresh, so waiting for the window to vanish only keeps the starts apart.
    process.send_signal(signal.SIGKILL)
    process.wait()
    try:
        screen.wait_until(lambda: not screen.painted(), 5)
    except RuntimeError:
        pass


def cold_starts(programs, rounds, warmups, settle, progress):
    """programs: [(name, path)]. Every round starts each program once, the order turned by one
    each round, the page cache dropped before each start. Returns ({name: [start seconds]},
    {name: [resident MiB at rest]}, caches dropped?) over the kept rounds."""
    folder = tempfile.mkdtemp(prefix="dbbackup-bench-x-")
    screen = Screen(folder)
    starts = {name: [] for name, _ in programs}
    memory = {name: [] for name, _ in programs}
    dropped = False
    try:
        under_test = [ProgramUnderTest(path, folder, name) for name, path in programs]
        for index in range(warmups + rounds):
            kept = index >= warmups
            turn = index % len(under_test)
            for program in under_test[turn:] + under_test[:turn]:
                dropped = drop_caches()
                started = time.perf_counter()
                process = program.start(screen)
                screen.wait_until(screen.painted, 60)
                elapsed = time.perf_counter() - started
                time.sleep(settle)
                rss = resident_mib(process.pid)
                stop(process, screen)
                if kept:
                    starts[program.name].append(elapsed)
                    memory[program.name].append(rss)
                progress("  %s %s: first paint after %.1f ms, %.1f MiB resident"
                         % ("round %d" % (index - warmups + 1) if kept else "warm-up",
                            program.name, elapsed * 1000, rss))
        return starts, memory, dropped
    finally:
        screen.close()
        shutil.rmtree(folder, ignore_errors=True)


def idle_cpu(program, seconds, slice_seconds, settle, progress):
    """CPU use of the program at rest, its clock and timer running: percentages of one core per
    slice, the whole span's percentage, and the resident memory at its end."""
    folder = tempfile.mkdtemp(prefix="dbbackup-bench-x-")
    screen = Screen(folder)
    try:
        under_test = ProgramUnderTest(program, folder)
        process = under_test.start(screen)
        screen.wait_until(screen.painted, 60)
        time.sleep(settle)
        slices = []
        first = previous = process_cpu(process.pid)
        begun = last = time.perf_counter()
        while last - begun < seconds - 1e-6:
            time.sleep(slice_seconds)
            now, used = time.perf_counter(), process_cpu(process.pid)
            slices.append(100 * (used - previous) / (now - last))
            previous, last = used, now
        whole = 100 * (previous - first) / (last - begun)
        rss = resident_mib(process.pid)
        progress("  idle %.0f s: %.3f %% of one core, %.1f MiB resident" % (last - begun, whole, rss))
        stop(process, screen)
        return slices, whole, rss
    finally:
        screen.close()
        shutil.rmtree(folder, ignore_errors=True)
