"""An X server of the test's own, and the X tools that look at it and send it
real input.

    with Xvfb(screens=["1024x768x24", "800x600x24"], args=["-ac"]) as server:
        second = XDisplay(server.screen(1))           # ":N.1"
        second.key("space")
        shot = second.screenshot()

Xvfb -displayfd picks a free display number and takes the X lock file, so
servers started at the same time never collide. The server gets SIGTERM when
the test that started it dies (processes.end_with_parent).

XDisplay runs xdotool, ImageMagick's import and xdpyinfo with DISPLAY set to
its display; coordinates are those of its screen.
"""

import os
import subprocess

from images import Image
from processes import end_with_parent, stop

SCREEN = "1024x768x24"


class XError(RuntimeError):
    """Xvfb or an X tool did not do what was asked."""


class Xvfb:
    """An Xvfb on a free display number: screens are "WxHxD" strings (screen 0,
    1, ...), args further server options. A context manager, or start()/stop()."""

    def __init__(self, screens=(SCREEN,), args=()):
        self._screens = list(screens)
        self._args = list(args)
        self._process = None
        self.display = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    @property
    def pid(self):
        """The server's process id while it runs, else None."""
        return self._process.pid if self._process is not None else None

    def screen(self, number):
        """The display name of one of its screens, e.g. ":5.1"."""
        return f"{self.display}.{number}"

    def start(self):
        """Starts the server and returns its display name (":N") once it takes
        connections."""
        screens = [word for number, size in enumerate(self._screens)
                   for word in ("-screen", str(number), size)]
        read_end, write_end = os.pipe()
        try:
            self._process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), *screens, "-nolisten", "tcp",
                 "-noreset", *self._args],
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
                        raise XError("Xvfb ended before naming its display")
                    number += chunk
            self.display = ":" + number.decode().strip()
        except BaseException:
            self.stop()
            raise
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        return self.display

    def stop(self):
        if self._process is not None:
            stop(self._process)
            self._process = None


class XDisplay:
    """The X tools on one display (":N", or ":N.1" for a second screen)."""

    def __init__(self, display):
        self.display = display

    def _screen_number(self):
        _, _, number = self.display.rpartition(":")[2].partition(".")
        return number or "0"

    def run(self, *args, check=True):
        """The tool's standard output; XError when it fails and check is set."""
        env = dict(os.environ, DISPLAY=self.display)
        result = subprocess.run(list(args), env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60, check=False)
        if check and result.returncode != 0:
            raise XError(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    # --- what is shown ----------------------------------------------------

    def screen_size(self):
        """(width, height) of the display's screen."""
        sections = self.run("xdpyinfo").decode().split("\nscreen #")
        for section in sections[1:]:
            if not section.startswith(self._screen_number() + ":"):
                continue
            for line in section.splitlines():
                if "dimensions:" in line:
                    width, height = line.split()[1].split("x")
                    return int(width), int(height)
        raise XError("xdpyinfo named no screen size")

    def screenshot(self):
        """The screen's pixels as an Image."""
        width, height = self.screen_size()
        return Image(width, height, self.run("import", "-window", "root", "-depth", "8", "rgb:-"))

    def extensions(self):
        """The server's extensions, as xdpyinfo names them."""
        return [line.strip() for line in self.run("xdpyinfo").decode().splitlines()]

    def windows_named(self, pattern):
        """The ids of the X windows whose name matches the regular expression."""
        return [window.decode()
                for window in self.run("xdotool", "search", "--name", pattern,
                                       check=False).split()]

    def window_shown(self, title):
        """True when an X window whose name is exactly title exists."""
        pattern = "^" + "".join("\\" + c if not c.isalnum() and c != " " else c
                                for c in title) + "$"
        return bool(self.windows_named(pattern))

    def window_geometry(self, window):
        """(x, y, width, height) of the window on the screen, or None when it is gone."""
        text = self.run("xdotool", "getwindowgeometry", "--shell", window, check=False).decode()
        values = dict(line.split("=", 1) for line in text.split() if "=" in line)
        if not {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    # --- input ------------------------------------------------------------

    def focus(self, window):
        """Gives the window the X focus, where it still exists."""
        self.run("xdotool", "windowfocus", "--sync", window, check=False)

    def key(self, name):
        """Presses and releases the key (an xdotool key name: "space", "a", "Escape")."""
        self.run("xdotool", "key", name)

    def type(self, text, delay=8):
        """Types the text, one key press a character (xdotool type), delay
        milliseconds apart."""
        self.run("xdotool", "type", "--delay", str(delay), text)

    def key_down(self, name):
        self.run("xdotool", "keydown", name)

    def key_up(self, name):
        self.run("xdotool", "keyup", name)

    def click(self, button=1):
        """Clicks the button (1 left, 2 middle, 3 right) where the pointer is."""
        self.run("xdotool", "click", str(button))

    def button_down(self, button=1):
        self.run("xdotool", "mousedown", str(button))

    def button_up(self, button=1):
        self.run("xdotool", "mouseup", str(button))

    def move(self, x, y):
        """Moves the pointer to (x, y) of the screen. A move to where it already
        is sends nothing."""
        # xdotool moves on the screen the pointer is on unless told.
        self.run("xdotool", "mousemove", "--screen", self._screen_number(), str(x), str(y))
