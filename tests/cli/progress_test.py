#!/usr/bin/python3
"""The progress line of a long archive rewrite, through the real zarnik-cli
on a pseudo-terminal: drawn over itself on standard error when that is a
terminal and the rewrite takes more than half a second (here every read of
the archive is slowed down), with the archive quoted, the bytes written of
the total and the rate, and cleared before the archive's line; never with
-q, and never when standard error is a file; cleared too when Ctrl+C (here
SIGINT) ends the run while it is drawn.

    progress_test.py ZARNIK_CLI FAULT_LIBRARY MAKE_ARCHIVE
"""

import os
import pty
import re
import signal
import subprocess
import sys
import tempfile

cli, fault_library, make_archive = sys.argv[1:4]


def run(archive, options, stderr_to_file, interrupt=False):
    """What the terminal shows of a run on a fresh copy of the archive, and
    what went to the file standing for standard error; with `interrupt`, the
    run is sent SIGINT as soon as the progress line is drawn."""
    subprocess.run(["/usr/bin/python3", make_archive, "rewritten map", archive], check=True)
    environment = dict(os.environ, LD_PRELOAD=fault_library, ZARNIK_FAULT_TARGET=os.path.basename(archive),
                       ZARNIK_READ_DELAY_MS="100")
    main, terminal = pty.openpty()
    with tempfile.TemporaryFile() as error_file:
        process = subprocess.Popen([cli, *options, archive], stdin=terminal, stdout=terminal,
                                   stderr=error_file if stderr_to_file else terminal, env=environment)
        os.close(terminal)
        shown = b""
        while True:
            try:
                piece = os.read(main, 4096)
            except OSError:  # the terminal's other end is closed
                break
            if not piece:
                break
            shown += piece
            if interrupt and b"MB/s" in shown or interrupt and b"kB/s" in shown:
                process.send_signal(signal.SIGINT)
                interrupt = False
        process.wait()
        os.close(main)
        error_file.seek(0)
        return process.returncode, shown.decode(), error_file.read().decode()


def main():
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        archive = os.path.join(folder, "map pack.pk3")
        quoted = "'" + archive + "'"
        size = r"(?:\d+ kB|\d+\.\d MB)"
        line = re.escape(f"zarnik-cli: {quoted}: ") + rf"{size} of {size}, {size}/s"
        upgraded = f"upgraded  {quoted}:maps/q3dm17.bsp\r\n"

        status, shown, _ = run(archive, [], stderr_to_file=False)
        # Drawn at least once, each time from the line's start, and covered
        # with spaces before the archive's line.
        drawn = re.fullmatch(rf"((?:\r{line} *)+)\r( +)\r{re.escape(upgraded)}", shown)
        if status != 0 or drawn is None:
            problems.append(f"on a terminal: status {status}, shown {shown!r}")
        elif len(drawn.group(2)) < max(len(text) for text in re.findall(line, drawn.group(1))):
            problems.append(f"the line is not cleared whole: {shown!r}")

        status, shown, _ = run(archive, [], stderr_to_file=False, interrupt=True)
        # What the shell prints next starts on a clean line.
        cut_off = re.fullmatch(rf"((?:\r{line} *)+)\r( +)\r", shown)
        if status != -signal.SIGINT or cut_off is None:
            problems.append(f"cut off by SIGINT: status {status}, shown {shown!r}")
        elif len(cut_off.group(2)) < max(len(text) for text in re.findall(line, cut_off.group(1))):
            problems.append(f"the line is not cleared whole when cut off: {shown!r}")
        if [name for name in os.listdir(folder) if name.startswith(".zarnik-")]:
            problems.append("cut off by SIGINT: the temporary file is left")

        status, shown, _ = run(archive, ["-q"], stderr_to_file=False)
        if status != 0 or shown != "":
            problems.append(f"with -q: status {status}, shown {shown!r}")

        status, shown, errors = run(archive, [], stderr_to_file=True)
        if status != 0 or shown != upgraded or errors != "":
            problems.append(f"standard error a file: status {status}, shown {shown!r}, in the file {errors!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
