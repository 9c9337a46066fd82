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

The Wine prefix is <build>/wineprefix ("gdi") or <build>/wineprefix-gl ("gl")
unless given. It is made once, under a lock file, with wineboot, and its default
is a 640x480 virtual desktop; a prefix whose making was cut short is made anew.
Wine runs quietly: WINEDEBUG=-all, and mscoree/mshtml are disabled so that no
Mono or Gecko installer asks anything.

Coordinates of screenshot(), click() and move() are those of the Wine desktop
window (its top left is (0, 0)); outside a virtual desktop, of the X screen.
"""

import fcntl
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from images import Image, normalise_565, widening

DESKTOP_SIZE = (640, 480)
SCREEN = "1024x768x24"
_READY_MARKER = ".kelto-prefix-ready-2"
_WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
# Per back end, the prefix's HKCU\Software\Wine\Direct3D "renderer" and the
# prefix folder's name in the build folder.
BACKENDS = {"gdi": ("no3d", "wineprefix"), "gl": ("gl", "wineprefix-gl")}


def default_backend():
    """The back end a WineBox gets when none is named: $KELTO_WINE_BACKEND, else "gdi"."""
    return os.environ.get("KELTO_WINE_BACKEND") or "gdi"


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

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        with open(self.log_path, "r", encoding="utf-8", errors="replace") as file:
            return file.read()


class WineBox:
    """Xvfb (if needed), a Wine prefix and the programs run in it. See the module text."""

    def __init__(self, build_dir, display=None, prefix=None, screen=SCREEN,
                 desktop_size=DESKTOP_SIZE, backend=None):
        self.backend = backend or default_backend()
        if self.backend not in BACKENDS:
            raise ValueError(f"unknown Wine back end {self.backend!r}: one of {sorted(BACKENDS)}")
        self.build_dir = os.path.abspath(build_dir)
        self.prefix = os.path.abspath(
            prefix or os.path.join(self.build_dir, BACKENDS[self.backend][1]))
        self.desktop_size = desktop_size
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
            self._env = self._wine_env()
            self._ensure_prefix()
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
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        if extra:
            env.update(extra)
        return env

    def _ensure_prefix(self):
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        with open(self.prefix + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if self._prefix_ready():
                return
            shutil.rmtree(self.prefix, ignore_errors=True)
            width, height = self.desktop_size
            steps = [
                ["wineboot", "--init"],
                ["wine", "reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop",
                 "/d", "Default", "/f"],
                ["wine", "reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "Default",
                 "/d", f"{width}x{height}", "/f"],
                # "no3d" keeps DirectDraw on the GDI path even where 32-bit
                # OpenGL is installed; "gl" asks for OpenGL.
                ["wine", "reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "renderer",
                 "/d", BACKENDS[self.backend][0], "/f"],
                # The registry reaches its files only when the server ends.
                ["wineserver", "-w"],
            ]
            for step in steps:
                result = subprocess.run(step, env=self._env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, timeout=300, check=False)
                if result.returncode != 0:
                    raise WineError(f"{' '.join(step)} failed ({result.returncode}):\n"
                                    + result.stdout.decode(errors="replace"))
            self._install_fonts()
            with open(os.path.join(self.prefix, _READY_MARKER), "w") as marker:
                marker.write("made by tests/harness/winebox.py\n")

    def _install_fonts(self):
        # This Wine does not look in Debian's font folder by itself; without
        # these, "MS Sans Serif", "System" and the caption buttons' Marlett
        # fall back to stand-ins and dialogs measure their texts wrongly.
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for name in sorted(os.listdir(_WINE_FONTS)):
            shutil.copy(os.path.join(_WINE_FONTS, name), fonts)

    def _prefix_ready(self):
        # A prefix made while wine32 was missing lacks the 32-bit system and
        # cannot run our programs.
        windows = os.path.join(self.prefix, "drive_c", "windows")
        return (os.path.exists(os.path.join(self.prefix, _READY_MARKER))
                and os.path.exists(os.path.join(windows, "syswow64", "kernel32.dll"))
                and os.path.exists(os.path.join(windows, "Fonts", "marlett.ttf")))

    # --- programs ---------------------------------------------------------

    def wine_env(self, extra=None):
        """The environment programs run with (DISPLAY, WINEPREFIX, quiet Wine)."""
        return self._wine_env(extra)

    def start(self, exe, args=(), cwd=None, env=None, preexec_fn=None):
        """Starts `wine exe args...` and returns its WineProcess at once. exe is a
        Linux path (or a Wine built-in such as "explorer"); env adds variables;
        preexec_fn runs in the child before wine starts (to set limits, say)."""
        name = os.path.basename(str(exe))
        log_path = os.path.join(self._log_dir, f"{len(self._processes)}-{name}.log")
        with open(log_path, "wb") as log:
            popen = subprocess.Popen(["wine", str(exe), *[str(a) for a in args]],
                                     cwd=cwd, env=self._wine_env(env), stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT, preexec_fn=preexec_fn)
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

    def set_virtual_desktop(self, size):
        """Makes later programs run in a virtual desktop of size (w, h), or, with
        None, directly on the X screen. Ends the running wineserver first, as the
        setting is read when the desktop starts. The prefix keeps the setting;
        call set_virtual_desktop(DESKTOP_SIZE) to bring the default back."""
        self._stop_wineserver()
        if size is None:
            step = ["wine", "reg", "delete", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/f"]
        else:
            step = ["wine", "reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v",
                    "Default", "/d", f"{size[0]}x{size[1]}", "/f"]
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop",
                            "/d", "Default", "/f"], env=self._env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True, timeout=120)
        subprocess.run(step, env=self._env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False, timeout=120)
        self._stop_wineserver()

    def _stop_wineserver(self):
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

    def type(self, text):
        """Types the text, one key press a character (xdotool type); fast enough
        for a path of 300 characters."""
        self._focus_desktop()
        self._x("xdotool", "type", "--delay", "8", text)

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
