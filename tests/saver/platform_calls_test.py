"""What the real kelto.scr /s asks of the platform, read from outside through
Wine's traces: the window-manager calls of its start-up and end (relay), the
DirectDraw and DirectSound calls (the ddraw and dsound channels). One run is
checked call by call against three tables: start-up, every frame, shutdown."""

import re
import struct
import time
import unittest

import winetest
from pulse import PulseSink, use_wine_pulse
from winebox import DESKTOP_SIZE, WineBox

SAVER_TITLE = winetest.PRODUCT_LINE
# A desktop larger than the saver's mode, so that the window's size shows that
# it is taken from the screen.
DESKTOP = (800, 600)
SW_SHOWDEFAULT = 10  # what `wine program` passes as nCmdShow

RELAYED = ["user32.ShowCursor", "user32.SetCursorPos", "user32.CreateWindowExA",
           "user32.ShowWindow", "user32.UpdateWindow", "user32.PostMessageA",
           "user32.PostQuitMessage", "user32.LoadImageA", "kernel32.FindResourceA",
           "ddraw.DirectDrawCreate", "dsound.DirectSoundCreate"]
DEBUG_KEY = r"Software\Wine\Debug"

# Start-up, in order: the cursor hidden, the window, then display, scene and
# sound, the cursor parked and hidden once more, the window shown and painted.
START = [
    ("ShowCursor", 0),
    ("CreateWindowExA", 0x8, "Screensaver Class", SAVER_TITLE, 0x80000000, 0, 0, *DESKTOP,
     0, 0, 0),
    ("DirectDrawCreate",),
    ("ddraw SetCooperativeLevel", "window", 0x13),
    ("SetDisplayMode", 640, 480, 16),
    ("LoadImageA", 101),
    ("FindResourceA", 106, "XFILE"),
    ("LoadImageA", 109),
    ("DirectSoundCreate",),
    ("dsound SetCooperativeLevel", "window"),
    ("FindResourceA", 113, "WAVE"),
    ("FindResourceA", 114, "WAVE"),
    ("SetVolume", "drone", 0),
    ("SetVolume", "rumble", -200),
    ("Play", "drone", 1),
    ("Play", "rumble", 1),
    ("SetCursorPos", 640, 480),
    ("ShowCursor", 0),
    ("ShowWindow", "window", SW_SHOWDEFAULT),
    ("UpdateWindow", "window"),
]

WHOLE = (0, 0, 640, 480)


def frame(index):
    """Frame `index` (0 first): picture, fire lock, emblem, flip, and the
    drone's volume from the counter as it was before this frame moved it."""
    return [
        ("BltFast", "back buffer", 0, 0, "picture", WHOLE, 0x10),
        ("Lock", "back buffer", "(null)", 0x1),
        ("Unlock", "back buffer", 0),
        ("BltFast", "back buffer", 0, 0, "render surface", WHOLE, 0x11),
        ("Flip", "primary", 0, 0x1),
        ("SetVolume", "drone", -10 * index),
    ]


# The end, in order: sound, scene (its device lets go of the render surface,
# the emblem's picture goes), display, then the posted close and quit.
END = [
    ("Release", "drone", 0),
    ("Release", "rumble", 0),
    ("Release", "sound object", 0),
    ("Release", "render surface", 1),
    ("Release", "scene surface", 0),
    ("Release", "render surface", 0),
    ("Release", "picture", 0),
    ("Release", "back buffer", 1),
    ("Release", "primary", 0),
    ("Release", "display object", 0),
    ("PostMessageA", "window", 0x10, 0, 0),
    ("PostQuitMessage", 0),
]


def image_range(path):
    """(first, end) addresses of a 32-bit program's image as it loads: its
    preferred base, which an executable always gets, and its size."""
    with open(path, "rb") as file:
        data = file.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    base = struct.unpack_from("<I", data, optional + 28)[0]
    size = struct.unpack_from("<I", data, optional + 56)[0]
    return base, base + size


def hex_value(text):
    return int(text, 16)


def relay_arguments(text):
    """Relay arguments: hex numbers, or the text of a string argument."""
    values = []
    for argument in re.findall(r'[0-9a-f]+ "[^"]*"|[0-9a-f]+', text):
        string = re.search(r'"([^"]*)"', argument)
        values.append(string.group(1) if string else hex_value(argument))
    return values


class Trace:
    """The saver's main-thread calls as tuples, surfaces, sound buffers and
    the window named by their role."""

    def __init__(self, text, program):
        self.program = program
        lines = text.splitlines()
        creation = next(line for line in lines if "Call user32.CreateWindowExA(" in line)
        thread = creation.split(":", 1)[0] + ":"
        self.roles = {}
        self.calls = []
        waves = {}
        last_wave = None
        for line in lines:
            if not line.startswith(thread):
                continue
            call = self._relay(line)
            if call:
                if call[0] == "FindResourceA" and call[2] == "WAVE":
                    last_wave = call[1]
                self.calls.append(call)
                continue
            created = re.search(r"secondarybuffer_create Created buffer at (\w+)", line)
            if created:
                waves[hex_value(created.group(1))] = {113: "drone", 114: "rumble"}.get(last_wave)
                continue
            call = self._platform(line, waves)
            if call:
                self.calls.append(call)
        self._name_surfaces()

    def _relay(self, line):
        # Only the program's own calls: DirectDraw, for one, shows and moves
        # the window itself when it changes the mode.
        match = re.search(r"Call \w+\.(\w+)\((.*)\) ret=(\w+)", line)
        if match and self.program[0] <= hex_value(match.group(3)) < self.program[1]:
            name, values = match.group(1), relay_arguments(match.group(2))
            if name == "CreateWindowExA":
                return (name, *values[:10], values[11])  # without the instance
            if name == "LoadImageA":
                return (name, values[1])
            if name == "FindResourceA":
                return (name, values[1], values[2].upper())
            if name in ("DirectDrawCreate", "DirectSoundCreate"):
                return (name,)
            return (name, *values)
        match = re.search(r"Ret  user32\.CreateWindowExA\(\) retval=(\w+)", line)
        if match:
            self.roles[hex_value(match.group(1))] = "window"
        return None

    def _platform(self, line, waves):
        patterns = [
            (r"ddraw1_SetCooperativeLevel iface \w+, window (\w+), flags (\w+)\.",
             lambda w, f: ("ddraw SetCooperativeLevel", hex_value(w), int(f, 0))),
            (r"ddraw1_SetDisplayMode iface \w+, width (\d+), height (\d+), bpp (\d+)\.",
             lambda w, h, b: ("SetDisplayMode", int(w), int(h), int(b))),
            (r"IDirectSound8Impl_SetCooperativeLevel \(\w+,(\w+),",
             lambda w: ("dsound SetCooperativeLevel", hex_value(w))),
            (r"IDirectSoundBufferImpl_SetVolume \((\w+),(-?\d+)\)",
             lambda b, v: ("SetVolume", waves.get(hex_value(b), b), int(v))),
            (r"IDirectSoundBufferImpl_Play \((\w+),\w+,\w+,(\w+)\)",
             lambda b, f: ("Play", waves.get(hex_value(b), b), hex_value(f))),
            (r"IDirectSoundBufferImpl_Release \((\w+)\) ref (\d+)",
             lambda b, r: ("Release", waves.get(hex_value(b), b), int(r))),
            (r"IDirectSound8Impl_Release \(\w+\) refds=(\d+)",
             lambda r: ("Release", "sound object", int(r))),
            (r"ddraw1_Release \w+ decreasing refcount to (\d+)\.",
             lambda r: ("Release", "display object", int(r))),
            (r"ddraw_surface1_BltFast iface (\w+), dst_x (\d+), dst_y (\d+), src_surface (\w+), "
             r"src_rect \((\d+),(\d+)\)-\((\d+),(\d+)\), flags (\w+)\.",
             lambda d, x, y, s, l, t, r, b, f: ("BltFast", hex_value(d), int(x), int(y),
                                                hex_value(s), (int(l), int(t), int(r), int(b)),
                                                int(f, 0))),
            (r"ddraw_surface1_Lock iface (\w+), rect (\S+), surface_desc \w+, flags (\w+),",
             lambda s, r, f: ("Lock", hex_value(s), r, int(f, 0))),
            (r"ddraw_surface1_Unlock iface (\w+), data (\w+)\.",
             lambda s, d: ("Unlock", hex_value(s), hex_value(d))),
            (r"ddraw_surface1_Flip iface (\w+), src (\w+), flags (\w+)\.",
             lambda s, t, f: ("Flip", hex_value(s), hex_value(t), int(f, 0))),
            (r"ddraw_surface1_Release iface (\w+) decreasing refcount to (\d+)\.",
             lambda s, r: ("Release", hex_value(s), int(r))),
        ]
        for pattern, make in patterns:
            match = re.search(pattern, line)
            if match:
                return make(*match.groups())
        return None

    def _name_surfaces(self):
        # The first frame tells the surfaces apart: the plain copy goes from
        # the picture into the back buffer, the keyed one from the render
        # surface, and the flip is the primary's.
        for call in self.calls:
            if call[0] == "BltFast" and call[6] == 0x10:
                self.roles.setdefault(call[1], "back buffer")
                self.roles.setdefault(call[4], "picture")
            elif call[0] == "BltFast" and call[6] == 0x11:
                self.roles.setdefault(call[4], "render surface")
            elif call[0] == "Flip":
                self.roles.setdefault(call[1], "primary")
                break

    def named(self, call):
        named = tuple(self.roles.get(value, value) if isinstance(value, int) and i > 0 else value
                      for i, value in enumerate(call))
        if named[0] == "Release" and isinstance(named[1], int):
            return ("Release", "scene surface", named[2])
        return named


def split(calls):
    """(start-up, frames, end): the frames run from the first copy to the
    drone volume of the last frame. Before the end, references taken and
    given back inside the platform (a flip, for one) are left out, and so
    are the locks of other surfaces than the back buffer (the scene's)."""
    first = next(i for i, call in enumerate(calls) if call[0] == "BltFast")
    last = max(i for i, call in enumerate(calls) if call[:2] == ("SetVolume", "drone"))
    start = [call for call in calls[:first] if call[0] not in ("Release", "Lock", "Unlock")]
    frames = [call for call in calls[first:last + 1] if call[0] != "Release"
              and (call[0] not in ("Lock", "Unlock") or call[1] == "back buffer")]
    return start, frames, calls[last + 1:]


def set_relay_include(box, functions):
    box.set_registry(DEBUG_KEY, "RelayInclude", ";".join(functions) if functions else None)


def run_traced_saver(box, env):
    """kelto.scr /s for a second of frames, ended by a key: its exit code and
    output."""
    program = winetest.paths.windows_file("saver/kelto.scr")
    saver = box.start(program, ["/s"], env=env)
    box.wait_for_frames(saver)
    time.sleep(1.0)
    box.key("space")
    return saver.wait(30), Trace(saver.output(), image_range(program))


class PlatformCalls(unittest.TestCase):
    def test_start_up_frames_and_end_call_the_platform_in_order(self):
        with WineBox(winetest.paths.build) as box, PulseSink() as pulse:
            use_wine_pulse(box)
            box.set_virtual_desktop(DESKTOP)
            set_relay_include(box, RELAYED)
            try:
                env = dict(pulse.client_env(), WINEDEBUG="+relay,+ddraw,+dsound")
                code, trace = run_traced_saver(box, env)
            finally:
                set_relay_include(box, None)
                box.set_virtual_desktop(DESKTOP_SIZE)

        self.assertEqual(code, 0)
        start, frames, end = split([trace.named(call) for call in trace.calls])
        self.assertEqual(start, START)
        size = len(frame(0))
        count = len(frames) // size
        self.assertGreaterEqual(count, 10, "too few frames in a second")
        self.assertEqual(len(frames), count * size, "a frame cut short")
        # The volume turns with the counter after 141 frames, five seconds.
        for n in range(min(count, 141)):
            self.assertEqual(frames[n * size:(n + 1) * size], frame(n), f"frame {n}")
        self.assertEqual(end, END)


if __name__ == "__main__":
    winetest.main()
