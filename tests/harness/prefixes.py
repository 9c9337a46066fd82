"""The Wine prefixes of a build folder: the template, the slots' copies of it,
and the registry files in them.

    <build>/wine/template          made once with wineboot, under make.lock
    <build>/wine/slot<N>/<back end> a copy of the template a back end a slot

CTest runs a Wine test in each of its slots at a time (KELTO_WINE_SLOTS in
tests/CMakeLists.txt): a test's slot is the one CTest allotted
($CTEST_RESOURCE_GROUP_0_WINE), else 0, and a process holds the slot's lock
file <build>/wine/slot<N>.lock while it uses it. The template's default is a
640x480 virtual desktop; a prefix whose making was cut short is made anew.
Settings go straight into a prefix's registry file while its wineserver is
down (write_registry_value). Wine runs quietly: WINEDEBUG=-all, and
mscoree/mshtml are disabled so that no Mono or Gecko installer asks anything.
"""

import fcntl
import glob
import os
import shutil
import subprocess
import time

DESKTOP_SIZE = (640, 480)
# The number after the name is raised whenever what _make_template does
# changes: prefixes made by an older harness then lack the new marker and are
# made anew, instead of being kept by every build folder that has them.
_READY_MARKER = ".kelto-prefix-ready-3"
_WINE_FONTS = "/usr/share/wine/fonts"  # Debian's fonts-wine
# Per back end, the prefix's HKCU\Software\Wine\Direct3D "renderer".
BACKENDS = {"gdi": "no3d", "gl": "gl"}
EXPLORER_KEY = r"Software\Wine\Explorer"
DESKTOPS_KEY = r"Software\Wine\Explorer\Desktops"
DIRECT3D_KEY = r"Software\Wine\Direct3D"


class WineError(RuntimeError):
    """Wine did not do what was asked."""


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


def quiet_wine_env(prefix, display):
    """The environment for Wine programs and tools in the prefix."""
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    if display:
        env["DISPLAY"] = display
    return env


def stop_wineserver(prefix):
    """Ends the prefix's wineserver and every program in it, and waits until
    it has ended (and so written its registry files back)."""
    env = quiet_wine_env(prefix, None)
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, timeout=60)


# --- registry files ------------------------------------------------------
#
# Wine keeps HKEY_CURRENT_USER in <prefix>/user.reg, a text file the
# wineserver reads when it starts and writes back when it ends. A setting
# written there while the server is down costs no Wine process at all.
# Strings stand in double quotes there, with a backslash before every
# backslash and quote in them; other characters take escapes of other kinds,
# which this writer does not make: it takes printable ASCII only.

def _reg_section(key):
    return "[" + key.replace("\\", "\\\\") + "]"


def _quoted(text):
    unwritable = sorted({c for c in text if not " " <= c <= "~"})
    if unwritable:
        raise ValueError(f"{text!r}: the registry file writer takes printable ASCII only, "
                         f"not {unwritable}")
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _unquoted(text):
    """The string a quoted value stands for; ValueError for escapes that
    _quoted does not make."""
    if len(text) < 2 or not text.startswith('"') or not text.endswith('"'):
        raise ValueError(f"{text!r} is no quoted string")
    plain, escaped = [], False
    for c in text[1:-1]:
        if escaped:
            if c not in '\\"':
                raise ValueError(f"{text!r} holds an escape this reader does not take: \\{c}")
            plain.append(c)
            escaped = False
        elif c == "\\":
            escaped = True
        else:
            plain.append(c)
    if escaped:
        raise ValueError(f"{text!r} ends inside an escape")
    return "".join(plain)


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
    marker = (_quoted(name) + "=").lower()
    return next((i for i in range(start + 1, end) if lines[i].lower().startswith(marker)), None)


def registry_value(prefix, key, name):
    """The string value HKCU\\<key> <name> as the prefix's registry file holds
    it, or None. ValueError for a value that is no string."""
    lines = _read_user_reg(prefix)
    start, end = _find_section(lines, key)
    if start is None:
        return None
    line = _value_line(lines, start, end, name)
    if line is None:
        return None
    return _unquoted(lines[line][len(_quoted(name)) + 1:])


def write_registry_value(prefix, key, name, value):
    """Sets the string value HKCU\\<key> <name> (None: removes it) in the
    prefix's registry file. Its wineserver must be down. ValueError, and the
    file left as it was, for a name or value of other than printable ASCII."""
    entry = _quoted(name) + "=" + _quoted(value if value is not None else "")
    lines = _read_user_reg(prefix)
    start, end = _find_section(lines, key)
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


# --- making prefixes -----------------------------------------------------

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
    env = quiet_wine_env(path, display)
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
        marker.write("made by tests/harness/prefixes.py\n")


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
# its 1.3 GB): written by wineboot alone, never by a program we run. Their
# files are hard links shared by the template and every slot's prefixes, so a
# file changed in one is changed in all; changed_shared_files tells.
_SHARED_FOLDERS = [os.path.join("drive_c", "windows", name)
                   for name in ("system32", "syswow64", "winsxs")]


def prefix_made(prefix):
    """When the prefix's template was made (its ready marker's time)."""
    return os.path.getmtime(os.path.join(prefix, _READY_MARKER))


def changed_shared_files(prefix, made):
    """The files in the prefix's shared folders written after `made`. A file
    may be replaced as well as changed in place; either shows in its time.
    Making further copies of the template changes only the link counts."""
    changed = []
    for folder in _SHARED_FOLDERS:
        for root, _, files in os.walk(os.path.join(prefix, folder)):
            changed += [os.path.join(root, name) for name in files
                        if os.lstat(os.path.join(root, name)).st_mtime > made]
    return sorted(changed)


def forget_prefixes(build_dir):
    """Has the template and every slot's prefixes made anew on their next use."""
    folder = wine_folder(build_dir)
    for marker in (glob.glob(os.path.join(folder, "template", _READY_MARKER))
                   + glob.glob(os.path.join(folder, "slot*", "*", _READY_MARKER))):
        try:
            os.remove(marker)
        except FileNotFoundError:
            pass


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


def hold_slot(build_dir, slot):
    """Holds the slot's lock file for the rest of this process: a test run by
    hand waits for a CTest run's test in the same slot, and the other way round."""
    folder = wine_folder(build_dir)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"slot{slot}.lock")
    if path not in _held_slots:
        lock = open(path, "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        _held_slots[path] = lock
