"""What the native program costs: its own processor time per frame and its
share of one core, and what the X server (Xvfb, scaling and showing the
frames) spends beside it, in windows of 640x480 and 1920x1080. Not a test:

    PYTHONPATH=tests/harness /usr/bin/python3 tests/linux/benchmark.py --build-dir build

Each run starts the program in a window of the size (--no-sound unless
--sound: then it plays into a private PulseAudio server), lets it settle,
then reads user + system time of both processes (/proc/<pid>/stat) over
--seconds of running; the figures are medians of --runs runs. Per frame is
at the program's 35 ms pace; its sleeps a second (voluntary context
switches: a frame's wait for the server's reply and its sleep to the next
frame) show that it keeps that pace: about 57.

Measured on the 2-core machine (medians of 3 runs of 20 s, --no-sound):

    window    program  per frame  X server  sleeps/s
    640x480     3.0%    1.05 ms     1.5%      55.5
    1920x1080   3.2%    1.12 ms    10.7%      56.4
"""

import argparse
import contextlib
import statistics
import sys
import time

import winetest
from native_saver import NativeBox, cpu_seconds
from pulse import PulseSink

FRAME_PERIOD = 0.035  # seconds
SIZES = [(640, 480), (1920, 1080)]
SETTLE = 3  # seconds before measuring: start-up, first frames


def voluntary_switches(pid):
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def measure(size, seconds, sound):
    """(program's share of a core, X server's share, program's sleeps a second)."""
    width, height = size
    with contextlib.ExitStack() as stack:
        env = {}
        if sound:
            env = stack.enter_context(PulseSink()).client_env()
        box = stack.enter_context(NativeBox(winetest.paths.build,
                                            screens=[f"{width}x{height}x24"]))
        host = box.make_window(width, height)
        kelto = box.start(["--window-id", host.id] + ([] if sound else ["--no-sound"]), env)
        time.sleep(SETTLE)
        if not kelto.running():
            raise RuntimeError(f"the program ended: {kelto.stderr()}")
        start = (time.monotonic(), cpu_seconds(kelto.pid), cpu_seconds(box.server_pid),
                 voluntary_switches(kelto.pid))
        time.sleep(seconds)
        end = (time.monotonic(), cpu_seconds(kelto.pid), cpu_seconds(box.server_pid),
               voluntary_switches(kelto.pid))
        elapsed = end[0] - start[0]
        return ((end[1] - start[1]) / elapsed, (end[2] - start[2]) / elapsed,
                (end[3] - start[3]) / elapsed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sound", action="store_true")
    options = parser.parse_args(winetest.parse_args(sys.argv[1:]))
    print(f"{'window':>10} {'program':>9} {'per frame':>10} {'X server':>9} {'sleeps/s':>9}")
    for size in SIZES:
        runs = [measure(size, options.seconds, options.sound) for _ in range(options.runs)]
        program, server, sleeps = (statistics.median(values) for values in zip(*runs))
        print(f"{size[0]:>5}x{size[1]:<4} {program:>8.1%} {program * FRAME_PERIOD * 1000:>7.2f} ms"
              f" {server:>8.1%} {sleeps:>9.1f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
