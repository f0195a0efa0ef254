#!/usr/bin/env python3
"""The keyboard walkthrough of the whole player, as a new user would take it.

The real player runs against stellacast-demo and a real stellacast-cloud with empty data folders
and is driven by X key events only. Every step sends its keys, then waits until the player's
automation probe shows what the step must show, and saves a screenshot named after the step
under --shots. A step that does not get there fails the test with its name and what was seen.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player_harness import Player, Services, StepFailed  # noqa: E402

SKIP = 77


def summary(state):
    """What the player showed, short enough for a failure message."""
    if not state:
        return "no answer from the player"
    focus = state.get("focus", {})
    shown = [t for t in state.get("texts", []) if len(t) < 60][:25]
    return (f"screen {state.get('screen')!r}, sheets {state.get('sheets')}, "
            f"dialog {state.get('dialog', {}).get('title')!r} "
            f"(open: {state.get('dialog', {}).get('open')}), "
            f"focus {focus.get('name')!r}/{focus.get('type')!r} "
            f"showing {focus.get('texts', [])[:4]}, video {state.get('video')}, "
            f"texts {shown}")


class Walk:
    def __init__(self, player, shots):
        self.player = player
        self.shots = shots
        self.count = 0
        self.last = None

    def shot_path(self, name):
        return os.path.join(self.shots, f"{self.count:02d}-{name}.png")

    def look(self):
        self.last = self.player.state()
        return self.last

    def step(self, name, what, expect, keys=(), timeout=45):
        """Sends `keys`, then waits until expect(state) holds; screenshot either way."""
        self.count += 1
        if keys:
            self.player.keys(*keys)
        deadline = time.monotonic() + timeout
        state = None
        while True:
            if not self.player.running():
                raise StepFailed(f"step {name}: expected {what}, but the player exited "
                                 f"(status {self.player.process.returncode}; see player.log)")
            try:
                state = self.look()
                if expect(state):
                    break
            except OSError:
                pass
            if time.monotonic() > deadline:
                self.failed_shot(name)
                raise StepFailed(f"step {name}: expected {what}, saw {summary(state)}")
            time.sleep(0.3)
        # Let transitions settle before the picture is taken.
        time.sleep(0.6)
        self.player.screenshot(self.shot_path(name))
        print(f"step {self.count:02d} {name}: ok", flush=True)
        return state

    def failed_shot(self, name):
        try:
            self.player.screenshot(self.shot_path(name + "-FAILED"))
        except Exception:  # the window may be gone
            pass

    def press_until(self, name, what, key, expect, limit=40, timeout=20):
        """Presses `key` until expect(state) holds, at most `limit` times."""
        for _ in range(limit):
            state = self.look()
            if expect(state):
                return state
            self.player.keys(key)
            # Each press is answered before the next, so no key races an animation.
            deadline = time.monotonic() + 1.5
            while time.monotonic() < deadline:
                time.sleep(0.15)
                if self.look() != state:
                    break
        state = self.look()
        if expect(state):
            return state
        self.count += 1
        self.failed_shot(name)
        raise StepFailed(f"step {name}: expected {what} after {limit} presses of {key}, "
                         f"saw {summary(state)}")


# What the probe reports, in the words of the steps.
def screen(name):
    return lambda s: s.get("screen") == name and not s.get("sheets") and \
        not s.get("dialog", {}).get("open")


def sheet(name):
    return lambda s: name in s.get("sheets", [])


def shows(*texts):
    return lambda s: all(t in s.get("texts", []) for t in texts)


def focus_named(name):
    return lambda s: s.get("focus", {}).get("name") == name


def focus_shows(text):
    def check(s):
        focus = s.get("focus", {})
        return any(text in t for t in focus.get("texts", [])) or text in (
            focus.get("text", ""), focus.get("label", ""), focus.get("title", ""))
    return check


def video_playing(minimum_ms=0):
    return lambda s: any(v["playing"] and v["positionMs"] > minimum_ms and v["videoWidth"] > 0
                         for v in s.get("video", []))


def both(*checks):
    return lambda s: all(check(s) for check in checks)


def walkthrough(walk, demo_base):
    raise NotImplementedError


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--demo", "--cloud", "--demo-cache", "--shots"):
        parser.add_argument(option, required=True)
    parser.add_argument("--keep", action="store_true",
                        help="leave the processes running after the steps (for a look by hand)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("needs an X display (run under scripts/test)")
        return SKIP
    for tool in ("xdotool", "import"):
        if not shutil.which(tool):
            print(f"needs {tool} (scripts/lib.sh installs it)")
            return SKIP

    shutil.rmtree(args.shots, ignore_errors=True)
    os.makedirs(args.shots)
    work = tempfile.mkdtemp(prefix="stellacast-e2e.")
    services = player = None
    status = 1
    try:
        services = Services(args.demo, args.cloud, args.demo_cache, work)
        player = Player(args.player, services.cloud_url, work)
        walk = Walk(player, args.shots)
        walkthrough(walk, services.demo_base)
        status = 0
    except StepFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if player:
            print(f"player log: {open(player.log.name, errors='replace').read()[-4000:]}",
                  file=sys.stderr)
    finally:
        if args.keep:
            input("press Enter to stop")
        if player:
            player.stop()
        if services:
            services.stop()
        if status == 0:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"logs kept in {work}", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
