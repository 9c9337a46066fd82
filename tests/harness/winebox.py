"""WineBox: run the Windows programs under Wine on an X display, watch the
screen and send real input.

    with WineBox(build_dir) as box:
        saver = box.start(scr_path, ["/s"])
        box.wait_for(lambda: box.screenshot().pixel(10, 10) != (0, 0, 0), 10)
        box.key("space")
        assert saver.wait(10) == 0

What it owns, and stops at the end (and only that):
- an X server of its own (xserver.Xvfb) when no display is given and DISPLAY
  is not set;
- the programs it started;
- the wineserver of its prefix (prefixes.stop_wineserver).

Wine shows DirectDraw's 16-bit screen through one of two back ends, chosen
per prefix: "gdi" (Wine's GDI path, the default) or "gl" (OpenGL, the closer
stand-in for Windows drawing on the graphics hardware). The back end is the
backend argument, else $KELTO_WINE_BACKEND, else "gdi"; a "gl" box skips its
test (unittest.SkipTest) where the machine has no 32-bit OpenGL.

The box runs in the back end's prefix of its Wine slot (prefixes.py: the
slots, the template they are copied from, the registry files).

Coordinates of screenshot(), click() and move() are those of the Wine desktop
window (its top left is (0, 0)); outside a virtual desktop, of the X screen.
"""

import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

from images import normalise_565, widening
from prefixes import (BACKENDS, DESKTOP_SIZE, DESKTOPS_KEY, EXPLORER_KEY, WineError,
                      changed_shared_files, current_slot, ensure_prefix, forget_prefixes,
                      hold_slot, prefix_made, prefix_path, quiet_wine_env, registry_value,
                      stop_wineserver, write_registry_value)
from processes import Closing, stop
from xserver import SCREEN, XDisplay, Xvfb


def default_backend():
    """The back end a WineBox gets when none is named: $KELTO_WINE_BACKEND, else "gdi"."""
    return os.environ.get("KELTO_WINE_BACKEND") or "gdi"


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
        stop(self._popen, grace=0)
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


class WineBox(Closing):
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
        self._x = None
        self._processes = []
        self._log_dir = tempfile.mkdtemp(prefix="winebox-", dir=self._tmp_root())
        self._slot_held = False
        self._prefix_made = None

    # --- life cycle -------------------------------------------------------

    def _open(self):
        if not self.display:
            self._xvfb = Xvfb([self._screen])
            self.display = self._xvfb.start()
        self._x = XDisplay(self.display)
        if self.backend == "gl":
            missing = self._opengl_missing()
            if missing:
                raise unittest.SkipTest(f"Wine's OpenGL back end cannot run here: {missing}")
        hold_slot(self.build_dir, self.slot)
        self._slot_held = True
        ensure_prefix(self.build_dir, self.backend, self.slot, self.display)
        self._prefix_made = prefix_made(self.prefix)

    def close(self):
        """Stops the started programs, this prefix's wineserver and the own Xvfb.
        Raises WineError when a file of the folders that every prefix shares
        was changed meanwhile; every prefix is then made anew on its next use."""
        for process in self._processes:
            process.kill()
        self._processes = []
        if self._slot_held:
            stop_wineserver(self.prefix)
        changed = []
        if self._prefix_made is not None:
            changed = changed_shared_files(self.prefix, self._prefix_made)
            self._prefix_made = None
        if self._xvfb is not None:
            self._xvfb.stop()
            self._xvfb = None
        shutil.rmtree(self._log_dir, ignore_errors=True)
        if changed:
            forget_prefixes(self.build_dir)
            raise WineError(f"{len(changed)} file(s) that every Wine prefix shares were "
                            f"changed while this box ran, e.g. {changed[0]}: a test must "
                            "not write into C:\\windows\\system32, syswow64 or winsxs")

    @staticmethod
    def _tmp_root():
        return os.environ.get("TMPDIR", "/tmp")

    def _opengl_missing(self):
        # Wine's 32-bit side loads the 32-bit libGL.so.1 and talks GLX to the
        # X server; without either, DirectDraw silently falls back to GDI.
        libraries = subprocess.run(["/sbin/ldconfig", "-p"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, check=False).stdout.decode()
        if "libGL.so.1 (libc6) " not in libraries:
            return "no 32-bit libGL.so.1 (Debian: libgl1:i386 and libgl1-mesa-dri:i386)"
        if "GLX" not in self._x.extensions():
            return f"the X display {self.display} offers no GLX"
        return None

    # --- programs ---------------------------------------------------------

    def wine_env(self, extra=None):
        """The environment programs run with (DISPLAY, WINEPREFIX, quiet Wine)."""
        env = quiet_wine_env(self.prefix, self.display)
        if extra:
            env.update(extra)
        return env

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
                                     cwd=cwd, env=self.wine_env(env),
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
        try:
            if registry_value(self.prefix, key, name) == value:
                return
        except ValueError:
            pass  # a value of another type, or one it cannot read: replaced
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
        stop_wineserver(self.prefix)

    # --- the screen -------------------------------------------------------

    def _desktop_window(self):
        windows = self._x.windows_named(" - Wine desktop$")
        return windows[0] if windows else None

    def desktop_geometry(self):
        """(x, y, width, height) of the Wine virtual desktop window on the X screen,
        or None when no virtual desktop is shown."""
        window = self._desktop_window()
        return None if window is None else self._x.window_geometry(window)

    def window_shown(self, title):
        """True when an X window whose name is exactly title exists."""
        return self._x.window_shown(title)

    def screen_size(self):
        """(width, height) of the X screen."""
        return self._x.screen_size()

    def _origin(self):
        geometry = self.desktop_geometry()
        return (geometry[0], geometry[1]) if geometry else (0, 0)

    def screenshot(self, whole_screen=False):
        """The pixels of the Wine desktop window (or, with whole_screen or without
        a virtual desktop, of the whole X screen) as an Image."""
        screen = self._x.screenshot()
        width, height = screen.width, screen.height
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
            self._x.focus(window)

    def key(self, name):
        """Presses and releases the key (an xdotool key name: "space", "a", "Escape")."""
        self._focus_desktop()
        self._x.key(name)

    def type(self, text, delay=8):
        """Types the text, one key press a character (xdotool type), delay
        milliseconds apart. 8 is reliable for ASCII paths; where the field is
        read back before it is used, a shorter delay saves time."""
        self._focus_desktop()
        self._x.type(text, delay)

    def key_down(self, name):
        self._focus_desktop()
        self._x.key_down(name)

    def key_up(self, name):
        self._focus_desktop()
        self._x.key_up(name)

    def click(self, x=None, y=None, button=1):
        """Clicks the button (1 left, 2 middle, 3 right) at (x, y), or where the
        pointer is when no position is given (then no mouse move is sent)."""
        if x is not None:
            self.move(x, y)
        self._x.click(button)

    def button_down(self, button=1):
        """Presses the button where the pointer is and holds it (a drag starts here)."""
        self._x.button_down(button)

    def button_up(self, button=1):
        """Releases the button where the pointer is now."""
        self._x.button_up(button)

    def move(self, x, y):
        """Moves the pointer to (x, y). A move to where it already is sends nothing."""
        ox, oy = self._origin()
        self._x.move(ox + x, oy + y)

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
