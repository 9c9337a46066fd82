"""WineBox: run the Windows programs under Wine on an X display, watch the
screen and send real input.

    with WineBox(build_dir) as box:
        saver = box.start(scr_path, ["/s"])
        box.wait_for(lambda: box.screenshot().pixel(10, 10) != (0, 0, 0), 10)
        box.key("space")
        assert saver.wait(10) == 0

What it owns, and stops at the end (and only that):
- an Xvfb server, started on a free display number (Xvfb -displayfd picks it and
  takes the X lock file, so parallel runs never collide) when no display is given
  and DISPLAY is not set;
- the programs it started;
- the wineserver of its prefix (wineserver -k with its WINEPREFIX).

Wine shows DirectDraw's 16-bit screen through one of two back ends, chosen
per prefix: "gdi" (Wine's GDI path, the default) or "gl" (OpenGL, the closer
stand-in for Windows drawing on the graphics hardware). The back end is the
backend argument, else $KELTO_WINE_BACKEND, else "gdi"; a "gl" box skips its
test (unittest.SkipTest) where the machine has no 32-bit OpenGL.

Each back end has its own prefix in each Wine slot: <build>/wine/slot<N>/<back end>.
CTest runs two Wine tests at a time, each in a slot of its own (tests/CMakeLists.txt);
the slot is the one CTest allotted ($CTEST_RESOURCE_GROUP_0_WINE), else 0, and
a process holds its slot's lock file while it uses it. Every slot's prefixes
are copies of one template, made once with wineboot under a lock file, whose
default is a 640x480 virtual desktop; a prefix whose making was cut short is
made anew. Settings go straight into a prefix's registry file while its
wineserver is down (set_registry). Wine runs quietly: WINEDEBUG=-all, and
mscoree/mshtml are disabled so that no Mono or Gecko installer asks anything.

Coordinates of screenshot(), click() and move() are those of the Wine desktop
window (its top left is (0, 0)); outside a virtual desktop, of the X screen.
"""

import ctypes
import fcntl
import os
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from images import Image, normalise_565, widening

DESKTOP_SIZE = (640, 480)
SCREEN = "1024x768x24"
_READY_MARKER = ".kelto-prefix-ready-3"
_WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
# Per back end, the prefix's HKCU\Software\Wine\Direct3D "renderer".
BACKENDS = {"gdi": "no3d", "gl": "gl"}
EXPLORER_KEY = r"Software\Wine\Explorer"
DESKTOPS_KEY = r"Software\Wine\Explorer\Desktops"
DIRECT3D_KEY = r"Software\Wine\Direct3D"


def default_backend():
    """The back end a WineBox gets when none is named: $KELTO_WINE_BACKEND, else "gdi"."""
    return os.environ.get("KELTO_WINE_BACKEND") or "gdi"


def current_slot():
    """The Wine slot CTest allotted to this test ("id:1,slots:1" in
    $CTEST_RESOURCE_GROUP_0_WINE), else 0: a test run by hand."""
    fields = dict(field.split(":", 1) for field in
                  os.environ.get("CTEST_RESOURCE_GROUP_0_WINE", "").split(",") if ":" in field)
    return int(fields.get("id", 0))


def wine_folder(build_dir):
    """Where the build keeps its Wine prefixes: the template and one folder a slot."""
    return os.path.join(os.path.abspath(build_dir), "wine")


def prefix_path(build_dir, backend, slot):
    return os.path.join(wine_folder(build_dir), f"slot{slot}", backend)


# --- registry files ------------------------------------------------------
#
# Wine keeps HKEY_CURRENT_USER in <prefix>/user.reg, a text file the
# wineserver reads when it starts and writes back when it ends. A setting
# written there while the server is down costs no Wine process at all.

def _reg_section(key):
    return "[" + key.replace("\\", "\\\\") + "]"


def _read_user_reg(prefix):
    with open(os.path.join(prefix, "user.reg"), encoding="latin-1") as file:
        return file.read().split("\n")


def _find_section(lines, key):
    header = _reg_section(key).lower()
    start = next((i for i, line in enumerate(lines)
                  if line.lower().startswith(header + " ") or line.lower() == header), None)
    if start is None:
        return None, None
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")),
               len(lines))
    return start, end


def _value_line(lines, start, end, name):
    marker = f'"{name}"='.lower()
    return next((i for i in range(start + 1, end) if lines[i].lower().startswith(marker)), None)


def registry_value(prefix, key, name):
    """The string value HKCU\\<key> <name> as the prefix's registry file holds
    it, or None."""
    lines = _read_user_reg(prefix)
    start, end = _find_section(lines, key)
    if start is None:
        return None
    line = _value_line(lines, start, end, name)
    if line is None:
        return None
    value = lines[line].split("=", 1)[1]
    return value[1:-1] if value.startswith('"') and value.endswith('"') else value


def write_registry_value(prefix, key, name, value):
    """Sets the string value HKCU\\<key> <name> (None: removes it) in the
    prefix's registry file. Its wineserver must be down."""
    lines = _read_user_reg(prefix)
    start, end = _find_section(lines, key)
    entry = f'"{name}"="{value}"'
    if start is None:
        if value is None:
            return
        if lines and lines[-1] == "":
            lines.pop()
        lines += ["", f"{_reg_section(key)} {int(time.time())}", entry, ""]
    else:
        line = _value_line(lines, start, end, name)
        if line is not None and value is None:
            del lines[line]
        elif line is not None:
            lines[line] = entry
        elif value is not None:
            # After the key's own lines (#time and the like), before a blank.
            at = end
            while at > start + 1 and lines[at - 1] == "":
                at -= 1
            lines.insert(at, entry)
    path = os.path.join(prefix, "user.reg")
    with open(path + ".new", "w", encoding="latin-1") as file:
        file.write("\n".join(lines))
    os.replace(path + ".new", path)


# --- prefixes ------------------------------------------------------------

def _quiet_wine_env(prefix, display):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    if display:
        env["DISPLAY"] = display
    return env


def _prefix_ready(prefix):
    # A prefix made while wine32 was missing lacks the 32-bit system and
    # cannot run our programs.
    windows = os.path.join(prefix, "drive_c", "windows")
    return (os.path.exists(os.path.join(prefix, _READY_MARKER))
            and os.path.exists(os.path.join(windows, "syswow64", "kernel32.dll"))
            and os.path.exists(os.path.join(windows, "Fonts", "marlett.ttf")))


def _make_template(path, display):
    """A new prefix at path: wineboot, the 640x480 virtual desktop, the fonts."""
    shutil.rmtree(path, ignore_errors=True)
    env = _quiet_wine_env(path, display)
    # The registry reaches its file only when the server ends.
    for step in (["wineboot", "--init"], ["wineserver", "-w"]):
        result = subprocess.run(step, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=300, check=False)
        if result.returncode != 0:
            raise WineError(f"{' '.join(step)} failed ({result.returncode}):\n"
                            + result.stdout.decode(errors="replace"))
    width, height = DESKTOP_SIZE
    write_registry_value(path, EXPLORER_KEY, "Desktop", "Default")
    write_registry_value(path, DESKTOPS_KEY, "Default", f"{width}x{height}")
    # This Wine does not look in Debian's font folder by itself; without
    # these, "MS Sans Serif", "System" and the caption buttons' Marlett
    # fall back to stand-ins and dialogs measure their texts wrongly.
    fonts = os.path.join(path, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for name in sorted(os.listdir(_WINE_FONTS)):
        shutil.copy(os.path.join(_WINE_FONTS, name), fonts)
    with open(os.path.join(path, _READY_MARKER), "w") as marker:
        marker.write("made by tests/harness/winebox.py\n")


def ensure_prefix(build_dir, backend, slot, display=None):
    """The path of the back end's prefix in the slot, made first if need be: a
    copy of the build's template prefix (made itself if need be, which takes
    about 20 s) with the back end's renderer. Several processes may ask at
    once; one makes it, under a lock file."""
    path = prefix_path(build_dir, backend, slot)
    if _prefix_ready(path):
        return path
    folder = wine_folder(build_dir)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "make.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if _prefix_ready(path):
            return path
        template = os.path.join(folder, "template")
        if not _prefix_ready(template):
            _make_template(template, display)
        shutil.rmtree(path, ignore_errors=True)
        shutil.rmtree(path + ".new", ignore_errors=True)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        _copy_prefix(template, path + ".new")
        write_registry_value(path + ".new", DIRECT3D_KEY, "renderer", BACKENDS[backend])
        os.rename(path + ".new", path)
    return path


# Folders of a prefix that hold only Wine's own programs and libraries (1.2 of
# its 1.3 GB): written by wineboot alone, never by a program we run.
_SHARED_FOLDERS = [os.path.join("drive_c", "windows", name)
                   for name in ("system32", "syswow64", "winsxs")]


def _copy_prefix(source, target):
    """A copy of the prefix that shares Wine's programs and libraries with it
    (hard links) and has every other file of its own. Links are copied as
    links: z: names the root of the file system."""
    subprocess.run(["cp", "-al", source, target], check=True)
    shared = tuple(os.path.join(target, folder) + os.sep for folder in _SHARED_FOLDERS)
    for root, _, files in os.walk(target):
        if (root + os.sep).startswith(shared):
            continue
        for name in files:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                shutil.copy2(path, path + ".copy")
                os.replace(path + ".copy", path)


_held_slots = {}


def _hold_slot(build_dir, slot):
    """Holds the slot's lock file for the rest of this process: a test run by
    hand waits for a CTest run's test in the same slot, and the other way round."""
    folder = wine_folder(build_dir)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"slot{slot}.lock")
    if path not in _held_slots:
        lock = open(path, "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        _held_slots[path] = lock


def end_with_parent():
    """A preexec_fn: the child is sent SIGTERM when the test that started it
    dies, so that a test ended by its timeout leaves no server behind."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGTERM)


def limit_file_size(size):
    """A preexec_fn for WineBox.start: the program's files stop growing at
    size bytes, and a write beyond fails (EFBIG) instead of ending it
    (SIGXFSZ). Start it while the prefix's wineserver runs already (from an
    earlier program), or the server, which writes for it, inherits the limit."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


class WineError(RuntimeError):
    """Wine, Xvfb or an X tool did not do what was asked."""


class WineProcess:
    """A program started by WineBox.start; its output goes to a log file."""

    def __init__(self, popen, name, log_path):
        self._popen = popen
        self.name = name
        self.log_path = log_path

    @property
    def pid(self):
        return self._popen.pid

    @property
    def stdin(self):
        """The input pipe of a program started piped, else None."""
        return self._popen.stdin

    @property
    def stdout(self):
        """The output pipe of a program started piped, else None."""
        return self._popen.stdout

    def wait(self, timeout):
        """The exit code once the program has ended, or None if it still runs
        after timeout seconds (it is left running)."""
        try:
            return self._popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self._popen.poll() is None

    def kill(self):
        """Ends the program at once (SIGKILL) if it still runs."""
        if self._popen.poll() is None:
            self._popen.kill()
            self._popen.wait()
        for pipe in (self.stdin, self.stdout):
            if pipe:
                pipe.close()

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        with open(self.log_path, "r", encoding="utf-8", errors="replace") as file:
            return file.read()


class Probe:
    """A Windows program kept running in a box that answers requests, one a
    line on its input, each answer ending with a line "." (the dialog probes of
    the setup and options tests): asking it costs no program start. It is
    started again if it has ended, with its wineserver, say."""

    def __init__(self, box, exe):
        self._box = box
        self._exe = exe
        self._process = None
        self._pending = b""

    def ask(self, request, timeout=30):
        """The answer's lines (without the "."), as text."""
        if self._process is None or not self._process.running():
            self._process = self._box.start(self._exe, piped=True)
            self._pending = b""
        process = self._process
        try:
            process.stdin.write(request.encode() + b"\n")
            process.stdin.flush()
        except BrokenPipeError:
            raise WineError(f"{process.name} ended:\n{process.output()}") from None
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            while b"\n" in self._pending:
                line, self._pending = self._pending.split(b"\n", 1)
                line = line.decode("utf-8", errors="replace").rstrip("\r")
                if line == ".":
                    return lines
                lines.append(line)
            left = max(deadline - time.monotonic(), 0)
            ready = select.select([process.stdout], [], [], left)[0]
            chunk = os.read(process.stdout.fileno(), 65536) if ready else b""
            if not chunk:
                process.kill()
                raise WineError(f"{process.name} gave no answer to {request!r} within "
                                f"{timeout} s:\n{process.output()}")
            self._pending += chunk


class WineBox:
    """Xvfb (if needed), a Wine prefix and the programs run in it. See the module text."""

    def __init__(self, build_dir, display=None, screen=SCREEN, backend=None):
        self.backend = backend or default_backend()
        if self.backend not in BACKENDS:
            raise ValueError(f"unknown Wine back end {self.backend!r}: one of {sorted(BACKENDS)}")
        self.build_dir = os.path.abspath(build_dir)
        self.slot = current_slot()
        self.prefix = prefix_path(self.build_dir, self.backend, self.slot)
        self.display = display or os.environ.get("DISPLAY") or None
        self._screen = screen
        self._xvfb = None
        self._processes = []
        self._log_dir = tempfile.mkdtemp(prefix="winebox-", dir=self._tmp_root())
        self._env = None

    # --- life cycle -------------------------------------------------------

    def __enter__(self):
        try:
            if not self.display:
                self._start_xvfb()
            if self.backend == "gl":
                missing = self._opengl_missing()
                if missing:
                    raise unittest.SkipTest(f"Wine's OpenGL back end cannot run here: {missing}")
            _hold_slot(self.build_dir, self.slot)
            self._env = self._wine_env()
            ensure_prefix(self.build_dir, self.backend, self.slot, self.display)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        """Stops the started programs, this prefix's wineserver and the own Xvfb."""
        for process in self._processes:
            process.kill()
        self._processes = []
        if self._env is not None:
            subprocess.run(["wineserver", "-k"], env=self._env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            subprocess.run(["wineserver", "-w"], env=self._env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False, timeout=30)
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None
        shutil.rmtree(self._log_dir, ignore_errors=True)

    @staticmethod
    def _tmp_root():
        return os.environ.get("TMPDIR", "/tmp")

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self._screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=end_with_parent)
            os.close(write_end)
            write_end = None
            number = b""
            with os.fdopen(read_end, "rb") as pipe:
                read_end = None
                while not number.endswith(b"\n"):
                    chunk = pipe.read(1)
                    if not chunk:
                        raise WineError("Xvfb ended before naming its display")
                    number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)

    def _opengl_missing(self):
        # Wine's 32-bit side loads the 32-bit libGL.so.1 and talks GLX to the
        # X server; without either, DirectDraw silently falls back to GDI.
        libraries = subprocess.run(["/sbin/ldconfig", "-p"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, check=False).stdout.decode()
        if "libGL.so.1 (libc6) " not in libraries:
            return "no 32-bit libGL.so.1 (Debian: libgl1:i386 and libgl1-mesa-dri:i386)"
        extensions = [line.strip() for line in self._x("xdpyinfo").decode().splitlines()]
        if "GLX" not in extensions:
            return f"the X display {self.display} offers no GLX"
        return None

    def _wine_env(self, extra=None):
        env = _quiet_wine_env(self.prefix, self.display)
        if extra:
            env.update(extra)
        return env

    # --- programs ---------------------------------------------------------

    def wine_env(self, extra=None):
        """The environment programs run with (DISPLAY, WINEPREFIX, quiet Wine)."""
        return self._wine_env(extra)

    def start(self, exe, args=(), cwd=None, env=None, preexec_fn=None, piped=False):
        """Starts `wine exe args...` and returns its WineProcess at once. exe is a
        Linux path (or a Wine built-in such as "explorer"); env adds variables;
        preexec_fn runs in the child before wine starts (to set limits, say).
        piped: its standard input and output are pipes (see Probe), only its
        errors go to the log."""
        name = os.path.basename(str(exe))
        log_path = os.path.join(self._log_dir, f"{len(self._processes)}-{name}.log")
        with open(log_path, "wb") as log:
            popen = subprocess.Popen(["wine", str(exe), *[str(a) for a in args]],
                                     cwd=cwd, env=self._wine_env(env),
                                     stdin=subprocess.PIPE if piped else subprocess.DEVNULL,
                                     stdout=subprocess.PIPE if piped else log,
                                     stderr=subprocess.STDOUT if not piped else log,
                                     preexec_fn=preexec_fn)
        process = WineProcess(popen, name, log_path)
        self._processes.append(process)
        return process

    def run(self, exe, args=(), timeout=60, cwd=None, env=None):
        """Runs the program to its end and returns its exit code; raises
        WineError (after killing it) when it runs longer than timeout seconds."""
        process = self.start(exe, args, cwd=cwd, env=env)
        code = process.wait(timeout)
        if code is None:
            process.kill()
            raise WineError(f"{process.name} still ran after {timeout} s:\n{process.output()}")
        return code

    def windows_dir(self):
        """The Linux path of C:\\windows in the prefix."""
        return os.path.join(self.prefix, "drive_c", "windows")

    def set_registry(self, key, name, value):
        """Sets the prefix's string value HKCU\\<key> <name> (None: removes it)
        for the programs started from now on. When it changes, the running
        wineserver is ended first: Wine reads its registry as the server
        starts, and writes it back as it ends."""
        if registry_value(self.prefix, key, name) == value:
            return
        self.stop_wineserver()
        write_registry_value(self.prefix, key, name, value)

    def set_virtual_desktop(self, size):
        """Makes later programs run in a virtual desktop of size (w, h), or, with
        None, directly on the X screen. The prefix keeps the setting: call
        set_virtual_desktop(DESKTOP_SIZE) to bring the default back. A desktop
        already of that size costs nothing."""
        if size is None:
            self.set_registry(EXPLORER_KEY, "Desktop", None)
            return
        self.set_registry(DESKTOPS_KEY, "Default", f"{size[0]}x{size[1]}")
        self.set_registry(EXPLORER_KEY, "Desktop", "Default")

    def stop_wineserver(self):
        """Ends the prefix's wineserver and every program in it; the next
        program started starts it anew."""
        subprocess.run(["wineserver", "-k"], env=self._env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=self._env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, timeout=60)

    # --- the screen -------------------------------------------------------

    def _x(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        result = subprocess.run(list(args), env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60, check=False)
        if check and result.returncode != 0:
            raise WineError(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def _desktop_window(self):
        ids = self._x("xdotool", "search", "--name", " - Wine desktop$", check=False).split()
        return ids[0].decode() if ids else None

    def desktop_geometry(self):
        """(x, y, width, height) of the Wine virtual desktop window on the X screen,
        or None when no virtual desktop is shown."""
        window = self._desktop_window()
        if window is None:
            return None
        text = self._x("xdotool", "getwindowgeometry", "--shell", window, check=False).decode()
        values = dict(line.split("=", 1) for line in text.split() if "=" in line)
        if not {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def window_shown(self, title):
        """True when an X window whose name is exactly title exists."""
        pattern = "^" + "".join("\\" + c if not c.isalnum() and c != " " else c
                                for c in title) + "$"
        return bool(self._x("xdotool", "search", "--name", pattern, check=False).split())

    def screen_size(self):
        """(width, height) of the X screen."""
        for line in self._x("xdpyinfo").decode().splitlines():
            if "dimensions:" in line:
                width, height = line.split()[1].split("x")
                return int(width), int(height)
        raise WineError("xdpyinfo named no screen size")

    def _origin(self):
        geometry = self.desktop_geometry()
        return (geometry[0], geometry[1]) if geometry else (0, 0)

    def screenshot(self, whole_screen=False):
        """The pixels of the Wine desktop window (or, with whole_screen or without
        a virtual desktop, of the whole X screen) as an Image."""
        width, height = self.screen_size()
        raw = self._x("import", "-window", "root", "-depth", "8", "rgb:-")
        screen = Image(width, height, raw)
        geometry = None if whole_screen else self.desktop_geometry()
        if geometry is None:
            return screen
        x, y, w, h = geometry
        return screen.crop(x, y, min(w, width - x), min(h, height - y))

    def screenshot_565(self):
        """The Wine desktop window in the 16-bit display's own terms (see
        images.normalise_565), the same bytes whichever back end widened it.
        Raises WineError when the pixels show the other back end's widening:
        the prefix's renderer is then not the one in force."""
        shot = self.screenshot()
        seen = widening(shot)
        if seen is not None and seen != self.backend:
            raise WineError(f"the screen shows 16-bit colours widened as the {seen} back end "
                            f"does, but this box asked for {self.backend}: the renderer of "
                            f"the prefix {self.prefix} is not the one in force")
        return normalise_565(shot)

    def wait_for_frames(self, process, size=DESKTOP_SIZE, timeout=30):
        """Waits until a full-screen program flips frames in a mode of size:
        three screenshots in a row of that size, each unlike the one before;
        or until it ends. Its start-up is over by then: its window shows as it
        is made, and on a busy machine the rest of its start-up takes seconds."""
        shots = []

        def flipping():
            shot = self.screenshot()
            shots.append(shot.data if (shot.width, shot.height) == size else None)
            last = shots[-3:]
            return (process.wait(0) is not None
                    or (len(last) == 3 and None not in last and last[0] != last[1] != last[2]))

        self.wait_for(flipping, timeout, interval=0)

    # --- input ------------------------------------------------------------

    def _focus_desktop(self):
        # On a display shared with earlier runs the X focus may be left on a
        # window that is gone, and keys would reach nobody; Wine hands the keys
        # of its desktop window to the active Windows window.
        window = self._desktop_window()
        if window is not None:
            self._x("xdotool", "windowfocus", "--sync", window, check=False)

    def key(self, name):
        """Presses and releases the key (an xdotool key name: "space", "a", "Escape")."""
        self._focus_desktop()
        self._x("xdotool", "key", name)

    def type(self, text, delay=8):
        """Types the text, one key press a character (xdotool type), delay
        milliseconds apart. 8 is reliable for ASCII paths; where the field is
        read back before it is used, a shorter delay saves time."""
        self._focus_desktop()
        self._x("xdotool", "type", "--delay", str(delay), text)

    def key_down(self, name):
        self._focus_desktop()
        self._x("xdotool", "keydown", name)

    def key_up(self, name):
        self._focus_desktop()
        self._x("xdotool", "keyup", name)

    def click(self, x=None, y=None, button=1):
        """Clicks the button (1 left, 2 middle, 3 right) at (x, y), or where the
        pointer is when no position is given (then no mouse move is sent)."""
        if x is not None:
            self.move(x, y)
        self._x("xdotool", "click", str(button))

    def button_down(self, button=1):
        """Presses the button where the pointer is and holds it (a drag starts here)."""
        self._x("xdotool", "mousedown", str(button))

    def button_up(self, button=1):
        """Releases the button where the pointer is now."""
        self._x("xdotool", "mouseup", str(button))

    def move(self, x, y):
        """Moves the pointer to (x, y). A move to where it already is sends nothing."""
        ox, oy = self._origin()
        self._x("xdotool", "mousemove", str(ox + x), str(oy + y))

    # --- waiting ----------------------------------------------------------

    @staticmethod
    def wait_for(predicate, timeout, interval=0.1):
        """Calls predicate until it returns a true value, and returns that value;
        raises TimeoutError after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise TimeoutError(f"condition not met within {timeout} s")
            time.sleep(interval)
