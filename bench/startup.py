#!/usr/bin/env python3
"""The wait a user sees: from launching an editor until its window shows the file.

Starts one Xvfb display of its own, then for each case (empty start, a 10 MB and a 100 MB text
file) and each program (Penwell, and FeatherPad and Mousepad when installed) launches the program
several times, each time with fresh settings, home, caches and session bus, polls the display
until a mapped top-level window of that process names the file, and records the wall time since
launch and the process's peak memory (VmHWM) at that moment. Prints the medians, the ratios
against the peers and the targets; exits 1 when Penwell misses a target, 2 when it cannot run.

Usage: startup.py [PENWELL] [--runs N] [--timeout S] [--programs a,b] [--cases a,b]
"""

import argparse
import ctypes
import ctypes.util
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

POLL_SECONDS = 0.005
MIB = 1 << 20

# Targets for Penwell.
EMPTY_VS_FEATHERPAD = 1.0       # empty start no slower than FeatherPad's
BIG_FILE_SECONDS = 2.0          # the 100 MB file shown within
BIG_FILE_MIB = 400              # with peak memory at most


# ---------------------------------------------------------------------------------------------
# The display: Xlib through ctypes, so that a poll is a few round trips and not a process.

class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


IS_VIEWABLE = 2
XA_WM_NAME = 39
ANY_PROPERTY_TYPE = 0

# Windows can vanish between listing and asking; Xlib's default handler would end this script.
_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER_TYPE(lambda display, event: 0)


class Display:
    def __init__(self, name):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        x = self.x = ctypes.cdll.LoadLibrary(path)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XWindowAttributes)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(_ignore_errors)
        self.dpy = x.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {name}")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.net_wm_pid = x.XInternAtom(self.dpy, b"_NET_WM_PID", 0)
        self.net_wm_name = x.XInternAtom(self.dpy, b"_NET_WM_NAME", 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def _property(self, window, atom):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.dpy, window, atom, 0, 4096, 0, ANY_PROPERTY_TYPE,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format),
                                     ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if actual_format.value == 32:   # Xlib hands 32-bit items over as C longs
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            if actual_format.value == 8:
                return ctypes.string_at(data, count.value)
            return None
        finally:
            self.x.XFree(data)

    def shown_windows(self):
        """(pid, title) of every mapped top-level window big enough to be a window."""
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        windows = list(children[:count.value])
        if children:
            self.x.XFree(children)
        shown = []
        attributes = XWindowAttributes()
        for window in windows:
            if not self.x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IS_VIEWABLE or attributes.width < 50 or attributes.height < 50:
                continue
            pid = self._property(window, self.net_wm_pid)
            title = self._property(window, self.net_wm_name) or self._property(window, XA_WM_NAME)
            shown.append((pid[0] if pid else 0, (title or b"").decode("utf-8", "replace")))
        return shown


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            server.kill()
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


# ---------------------------------------------------------------------------------------------
# Processes

def process_tree(root_pid):
    """root_pid and every process descended from it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may hold spaces; the parent follows the closing one.
        parent = int(stat[stat.rfind(b")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def peak_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def end_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass


def fresh_environment(sandbox, display):
    """A clean session: nothing the caller's desktop or an earlier run left can change a start."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                        "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                        "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "XAUTHORITY")}
    for name in ("home", "config", "cache", "data", "state", "runtime"):
        os.makedirs(os.path.join(sandbox, name), mode=0o700)
    env.update(
        DISPLAY=display,
        HOME=os.path.join(sandbox, "home"),
        XDG_CONFIG_HOME=os.path.join(sandbox, "config"),
        XDG_CACHE_HOME=os.path.join(sandbox, "cache"),
        XDG_DATA_HOME=os.path.join(sandbox, "data"),
        XDG_STATE_HOME=os.path.join(sandbox, "state"),
        XDG_RUNTIME_DIR=os.path.join(sandbox, "runtime"),
        QT_QPA_PLATFORM="xcb",
        GDK_BACKEND="x11",
        NO_AT_BRIDGE="1",
        GSETTINGS_BACKEND="memory",
    )
    return env


def start_session_bus(env):
    """A bus of the run's own, so a single-instance program cannot hand the file to an old one."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           start_new_session=True)
    address = bus.stdout.readline().decode().strip()
    if not address:
        end_group(bus)
        raise RuntimeError("dbus-daemon gave no address")
    return bus, address


class Outcome:
    def __init__(self, seconds=None, peak_mib=None, failure=None):
        self.seconds = seconds
        self.peak_mib = peak_mib
        self.failure = failure


def run_once(display, display_name, command, expected_title, timeout):
    """Launches command; returns when a window of it shows expected_title (None: any window)."""
    sandbox = tempfile.mkdtemp(prefix="penwell-startup-")
    bus = None
    program = None
    try:
        env = fresh_environment(sandbox, display_name)
        if shutil.which("dbus-daemon"):
            bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(env)
        started = time.perf_counter()
        program = subprocess.Popen(command, env=env, cwd=env["HOME"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        while True:
            now = time.perf_counter()
            pids = None
            for pid, title in display.shown_windows():
                if expected_title is not None and expected_title not in title:
                    continue
                if pids is None:
                    pids = process_tree(program.pid)
                if pid in pids:
                    peak = peak_kib(pids) / 1024
                    return Outcome(now - started, peak)
            if program.poll() is not None:
                return Outcome(failure=f"exited ({program.returncode})")
            if now - started > timeout:
                return Outcome(failure="refused/timed out")
            time.sleep(POLL_SECONDS)
    finally:
        if program is not None:
            end_group(program)
        if bus is not None:
            end_group(bus)
        shutil.rmtree(sandbox, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Cases

WORDS = ("the a of and to in was that it he she they his her with for as on at by from this had "
         "not but be were are have one all there their what when would which we an so out up "
         "into said them could time then about more some like over after only little other "
         "manuscript chapter morning evening river garden window letter village winter summer "
         "quietly slowly suddenly certainly narrow bright distant gentle heavy silent ancient "
         "walked turned looked remembered wondered answered carried followed opened gathered "
         "house road field table candle harbour market station mountain forest lantern").split()


def write_text(path, size, seed):
    """Prose-like ASCII lines of about 70 characters, LF endings, exactly size bytes."""
    rng = random.Random(seed)
    pool = []
    for _ in range(4096):
        words = []
        while sum(len(w) + 1 for w in words) < rng.randint(58, 80):
            words.append(rng.choice(WORDS))
        line = " ".join(words)
        pool.append((line[0].upper() + line[1:] + ".\n").encode("ascii"))
    written = 0
    with open(path, "wb") as f:
        while written < size:
            chunk = b"".join(rng.choice(pool) for _ in range(8192))
            chunk = chunk[:size - written]
            if written + len(chunk) == size and not chunk.endswith(b"\n"):
                chunk = chunk[:-1] + b"\n"
            f.write(chunk)
            written += len(chunk)


class Program:
    def __init__(self, key, name, executable):
        self.key = key
        self.name = name
        self.executable = executable

    def command(self, path):
        return [self.executable] + ([path] if path else [])

    def empty_title(self):
        return None     # any shown window of the process


CASES = [("empty", "empty start", 0), ("10mb", "10 MB text", 10 * MIB), ("100mb", "100 MB text", 100 * MIB)]


def fmt_outcome(result):
    if result is None:
        return "-"
    if result["failure"]:
        return result["failure"]
    return f"{result['median']:6.3f} s {result['peak']:6.0f} MiB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("penwell", nargs="?", default="build/bench/src/app/penwell",
                        help="Penwell's Release executable")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program and case")
    parser.add_argument("--timeout", type=float, default=20, help="seconds before a run counts as refused")
    parser.add_argument("--programs", default="penwell,featherpad,mousepad")
    parser.add_argument("--cases", default=",".join(c[0] for c in CASES))
    args = parser.parse_args()

    penwell = os.path.abspath(args.penwell)
    if not (os.path.isfile(penwell) and os.access(penwell, os.X_OK)):
        print(f"startup: no Penwell executable at {args.penwell}", file=sys.stderr)
        return 2
    if not shutil.which("Xvfb"):
        print("startup: Xvfb is missing (bash scripts/install-deps bench)", file=sys.stderr)
        return 2

    wanted = args.programs.split(",")
    programs = [Program("penwell", "Penwell", penwell)]
    for key, name in (("featherpad", "FeatherPad"), ("mousepad", "Mousepad")):
        if key not in wanted:
            continue
        found = shutil.which(key)
        if found:
            programs.append(Program(key, name, found))
        else:
            print(f"startup: {name} is not installed; skipped")
    if "penwell" not in wanted:
        programs = programs[1:]
    cases = [c for c in CASES if c[0] in args.cases.split(",")]

    folder = tempfile.mkdtemp(prefix="penwell-startup-files-")
    server, display_name = start_xvfb()
    results = {}    # (program key, case key) -> dict
    try:
        display = Display(display_name)
        print(f"startup: display {display_name}, {args.runs} runs each, timeout {args.timeout:g} s")
        for case_key, case_name, size in cases:
            path = None
            if size:
                path = os.path.join(folder, f"startup-{case_key}.txt")
                write_text(path, size, seed=size)
            runs = {p.key: [] for p in programs}
            failed = {}
            # Programs take turns, so a slow spell of the machine spreads over all of them.
            for _ in range(args.runs):
                for p in programs:
                    if p.key in failed:
                        continue
                    title = os.path.basename(path) if path else p.empty_title()
                    outcome = run_once(display, display_name, p.command(path), title, args.timeout)
                    if outcome.failure:
                        failed[p.key] = outcome.failure     # a refusal repeats: no more tries
                    else:
                        runs[p.key].append(outcome)
            for p in programs:
                done = runs[p.key]
                result = {"failure": failed.get(p.key), "times": [o.seconds for o in done]}
                if done and not result["failure"]:
                    result["median"] = statistics.median(result["times"])
                    result["peak"] = max(o.peak_mib for o in done)
                results[(p.key, case_key)] = result
                print(f"  {case_name:12} {p.name:10} " + (result["failure"] or
                      "runs " + " ".join(f"{t:.3f}" for t in result["times"])))
        display.close()
    finally:
        end_group(server)
        shutil.rmtree(folder, ignore_errors=True)

    # The table
    print()
    print("Launch until the window shows the file: median wall time, highest peak memory (VmHWM)")
    header = f"{'case':14}" + "".join(f"{p.name:>26}" for p in programs)
    print(header)
    print("-" * len(header))
    for case_key, case_name, _ in cases:
        print(f"{case_name:14}" + "".join(f"{fmt_outcome(results.get((p.key, case_key))):>26}"
                                          for p in programs))
    print()

    def figure(key, case):
        r = results.get((key, case))
        return r if r and not r["failure"] else None

    if programs[0].key == "penwell":
        for p in programs[1:]:
            for case_key, case_name, _ in cases:
                mine, theirs = figure("penwell", case_key), figure(p.key, case_key)
                if mine and theirs:
                    print(f"ratio {case_name:12} Penwell/{p.name}: time {mine['median'] / theirs['median']:.2f}x,"
                          f" memory {mine['peak'] / theirs['peak']:.2f}x")
        print()

    missed = []
    def target(met, text):
        print(f"target {'met   ' if met else 'MISSED'} {text}")
        if not met:
            missed.append(text)

    cased = {c[0] for c in cases}
    if "penwell" in {p.key for p in programs}:
        if "empty" in cased and any(p.key == "featherpad" for p in programs):
            mine, theirs = figure("penwell", "empty"), figure("featherpad", "empty")
            if theirs:
                ok = mine is not None and mine["median"] <= theirs["median"] * EMPTY_VS_FEATHERPAD
                shown = f"{mine['median']:.3f} s" if mine else "no window"
                target(ok, f"empty start <= FeatherPad's: {shown} vs {theirs['median']:.3f} s")
        if "100mb" in cased:
            mine = figure("penwell", "100mb")
            shown = f"{mine['median']:.3f} s" if mine else results[("penwell", "100mb")]["failure"]
            target(mine is not None and mine["median"] <= BIG_FILE_SECONDS,
                   f"100 MB file shown in <= {BIG_FILE_SECONDS:g} s: {shown}")
            shown = f"{mine['peak']:.0f} MiB" if mine else "no figure"
            target(mine is not None and mine["peak"] <= BIG_FILE_MIB,
                   f"100 MB file peak memory <= {BIG_FILE_MIB} MiB: {shown}")
    if missed:
        print(f"startup: {len(missed)} target(s) missed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
