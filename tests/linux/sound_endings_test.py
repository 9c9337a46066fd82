"""The native program without its sound, and its sound's endings, on an Xvfb
and a private PulseAudio server of the test's own: --no-sound plays nothing;
with no server, one that never answers, or one that hangs or dies while it
plays, the program runs on silent and ends with 0 on SIGTERM; SIGTERM while the sound
starts ends it with 0 and no stream left."""

import os
import signal
import socket
import tempfile
import time
import unittest

import native_saver
import winetest
from native_saver import NativeBox
from pulse import PulseSink

# How long the program may take from its start to moving frames: its own
# start-up on a busy machine, plus at most 2 s waiting for a sound server.
START_TIMEOUT = 20


class SilentServer:
    """A socket where a PulseAudio server's would be that takes connections
    into its backlog and never answers: a server that hangs."""

    def __enter__(self):
        self._dir = tempfile.mkdtemp(prefix="kelto-silent-")
        self.path = os.path.join(self._dir, "native")
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.bind(self.path)
        self._socket.listen(8)
        return self

    def __exit__(self, *exc):
        self._socket.close()
        os.remove(self.path)
        os.rmdir(self._dir)
        return False

    def client_env(self):
        return {"PULSE_SERVER": "unix:" + self.path}


class SoundEndings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.box = NativeBox(winetest.paths.build).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.box.close()

    def start(self, env, args=()):
        """The program in a small window the test makes (self.host); its process."""
        self.host = self.box.make_window(160, 120)
        kelto = self.box.start(["--window-id", self.host.id, *args], env)
        self.addCleanup(kelto.kill)
        return kelto

    def wait_for_frames(self, kelto, timeout=START_TIMEOUT):
        """Until two looks at the window a little apart differ: the flames move."""
        def moving():
            if not kelto.running():
                return True
            first = self.box.screenshot(window=self.host.id).data
            time.sleep(0.1)
            second = self.box.screenshot(window=self.host.id).data
            return first.strip(b"\0") and first != second
        self.box.wait_for(moving, timeout)
        self.assertTrue(kelto.running(), kelto.stderr())

    def assert_ends_with_0(self, kelto):
        kelto.signal(signal.SIGTERM)
        self.assertEqual(kelto.wait(10), 0, kelto.stderr())

    def test_no_sound_option_plays_nothing(self):
        with PulseSink() as pulse:
            recording = pulse.start_recording(4000)
            kelto = self.start(pulse.client_env(), ["--no-sound"])
            self.wait_for_frames(kelto)
            time.sleep(1)
            self.assertEqual(pulse.streams(), [])
            self.assertNotIn("KELTO", pulse.clients())
            self.assertEqual(max(map(abs, recording.stop())), 0)
            self.assert_ends_with_0(kelto)

    def test_without_a_server_it_runs_silent(self):
        absent = os.path.join(tempfile.gettempdir(), f"kelto-no-server-{os.getpid()}")
        kelto = self.start({"PULSE_SERVER": "unix:" + absent})
        self.wait_for_frames(kelto)
        self.assert_ends_with_0(kelto)

    def test_a_server_that_never_answers_delays_it_at_most_briefly(self):
        with SilentServer() as server:
            kelto = self.start(server.client_env())
            self.wait_for_frames(kelto)
            self.assert_ends_with_0(kelto)

    def test_a_server_that_hangs_or_dies_while_it_plays_leaves_it_running(self):
        for stop in (signal.SIGSTOP, signal.SIGKILL):
            with self.subTest(signal.Signals(stop).name), PulseSink() as pulse:
                kelto = self.start(pulse.client_env())
                self.box.wait_for(lambda: len(pulse.streams()) == 2, START_TIMEOUT)
                pulse.signal_server(stop)
                time.sleep(1)
                self.wait_for_frames(kelto, 5)
                self.assert_ends_with_0(kelto)
                pulse.signal_server(signal.SIGKILL)

    def test_sigterm_while_the_sound_starts_ends_it_with_0_and_no_stream(self):
        with SilentServer() as server:
            kelto = self.start(server.client_env())
            time.sleep(1)
            self.assert_ends_with_0(kelto)
        # From the moment the server first sees the program connected.
        with PulseSink() as pulse:
            for delay in (0, 0.03, 0.1):
                with self.subTest(delay=delay):
                    kelto = self.start(pulse.client_env())
                    self.box.wait_for(lambda: "KELTO" in pulse.clients(), START_TIMEOUT,
                                      interval=0)
                    time.sleep(delay)
                    self.assert_ends_with_0(kelto)
                    self.box.wait_for(lambda: not pulse.streams(), 5)


if __name__ == "__main__":
    native_saver.main()
