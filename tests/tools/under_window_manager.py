#!/usr/bin/env python3
"""Runs GUI tests under a real window manager: starts Xvfb on a display of its own
(the other GUI tests share theirs, and a window manager there would move their
windows), starts Debian's openbox on it, runs the given test program with the
given arguments there and passes on its exit code. Run by CTest.

Usage: under_window_manager.py PROGRAM [ARGS...]
"""
import os
import select
import shutil
import subprocess
import sys
import time


def start_xvfb():
    """Xvfb on a display number it picks itself (-displayfd); the process, ":N" and
    the pipe's reading end, which stays open while the server runs: the server
    writes its number there again whenever it resets, and a closed pipe would end it."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 60)
    number = os.read(read_end, 64).decode().split("\n")[0].strip() if ready else ""
    if not number:
        xvfb.kill()
        xvfb.wait()
        os.close(read_end)
        raise RuntimeError("the virtual display did not start")
    return xvfb, ":" + number, read_end


def wait_for_window_manager(env, wm):
    """Until the window manager announces itself on the root window (at most a minute on a loaded machine)."""
    deadline = time.time() + 60
    while time.time() < deadline and wm.poll() is None:
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
        if "window id" in probe.stdout:
            return True
        time.sleep(0.2)
    return False


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    for tool in ("Xvfb", "openbox", "xprop"):
        if shutil.which(tool) is None:
            sys.stderr.write("under_window_manager.py: %s is missing (./test.sh installs it)\n" % tool)
            return 1
    xvfb, display, display_pipe = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for_window_manager(env, wm):
            sys.stderr.write("under_window_manager.py: openbox did not start\n")
            return 1
        return subprocess.run(argv[1:], env=env).returncode
    finally:
        for process in (wm, xvfb):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        os.close(display_pipe)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
