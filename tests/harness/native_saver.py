"""The native Linux program (<build>/linux/kelto) on a real X server of the
test's own, and under a real XScreenSaver daemon.

    with NativeBox(build_dir) as box:                     # Xvfb -ac, screen 0 1024x768x24
        host = box.make_window(800, 600)                  # an X window of the test's own
        kelto = box.start(["--window-id", host.id])
        shot = box.screenshot(window=host.id)
        kelto.signal(signal.SIGTERM)
        assert kelto.wait(10) == 0

    with NativeBox(build_dir, screens=SCREENS) as box, ScreenSaverDaemon(box) as daemon:
        daemon.activate()
        daemon.wait_for_hacks(2)                          # one a screen
        daemon.deactivate_by_key("space")                 # until none is left

NativeBox owns an Xvfb started with -ac (any user's clients may connect: the
daemon runs as another user), the programs it started, and the windows it
made; it stops them all at the end. ScreenSaverDaemon runs Debian's
xscreensaver as the unprivileged user nobody (it starts no hack as root) with
a HOME of its own, a temporary folder holding its settings: mode "one", the
program as its only hack, no lock, no fade, no splash.
"""

import contextlib
import ctypes
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import winetest
from images import Image
from processes import Closing, end_with_parent, stop
from winebox import WineBox, WineProcess
from xserver import SCREEN, XDisplay, Xvfb

DAEMON_USER = "nobody"
DAEMON_GROUP = "nogroup"


def main():
    """Takes the folders (winetest.parse_args: --build-dir, --asset-dir), then
    runs the calling script's test cases verbosely."""
    rest = winetest.parse_args(sys.argv[1:])
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)


def program_path(build_dir):
    """The native program the build made."""
    return os.path.join(os.path.abspath(build_dir), "linux", "kelto")


class NativeError(RuntimeError):
    """Xvfb, the daemon or an X tool did not do what was asked."""


def cpu_seconds(pid):
    """Processor time (user + system) the process has used so far, from
    /proc/<pid>/stat; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # After the name: state is field 3, utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def processes_of(path, display):
    """Pids of the live (not zombie) processes running the program at path
    on the X display (":N", any of its screens: their DISPLAY says so)."""
    target = os.path.realpath(path)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") != target:
                continue
            with open(f"/proc/{entry}/stat") as file:
                state = file.read().rsplit(")", 1)[1].split()[0]
            with open(f"/proc/{entry}/environ", "rb") as file:
                variables = file.read().split(b"\0")
        except OSError:
            continue
        shown_on = next((v[8:].decode() for v in variables if v.startswith(b"DISPLAY=")), "")
        if state not in ("Z", "X") and shown_on.rsplit(".", 1)[0] == display:
            found.append(int(entry))
    return found


class NativeProcess(WineProcess):
    """A program started by NativeBox.start: WineProcess's calls (wait,
    running, kill), its standard output and error each in a log file
    (printed(), stderr(); stdout is WineProcess's pipe, here None)."""

    def __init__(self, popen, name, log_stem):
        super().__init__(popen, name, log_stem + ".err")
        self._out_path = log_stem + ".out"

    def signal(self, number):
        if self.running():
            self._popen.send_signal(number)

    def printed(self):
        """What it wrote to standard output so far."""
        with open(self._out_path, "r", encoding="utf-8", errors="replace") as file:
            return file.read()

    def stderr(self):
        """What it wrote to standard error so far."""
        return self.output()


# --- windows of the test's own (Xlib through ctypes) ------------------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    # XEvent is a union padded to 24 longs.
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# Xlib's default handler ends the process on any X error; a window that is
# already gone is no reason to end the test.
_ignore_x_errors = _ERROR_HANDLER(lambda display, event: 0)
_xlib = None


def _x11():
    global _xlib
    if _xlib is None:
        _xlib = ctypes.CDLL("libX11.so.6")
        _xlib.XOpenDisplay.restype = ctypes.c_void_p
        _xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        _xlib.XRootWindow.restype = ctypes.c_ulong
        _xlib.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
        _xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        _xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        _xlib.XInternAtom.restype = ctypes.c_ulong
        _xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        _xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_long, ctypes.POINTER(_Event)]
        for name in ("XMapWindow", "XDestroyWindow"):
            getattr(_xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        _xlib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint,
                                        ctypes.c_uint]
        _xlib.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                          ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                          ctypes.POINTER(ctypes.c_int)]
        _xlib.XFree.argtypes = [ctypes.c_void_p]
        _xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        _xlib.XSetErrorHandler(_ignore_x_errors)
    return _xlib


class _Connection:
    """An Xlib connection to the display, closed on leaving the block."""

    def __init__(self, display):
        self.handle = _x11().XOpenDisplay(display.encode())
        if not self.handle:
            raise NativeError(f"cannot open the X display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def sync(self):
        _x11().XSync(self.handle, 0)

    def close(self):
        if self.handle:
            _x11().XCloseDisplay(self.handle)
            self.handle = None


class HostWindow:
    """A top-level X window made and kept by the test, as XScreenSaver's or a
    settings program's window for --window-id, its background the pixel
    value background (0xRRGGBB on a 24-bit screen); it lives as long as its
    connection."""

    def __init__(self, display, width, height, background=0):
        self._connection = _Connection(display)
        xlib = _x11()
        handle = self._connection.handle
        root = xlib.XRootWindow(handle, xlib.XDefaultScreen(handle))
        self.number = xlib.XCreateSimpleWindow(handle, root, 0, 0, width, height, 0, 0,
                                               background)
        xlib.XMapWindow(handle, self.number)
        self._connection.sync()

    @property
    def id(self):
        """The window's id as the program's option takes it ("0x...")."""
        return hex(self.number)

    def resize(self, width, height):
        _x11().XResizeWindow(self._connection.handle, self.number, width, height)
        self._connection.sync()

    def destroy(self):
        _x11().XDestroyWindow(self._connection.handle, self.number)
        self._connection.sync()

    def close(self):
        """Ends the connection, and with it the window if still there."""
        self._connection.close()


def send_wm_delete(display, window):
    """Asks the window to close as a window manager's close button does: a
    ClientMessage WM_PROTOCOLS / WM_DELETE_WINDOW, sent only when the
    window's WM_PROTOCOLS lists WM_DELETE_WINDOW (else a window manager
    would kill its client instead: NativeError)."""
    xlib = _x11()
    with _Connection(display) as connection:
        handle = connection.handle
        number = int(window, 0)
        delete = xlib.XInternAtom(handle, b"WM_DELETE_WINDOW", 0)
        protocols = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_int()
        listed = []
        if xlib.XGetWMProtocols(handle, number, ctypes.byref(protocols), ctypes.byref(count)):
            listed = protocols[:count.value]
            xlib.XFree(protocols)
        if delete not in listed:
            raise NativeError(f"window {window} does not take WM_DELETE_WINDOW (WM_PROTOCOLS)")
        event = _Event()
        message = event.client
        message.type = _CLIENT_MESSAGE
        message.window = number
        message.message_type = xlib.XInternAtom(handle, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.data[0] = delete
        xlib.XSendEvent(handle, number, 0, 0, ctypes.byref(event))
        connection.sync()


# --- the box ------------------------------------------------------------------

class NativeBox(Closing):
    """An Xvfb of the test's own (screens "WxHxD", started with -ac), the
    native program run on it, windows of the test's own and the X tools."""

    def __init__(self, build_dir, screens=(SCREEN,)):
        self.build_dir = os.path.abspath(build_dir)
        self.program = program_path(build_dir)
        self._server = Xvfb(screens, ["-ac"])
        self.display = None
        self._processes = []
        self._windows = []
        self._log_dir = tempfile.mkdtemp(prefix="native-")

    def _open(self):
        self.display = self._server.start()

    def close(self):
        for process in self._processes:
            process.kill()
        self._processes = []
        for window in self._windows:
            window.close()
        self._windows = []
        self._server.stop()
        shutil.rmtree(self._log_dir, ignore_errors=True)

    @property
    def server_pid(self):
        """The Xvfb's process id (its processor time is what showing costs)."""
        return self._server.pid

    def screen(self, number):
        """The display name of one of its screens, e.g. ":5.1"."""
        return self._server.screen(number)

    def tools(self, screen=0):
        """The X tools (xserver.XDisplay) on one of its screens."""
        return XDisplay(self.screen(screen))

    # --- programs -----------------------------------------------------------

    def start(self, args=(), env=None, screen=0, program=None):
        """Starts the program (the native kelto unless named) with args on the
        screen; env adds variables (None as a value removes one)."""
        program = program or self.program
        full_env = dict(os.environ, DISPLAY=self.screen(screen))
        full_env.pop("XSCREENSAVER_WINDOW", None)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        name = os.path.basename(program)
        stem = os.path.join(self._log_dir, f"{len(self._processes)}-{name}")
        with open(stem + ".out", "wb") as out, open(stem + ".err", "wb") as err:
            popen = subprocess.Popen([program, *[str(a) for a in args]], env=full_env,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                     preexec_fn=end_with_parent)
        process = NativeProcess(popen, name, stem)
        self._processes.append(process)
        return process

    def run(self, args=(), env=None, timeout=30):
        """Runs the program to its end; its NativeProcess (wait(0) gives the
        exit code). Raises NativeError, after killing it, when it runs longer."""
        process = self.start(args, env)
        if process.wait(timeout) is None:
            process.kill()
            raise NativeError(f"{process.name} {' '.join(args)} still ran after {timeout} s")
        return process

    # --- windows ------------------------------------------------------------

    def make_window(self, width, height, screen=0, background=0):
        """A HostWindow of width x height at the top left of the screen, shown."""
        window = HostWindow(self.screen(screen), width, height, background)
        self._windows.append(window)
        return window

    def x(self, *args, screen=0, check=True):
        """An X tool's standard output, run on the screen."""
        return self.tools(screen).run(*args, check=check)

    def windows_named(self, pattern, screen=0):
        """Ids ("0x...") of the windows whose name matches the regular expression."""
        return [hex(int(window)) for window in self.tools(screen).windows_named(pattern)]

    def window_geometry(self, window, screen=0):
        """(x, y, width, height) of the window ("0x..." or decimal), or None when it is gone."""
        return self.tools(screen).window_geometry(str(int(window, 0)))

    def screenshot(self, screen=0, window=None):
        """The pixels of the screen, or of one window on it, as an Image."""
        if window is None:
            return self.tools(screen).screenshot()
        width, height = self.window_geometry(window, screen)[2:]
        return Image(width, height, self.x("import", "-window", window, "-depth", "8", "rgb:-",
                                           screen=screen))

    # --- input --------------------------------------------------------------

    def key(self, name, window=None, screen=0):
        """Presses and releases the key (xdotool names: "space", "q", "Escape"),
        real input through XTEST; with a window, after giving it the focus."""
        tools = self.tools(screen)
        if window is not None:
            tools.focus(str(int(window, 0)))
        tools.key(name)

    wait_for = staticmethod(WineBox.wait_for)


class BoxTestCase(unittest.TestCase):
    """Test cases that share one NativeBox (self.box, with the class's
    screens); the windows (of the class's background) and programs a case
    makes through window() and start() end with the case, whatever its
    outcome, those of running() with its block."""

    screens = (SCREEN,)
    background = 0

    @classmethod
    def setUpClass(cls):
        cls.box = NativeBox(winetest.paths.build, cls.screens).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.box.close()

    def window(self, width, height):
        host = self.box.make_window(width, height, background=self.background)
        self.addCleanup(host.close)
        return host

    def start(self, args=(), env=None):
        kelto = self.box.start(args, env)
        self.addCleanup(kelto.kill)
        return kelto

    @contextlib.contextmanager
    def running(self, args=(), env=None):
        """The program started with args, ended on leaving the block: for one
        of several cases in a test, each in a subTest."""
        kelto = self.box.start(args, env)
        try:
            yield kelto
        finally:
            kelto.kill()


# --- XScreenSaver ---------------------------------------------------------------

def _settings(program_line):
    return "\n".join([
        "mode: one",
        "selected: 0",
        "timeout: 0:30:00",
        "lock: False",
        "fade: False",
        "unfade: False",
        "splash: False",
        "programs: \\",
        f"  {program_line} \\n",
        ""])


class ScreenSaverDaemon(Closing):
    """Debian's xscreensaver daemon on the box's display, run as nobody with a
    HOME of its own holding its settings; its one hack is program_line (by
    default the native program with --root, as XScreenSaver 6 lists its
    hacks). env adds variables the daemon, and so its hacks, get."""

    def __init__(self, box, program_line=None, env=None):
        self._box = box
        self.program_line = program_line or f"{box.program} --root"
        self._hack = self.program_line.split()[0]
        self._env = env or {}
        self.home = None
        self._daemon = None

    def _open(self):
        user = pwd.getpwnam(DAEMON_USER)
        self.home = tempfile.mkdtemp(prefix="xscreensaver-home-")
        with open(os.path.join(self.home, ".xscreensaver"), "w") as file:
            file.write(_settings(self.program_line))
        for path in (self.home, os.path.join(self.home, ".xscreensaver")):
            os.chown(path, user.pw_uid, user.pw_gid)
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "USER": DAEMON_USER,
               "LOGNAME": DAEMON_USER, "DISPLAY": self._box.display, **self._env}
        with open(os.path.join(self.home, "daemon.log"), "wb") as log:
            self._daemon = subprocess.Popen(
                ["setpriv", f"--reuid={DAEMON_USER}", f"--regid={DAEMON_GROUP}",
                 "--clear-groups", "xscreensaver", "-no-splash", "-verbose"],
                env=env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, preexec_fn=end_with_parent)
        self._box.wait_for(self._answers, 30)

    def _answers(self):
        if self._daemon.poll() is not None:
            raise NativeError("xscreensaver ended at start:\n" + self.log())
        return self._command("-time", check=False).returncode == 0

    def _command(self, option, check=True):
        result = subprocess.run(["xscreensaver-command", option],
                                env=dict(os.environ, DISPLAY=self._box.display),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30,
                                check=False)
        if check and result.returncode != 0:
            raise NativeError(f"xscreensaver-command {option} failed:\n"
                              + result.stdout.decode(errors="replace"))
        return result

    def activate(self):
        """Blanks the screens now, as if the timeout had passed: one hack a screen."""
        self._command("-activate")

    def hacks(self):
        """Pids of the hack's running processes on the box's display (zombies left out)."""
        return processes_of(self._hack, self._box.display)

    def wait_for_hacks(self, count, timeout=30):
        """Returns the pids once count hacks run (0: none is left); NativeError
        with the end of the daemon's log after timeout seconds."""
        try:
            self._box.wait_for(lambda: len(self.hacks()) == count, timeout)
            return self.hacks()
        except TimeoutError:
            raise NativeError(f"{len(self.hacks())} hacks run, not {count}, after {timeout} s; "
                              "the daemon's log ends:\n" + self.log()[-2000:]) from None

    def deactivate_by_key(self, name="space", timeout=30):
        """Presses the key (real input through XTEST) until no hack runs, again
        every half second: XScreenSaver 6.06 takes no notice of input in the
        first second or so after it blanks. NativeError after timeout seconds."""
        deadline = time.monotonic() + timeout
        while self.hacks():
            if time.monotonic() > deadline:
                raise NativeError(f"hacks still run {timeout} s after the first key; the "
                                  "daemon's log ends:\n" + self.log()[-2000:])
            self._box.key(name)
            time.sleep(0.5)

    def log(self):
        """What the daemon and xscreensaver-gfx wrote (-verbose): hacks started, killed."""
        with open(os.path.join(self.home, "daemon.log"), "r", errors="replace") as file:
            return file.read()

    def close(self):
        if self._daemon is not None:
            stop(self._daemon)
            self._daemon = None
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None
