"""The log of one engine process (its standard error), kept in a temporary file while the engine
runs, so that a failing test can show what the engine did: its last lines, and whether it still
runs (then with the stacks of its threads, when gdb is installed) or how it ended."""

import shutil
import subprocess
import tempfile


class EngineLog:
    TAIL_LINES = 200
    # gdb reads the engine's symbols first, which takes long on a busy machine.
    STACKS_TIMEOUT_S = 180
    _open = []

    def __init__(self):
        self.file = tempfile.TemporaryFile(mode="w+b", prefix="tembrel-engine-log-")
        self.process = None
        EngineLog._open.append(self)

    def state(self):
        """How the engine process stands: its exit status, or the stacks of its threads."""
        if self.process is None:
            return "not started"
        code = self.process.poll()
        if code is not None:
            return f"ended with {code}" + (f" (signal {-code})" if code < 0 else "")
        if shutil.which("gdb") is None:
            return "still running"
        try:
            stacks = subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-nx",
                                     "-ex", "thread apply all bt 30"],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    timeout=self.STACKS_TIMEOUT_S)
        except (OSError, subprocess.SubprocessError) as error:
            return f"still running; no stacks ({error})"
        return "still running; its threads:\n" + stacks.stdout

    def tail(self, lines=TAIL_LINES):
        self.file.flush()
        self.file.seek(0)
        text = self.file.read().decode("utf-8", errors="replace")
        return "\n".join(text.splitlines()[-lines:])

    def close(self):
        if self in EngineLog._open:
            EngineLog._open.remove(self)
        self.file.close()

    @classmethod
    def tails_of_open_logs(cls):
        """(section name, last lines) for every engine log still open."""
        return [(f"engine {index + 1}: last {cls.TAIL_LINES} log lines, then its state",
                 log.tail() + "\n\n" + log.state())
                for index, log in enumerate(cls._open)]
