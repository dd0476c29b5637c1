#!/usr/bin/env python3
"""Takes the README's screenshots: starts the program on a private Xvfb display, types the
first model of the README into its command line as a user would, and writes the main
window as a PNG; given a second file, it then opens Help > Help from the keyboard and
writes the screen with the help window over the main window.

Usage: make_screenshot.py PROGRAM DATA_DIR OUT.png [HELP.png]

PROGRAM is the built kelvaromesh, DATA_DIR the assembled program path (build/.../data).
Needs Xvfb, xdotool and xwd (Debian xvfb, xdotool, x11-apps). Standard library only:
the X window dump is converted with the PNG writer of make_images.py.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_images import png_bytes  # noqa: E402

WIDTH, HEIGHT = 1024, 720

# The README's first model, one typed entry per item ("" is Enter alone); "<drag>"
# turns the view with the left button held, as a user does under "rtv".
FIRST_MODEL = [
    "box", "0,0,0", "4", "3", "0.2",
    "sphere", "2,1.5,1.2", "1", "3",
    "line", "-1,-1", "5,-1", "5,4", "-1,4", "c",
    "z", "a",
    "rtv", "<drag>", "z", "a",
]


def start_xvfb():
    """Starts Xvfb on a display number it picks itself (-displayfd), so that runs side by
    side never race for one; returns the process and the display once it takes clients."""
    read_end, write_end = os.pipe()
    # -noreset: the server writes its number again whenever its last client leaves
    # and it resets, and the pipe is closed by then.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.wait(timeout=30)
        raise RuntimeError("the virtual display did not start")
    return xvfb, ":" + number


def xwd_rows(dump, width, height):
    """The top-left width x height pixels of an X window dump as RGB rows."""
    fields = struct.unpack(">25I", dump[:100])
    header_size, byte_order, bits, line_bytes, colours = fields[0], fields[7], fields[11], fields[12], fields[19]
    step = bits // 8
    if step not in (3, 4):
        raise ValueError("unsupported dump of %d bits per pixel" % bits)
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = dump[start + y * line_bytes: start + (y + 1) * line_bytes]
        row = bytearray()
        for x in range(width):
            px = line[x * step: x * step + step]
            value = int.from_bytes(px, "little" if byte_order == 0 else "big")
            row += bytes(((value >> 16) & 255, (value >> 8) & 255, value & 255))
        rows.append(row)
    return rows


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    program, data_dir, out = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    help_out = argv[4] if len(argv) == 5 else None
    help_dump = None
    help_left = help_top = help_width = help_height = 0
    xvfb, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as home:
            with open(os.path.join(home, ".Kelvaromesh"), "w") as f:
                f.write("[MainWindow]\nProgramPath=%s\nLanguage=0\n" % data_dir)
            env = dict(os.environ, DISPLAY=display, HOME=home, LIBGL_ALWAYS_SOFTWARE="1", NO_AT_BRIDGE="1")
            env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
            app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                def xdo(*args):
                    return subprocess.run(["xdotool"] + list(args), env=env, check=True,
                                          capture_output=True, text=True).stdout.split()
                def wait_for_window(title, what):
                    """The last visible window of that title, once there (at most a minute)."""
                    for _ in range(120):
                        time.sleep(0.5)
                        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                                               capture_output=True, text=True).stdout.split()
                        if found:
                            return found[-1]
                    raise RuntimeError("the %s did not appear" % what)

                window = wait_for_window("^Kelvaro$", "main window")
                time.sleep(4.0)  # the splash screen goes after three seconds
                xdo("windowmove", window, "0", "0")
                xdo("windowsize", window, str(WIDTH), str(HEIGHT))
                time.sleep(1.0)
                xdo("windowfocus", window)
                for entry in FIRST_MODEL:
                    if entry == "<drag>":
                        x, y = WIDTH // 2, HEIGHT // 2
                        xdo("mousemove", str(x), str(y))
                        xdo("mousedown", "1")
                        for step in range(1, 11):
                            xdo("mousemove", str(x + 3 * step), str(y + 4 * step))
                            time.sleep(0.1)
                        xdo("mouseup", "1")
                        xdo("key", "Escape")
                        continue
                    if entry:
                        xdo("type", "--delay", "20", "--", entry)
                    xdo("key", "Return")
                    time.sleep(0.5)
                time.sleep(2.0)
                dump = subprocess.run(["xwd", "-root", "-silent"], env=env, check=True,
                                      capture_output=True).stdout
                if help_out:
                    # Help > Help through the menu's mnemonics, as a keyboard user opens it.
                    xdo("windowfocus", window)
                    xdo("key", "alt+h")
                    time.sleep(1.0)
                    xdo("key", "h")
                    help_window = wait_for_window("^Help$", "help window")
                    # The help window's own contents (a dump of the root window shows it black
                    # on Xvfb), taken once the page is drawn: its middle row is no longer all
                    # black (a busy machine paints late).
                    shape = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", help_window))
                    help_left, help_top = int(shape["X"]), int(shape["Y"])
                    help_width, help_height = int(shape["WIDTH"]), int(shape["HEIGHT"])
                    for _ in range(90):
                        time.sleep(1.0)
                        help_dump = subprocess.run(["xwd", "-id", help_window, "-silent"], env=env, check=True,
                                                   capture_output=True).stdout
                        if any(xwd_rows(help_dump, help_width, help_height)[help_height // 2]):
                            break
            finally:
                app.terminate()
                app.wait(timeout=30)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=30)
    rows = xwd_rows(dump, WIDTH, HEIGHT)
    with open(out, "wb") as f:
        f.write(png_bytes(WIDTH, HEIGHT, rows, 3))
    if help_out:
        # The help window over the main window as it stood when Help was chosen.
        for y, row in enumerate(xwd_rows(help_dump, help_width, help_height)):
            if 0 <= help_top + y < HEIGHT:
                left, right = max(0, help_left), min(WIDTH, help_left + help_width)
                if left < right:
                    rows[help_top + y][3 * left:3 * right] = row[3 * (left - help_left):3 * (right - help_left)]
        with open(help_out, "wb") as f:
            f.write(png_bytes(WIDTH, HEIGHT, rows, 3))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
