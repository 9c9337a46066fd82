"""The processes a test starts: how they end, and limits set in the child.

    server = subprocess.Popen([...], preexec_fn=end_with_parent)
    ...
    stop(server)          # SIGTERM, up to 10 s, then SIGKILL

Every helper program and server of the harness is stopped through stop().
"""

import ctypes
import resource
import signal
import subprocess


def stop(popen, grace=10):
    """Ends the process if it still runs and waits until it has: SIGTERM, then
    SIGKILL after grace seconds; with grace 0, SIGKILL at once."""
    if popen.poll() is not None:
        return
    if grace:
        popen.terminate()
        try:
            popen.wait(grace)
            return
        except subprocess.TimeoutExpired:
            pass
    popen.kill()
    popen.wait()


def end_with_parent():
    """A preexec_fn: the child is sent SIGTERM when the test that started it
    dies, so that a test ended by its timeout leaves no server behind."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGTERM)


def limit_file_size(size):
    """A preexec_fn: the program's files stop growing at size bytes, and a
    write beyond fails (EFBIG) instead of ending it (SIGXFSZ). For a Wine
    program, start it while the prefix's wineserver runs already (from an
    earlier program), or the server, which writes for it, inherits the limit."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


class Closing:
    """A context manager for a thing the harness starts: it opens in _open()
    and closes in close(), also when opening fails half-way, so that nothing
    started before the failure is left running."""

    def __enter__(self):
        try:
            self._open()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False
