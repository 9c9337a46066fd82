"""PulseSink: a private PulseAudio server with one null sink, to hear what a
program under Wine plays.

    with PulseSink() as pulse:
        saver = box.start(scr, ["/s"], env=pulse.client_env())
        samples = pulse.record(seconds=12)      # signed 16-bit mono at pulse.rate

The server runs as the current user (root on CI) with its own XDG_RUNTIME_DIR,
HOME and socket in a temporary folder, loads nothing but module-null-sink and
the native protocol on that socket, and never exits on idle. Clients find it
through PULSE_SERVER in client_env(); nothing else on the machine sees it. It
is stopped, and its folder removed, on leaving the `with` block.

Wine plays through winepulse when the prefix's audio driver setting
(HKCU\\Software\\Wine\\Drivers, "Audio") is "pulse"; use_wine_pulse(box) sets it.
"""

import array
import math
import os
import re
import shutil
import subprocess
import tempfile
import time

from processes import Closing, end_with_parent, stop

SINK = "kelto_sink"


class PulseError(RuntimeError):
    """The PulseAudio server or a client tool did not do what was asked."""


class PulseSink(Closing):
    def __init__(self, rate=22050):
        self.rate = rate
        self._dir = None
        self._server = None
        self.socket = None

    def _open(self):
        self._dir = tempfile.mkdtemp(prefix="kelto-pulse-")
        self.socket = os.path.join(self._dir, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self._dir, HOME=self._dir,
                   XDG_CONFIG_HOME=self._dir)
        env.pop("PULSE_SERVER", None)
        log = open(os.path.join(self._dir, "server.log"), "wb")
        try:
            self._server = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--system=no", "--disable-shm=yes",
                 "--log-target=stderr",
                 f"--load=module-null-sink sink_name={SINK} rate={self.rate} channels=1",
                 f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=end_with_parent)
        finally:
            log.close()
        self._wait_ready()

    def close(self):
        if self._server is not None:
            stop(self._server)
            self._server = None
        if self._dir:
            shutil.rmtree(self._dir, ignore_errors=True)
            self._dir = None

    def server_log(self):
        with open(os.path.join(self._dir, "server.log"), "r", errors="replace") as file:
            return file.read()

    def client_env(self):
        """Variables that send a client (pactl, parec, a Wine program) to this server."""
        return {"PULSE_SERVER": "unix:" + self.socket, "PULSE_SINK": SINK}

    def _run(self, args, timeout=30):
        env = dict(os.environ, **self.client_env())
        return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, check=False)

    def _wait_ready(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._server.poll() is not None:
                raise PulseError("pulseaudio ended at start:\n" + self.server_log())
            if os.path.exists(self.socket) and self._run(["pactl", "info"]).returncode == 0:
                return
            time.sleep(0.1)
        raise PulseError(f"pulseaudio not ready within {timeout} s:\n" + self.server_log())

    def sink_inputs(self):
        """The streams playing into the server now, as the text of
        `pactl list sink-inputs` (one block per stream; empty when none)."""
        return self._run(["pactl", "list", "sink-inputs"]).stdout.decode(errors="replace")

    def streams(self):
        """The streams playing into the server now, one Stream each."""
        return [Stream.parse(block) for block in self.sink_inputs().split("Sink Input #")[1:]]

    def clients(self):
        """The application names of the clients connected now (pactl's own among them)."""
        text = self._run(["pactl", "list", "clients"]).stdout.decode(errors="replace")
        return re.findall(r'application\.name = "(.*)"', text)

    def signal_server(self, number):
        """Sends the server a signal: SIGSTOP hangs it as a stuck server would,
        SIGKILL ends it as a crash would (its clients lose their connection).
        close() still removes its folder; a hung server is best killed first,
        as close() would wait out its grace."""
        self._server.send_signal(number)

    def start_recording(self, rate=None):
        """Starts parec on the sink's monitor, at `rate` samples per second
        (default the sink's); returns a Recording. parec writes
        into a file: a pipe that nobody reads would stop it after 64 KiB. The
        short latency and processing time make it deliver what it heard
        steadily, instead of in bursts of seconds that a stop cuts off."""
        path = tempfile.mktemp(prefix="record-", suffix=".raw", dir=self._dir)
        with open(path, "wb") as output:
            process = subprocess.Popen(
                ["parec", f"--device={SINK}.monitor", "--format=s16le", f"--rate={rate or self.rate}",
                 "--channels=1", "--raw", "--latency-msec=200", "--process-time-msec=50"],
                env=dict(os.environ, **self.client_env()), stdin=subprocess.DEVNULL,
                stdout=output, stderr=subprocess.DEVNULL)
        recording = Recording(process, path)
        # A fresh server's monitor takes a moment before it delivers anything;
        # a recording counts from its first samples.
        deadline = time.monotonic() + 10
        while os.path.getsize(path) == 0:
            if process.poll() is not None or time.monotonic() > deadline:
                recording.stop()
                raise PulseError("parec delivered nothing from the monitor")
            time.sleep(0.02)
        return recording

    def record(self, seconds, rate=None):
        """Records the sink's monitor for `seconds`; signed 16-bit samples."""
        recording = self.start_recording(rate)
        time.sleep(seconds)
        return recording.stop()


class Stream:
    """One sink input as pactl shows it: its media.name, application.name and
    volume in dB (its first channel's; -inf when muted to 0)."""

    def __init__(self, name, application, volume_db):
        self.name = name
        self.application = application
        self.volume_db = volume_db

    @classmethod
    def parse(cls, block):
        def value(pattern):
            found = re.search(pattern, block)
            return found.group(1) if found else None
        volume = value(r"Volume: [^:]+: *\d+ / *\d+% / (-?[\d.]+|-inf) dB")
        return cls(value(r'media\.name = "(.*)"'), value(r'application\.name = "(.*)"'),
                   float(volume) if volume is not None else None)

    def __repr__(self):
        return f"Stream({self.name!r}, {self.application!r}, {self.volume_db} dB)"


class Recording:
    """parec running on the monitor; stop() ends it and gives the samples."""

    def __init__(self, process, path):
        self._process = process
        self._path = path

    def stop(self):
        stop(self._process)
        samples = array.array("h")
        with open(self._path, "rb") as file:
            data = file.read()
        os.remove(self._path)
        samples.frombytes(data[:len(data) - len(data) % 2])
        return samples


def use_wine_pulse(box):
    """Makes the Wine prefix of `box` (a WineBox) play through winepulse."""
    box.set_registry(r"Software\Wine\Drivers", "Audio", "pulse")


# --- measuring what was heard ------------------------------------------------

def level_db(samples, start=0, count=None):
    """RMS level of samples[start:start+count] in dB relative to full scale
    (-inf for digital silence)."""
    part = samples[start:start + count if count is not None else len(samples)]
    if not part:
        return -math.inf
    power = sum(s * s for s in part) / len(part)
    return 10 * math.log10(power / 32768.0 ** 2) if power > 0 else -math.inf


def tone_power(samples, rate, hz, start=0, count=None, hann=True):
    """Power of the component at `hz` in samples[start:start+count] (Goertzel),
    relative to a full-scale sine (1.0). Hann windowed, or with hann=False
    rectangular: exact for a sound whose period the window spans."""
    count = len(samples) - start if count is None else count
    coefficient = 2 * math.cos(2 * math.pi * hz / rate)
    previous = before = 0.0
    if hann:
        step = 2 * math.pi / count
        weights = [0.5 - 0.5 * math.cos(step * n) for n in range(count)]
    else:
        weights = [1.0] * count
    for n in range(count):
        current = samples[start + n] * weights[n] / 32768.0 + coefficient * previous - before
        before, previous = previous, current
    magnitude2 = previous * previous + before * before - coefficient * previous * before
    return magnitude2 / (sum(weights) / 2) ** 2


def db(power):
    return 10 * math.log10(power) if power > 0 else -math.inf
