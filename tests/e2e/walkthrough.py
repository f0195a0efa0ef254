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
        focus = (state or {}).get("focus", {})
        print(f"step {self.count:02d} {name}: ok (focus {focus.get('name')!r} "
              f"showing {focus.get('texts', [])[:2]})", flush=True)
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


def focus_in(name):
    """The focused control lies inside the item named `name` (a tile, a card, a choice)."""
    return lambda s: name in s.get("focus", {}).get("path", [])[:3] or \
        s.get("focus", {}).get("name") == name


def chosen(state):
    """The focused row is the chosen one."""
    return state.get("focus", {}).get("selected") is True


def dialog_open(title):
    return lambda s: s.get("dialog", {}).get("open") and s["dialog"].get("title") == title


def pictures_differ(walk, name, first, second):
    """Two screenshots of the window taken a moment apart differ: the picture moves."""
    import filecmp
    walk.player.screenshot(first)
    time.sleep(1.5)
    walk.player.screenshot(second)
    if filecmp.cmp(first, second, shallow=False):
        walk.failed_shot(name)
        raise StepFailed(f"step {name}: expected a moving picture, but two screenshots "
                         "1.5 s apart are the same")


def reach(walk, name, what, target, keys, limit=5):
    """Moves the focus to the item named `target`, pressing each of `keys` in turn until it
    gets there (home layouts remember where the focus was)."""
    for key in keys[:-1]:
        for _ in range(limit):
            if focus_in(target)(walk.look()):
                return
            before = walk.look().get("focus")
            walk.player.keys(key)
            time.sleep(0.4)
            if walk.look().get("focus") == before:
                break  # this key leads nowhere further
    walk.press_until(name, what, keys[-1], focus_in(target), limit=limit)


def add_m3u_and_load(walk, demo_base):
    walk.step("first-run-playlists", "the playlists screen with the Add Playlist card focused",
              both(screen("Playlists"), shows("Welcome to Tessaly Player"),
                   focus_shows("Add Playlist")), timeout=90)
    walk.step("add-sheet", "the add-playlist sheet", sheet("AddPlaylistSheet"),
              keys=["Return"])
    walk.press_until("add-sheet-url", "the M3U URL field", "Down", focus_named("M3U URL"),
                     limit=4)
    walk.player.type(f"{demo_base}/playlist.m3u")
    walk.step("typed-address", "the typed address in the M3U URL field",
              lambda s: s["focus"].get("text") == f"{demo_base}/playlist.m3u")
    walk.press_until("save-button", "the Save Playlist button", "Down",
                     focus_shows("Save Playlist"), limit=3)
    walk.step("playlist-added", "the new playlist card, not loaded yet",
              both(screen("Playlists"), focus_shows("Not loaded")), keys=["Return"])
    # Loading shows "Loading…" on the card and ends with a notice on the home screen.
    walk.player.keys("Return")
    seen_loading = False
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not seen_loading:
        state = walk.look()
        seen_loading = "Loading…" in state.get("texts", []) or any(
            "channels loaded" in t for t in state.get("texts", []))
    walk.step("loaded-home", "the home screen with the loaded-channels notice",
              both(screen("Home"),
                   lambda s: seen_loading or any("channels loaded" in t for t in s["texts"])),
              timeout=120)


def live_tv(walk):
    walk.step("live-tv", "Live TV with its groups and the preview of the first channel",
              both(screen("ContentBrowser"), shows("Live", "Categories", "News"),
                   video_playing()), keys=["Return"], timeout=60)
    walk.press_until("group-news", "the News group", "Down", focus_shows("News"), limit=8)
    walk.step("group-news-open", "the News channels", shows("Aurora News"), keys=["Return"])
    walk.player.keys("Right")
    walk.press_until("channel-third", "the third News channel", "Down",
                     focus_shows("Cobalt News"), limit=6)
    walk.step("preview-plays", "the preview of Cobalt News playing",
              both(lambda s: "Cobalt News" in s["texts"][s["texts"].index("Fullscreen") - 2:]
                   if "Fullscreen" in s["texts"] else False, video_playing(500)),
              keys=["Return"], timeout=60)
    walk.step("full-player", "the full player playing", both(screen("Player"),
                                                            video_playing(500)),
              keys=["Return"], timeout=60)
    pictures_differ(walk, "picture-moves", walk.shot_path("full-player-a"),
                    walk.shot_path("full-player-b"))
    walk.step("back-to-live", "Live TV again", screen("ContentBrowser"), keys=["Escape"])
    walk.step("home-again", "the home screen", screen("Home"), keys=["Escape"])


def movies(walk):
    walk.press_until("movies-tile", "the Movies tile", "Right", focus_in("home_movie"), limit=3)
    walk.step("movies", "the movie posters", both(screen("ContentBrowser"), shows("Movies")),
              keys=["Return"], timeout=60)
    walk.player.keys("Right")
    walk.step("movie-detail", "a movie's detail page with Watch Now",
              both(screen("ContentDetail"), focus_shows("Watch Now")), keys=["Return"])
    walk.step("movie-plays", "the movie playing", both(screen("Player"), video_playing(500)),
              keys=["Return"], timeout=60)
    # The question comes for a movie left after its first ten seconds: skip ahead.
    walk.step("movie-skipped", "the movie playing after its tenth second",
              lambda s: any(v["positionMs"] > 10500 and v["playing"] for v in s["video"]),
              keys=["Right"], timeout=30)
    walk.step("movie-back", "the detail page again", screen("ContentDetail"), keys=["Escape"])
    walk.step("resume-question", "the question whether to continue watching",
              dialog_open("Continue watching?"), keys=["Return"])
    walk.step("resumed", "the movie going on from its tenth second",
              both(screen("Player"), lambda s: not s["dialog"]["open"] and any(
                  v["positionMs"] > 9000 for v in s["video"])), keys=["Return"], timeout=60)
    walk.step("movie-closed", "the detail page again", screen("ContentDetail"), keys=["Escape"])
    walk.step("movies-again", "the movie posters", screen("ContentBrowser"), keys=["Escape"])
    walk.step("home-after-movies", "the home screen", screen("Home"), keys=["Escape"])


def series(walk):
    walk.press_until("series-tile", "the Series tile", "Right", focus_in("home_series"), limit=3)
    walk.step("series", "the series posters", screen("Series"), keys=["Return"], timeout=60)
    walk.player.keys("Right")
    walk.step("series-detail", "a series' detail page with View Seasons",
              both(screen("ContentDetail"), focus_shows("View Seasons")), keys=["Return"])
    walk.step("seasons", "the seasons and the episodes of season 1",
              both(screen("SeriesDetail"), shows("Season 2")), keys=["Return"], timeout=60)
    walk.player.keys("Left")
    walk.press_until("season-2", "Season 2", "Down", focus_shows("Season 2"), limit=3)
    walk.step("season-2-episodes", "the episodes of season 2",
              focus_shows("S02E01"), keys=["Return"])
    walk.step("episode-plays", "the first episode of season 2 playing",
              both(screen("Player"), video_playing(1000)), keys=["Return"], timeout=60)
    for _ in range(4):
        walk.player.keys("Escape")
        time.sleep(0.8)
    walk.step("home-after-series", "the home screen", screen("Home"), timeout=20)


def settings(walk):
    walk.press_until("settings-tile", "the Settings tile", "Right", focus_in("home_settings"),
                     limit=4)
    walk.step("settings", "the settings screen", screen("Settings"), keys=["Return"])
    walk.press_until("theme-card-row", "the Theme card's row", "Down",
                     lambda s: any(c in s["focus"].get("path", [])[:1] for c in (
                         "settings_card_liveFormat", "settings_card_theme")), limit=4)
    walk.press_until("theme-card", "the Theme card", "Right", focus_in("settings_card_theme"),
                     limit=6)
    walk.step("palettes", "the palette choices", sheet("SettingsChoiceSheet"), keys=["Return"])
    walk.press_until("palette-blue", "the Blue palette", "Down", focus_in("choice_blue"),
                     limit=4)
    walk.step("palette-chosen", "Blue chosen", both(focus_in("choice_blue"), chosen),
              keys=["Return"])
    walk.step("palette-closed", "the settings screen", screen("Settings"), keys=["Escape"])
    walk.press_until("home-theme-card", "the Home Theme card", "Right",
                     focus_in("settings_card_homeTheme"), limit=3)
    walk.step("home-layouts", "the home layouts", sheet("SettingsChoiceSheet"),
              keys=["Return"])
    walk.press_until("layout-dashboard", "the dashboard layout", "Down",
                     focus_in("choice_dashboard"), limit=4)
    walk.step("layout-chosen", "the dashboard layout chosen",
              both(focus_in("choice_dashboard"), chosen), keys=["Return"])
    walk.step("layout-closed", "the settings screen", screen("Settings"), keys=["Escape"])


def parental_pin(walk):
    walk.press_until("parental-card-row", "the first row of cards", "Up",
                     lambda s: s["focus"].get("path", [""])[0] in (
                         "settings_card_addPlaylist", "settings_card_parental",
                         "settings_card_playlist", "settings_card_language",
                         "settings_card_contentLayout", "settings_card_hideLive"), limit=4)
    walk.press_until("parental-card", "the Parental Control card", "Left",
                     focus_in("settings_card_parental"), limit=6)
    walk.step("parental-sheet", "the parental control sheet",
              both(sheet("ParentalControlSheet"), focus_in("parentalMainButton")),
              keys=["Return"])
    walk.step("pin-current", "the PIN dialog asking for the current PIN",
              both(sheet("PinDialog"), focus_in("pinField")), keys=["Return"])
    walk.player.type(DEFAULT_PIN)
    walk.step("pin-new", "the PIN dialog asking for a new PIN",
              both(sheet("PinDialog"), shows("Set a new PIN"), focus_in("pinField")),
              keys=["Return"])
    walk.player.type(NEW_PIN)
    walk.player.keys("Down")
    walk.player.type(NEW_PIN)
    walk.step("pin-set", "the parental sheet again",
              both(sheet("ParentalControlSheet"), lambda s: "PinDialog" not in s["sheets"]),
              keys=["Return"])
    walk.step("settings-after-pin", "the settings screen", screen("Settings"), keys=["Escape"])
    walk.step("home-dashboard", "the dashboard home layout",
              both(screen("Home"), focus_in("dashboardHome")), keys=["Escape"])


def adult_group(walk):
    reach(walk, "live-tile", "the Live TV tile", "home_live", ("Down", "Left"))
    walk.step("live-again", "Live TV", screen("ContentBrowser"), keys=["Return"], timeout=60)
    walk.player.keys("Left")
    walk.press_until("group-adult", "the adult group", "Down", focus_shows("XXX Adult"),
                     limit=20)
    walk.step("adult-asks-pin", "the PIN dialog for the adult group", sheet("PinDialog"),
              keys=["Return"])
    walk.player.type(NEW_PIN)
    walk.step("adult-unlocked", "the adult group's channels",
              both(lambda s: "PinDialog" not in s["sheets"], focus_shows("XXX Adult")),
              keys=["Return"], timeout=30)
    walk.player.keys("Right", "Down")
    walk.step("adult-preview", "an adult channel's preview playing, its row focused",
              both(video_playing(500), chosen), keys=["Return"], timeout=60)
    walk.step("home-after-adult", "the home screen", screen("Home"), keys=["Escape"])


def add_xtream(walk, demo_base):
    walk.press_until("settings-icon", "the settings button", "Up", focus_in("home_reload"),
                     limit=3)
    walk.press_until("settings-icon-2", "the settings button", "Right",
                     focus_in("home_settings"), limit=3)
    walk.step("settings-again", "the settings screen", screen("Settings"), keys=["Return"])
    walk.step("xtream-add-sheet", "the add-playlist sheet over the playlists screen",
              both(lambda s: s.get("screen") == "Playlists", sheet("AddPlaylistSheet")),
              keys=["Return"], timeout=30)
    walk.step("xtream-type", "the Xtream Codes form", focus_named("Playlist Name"),
              keys=["Right", "Return", "Down"])
    walk.player.type("Demo (Xtream)")
    walk.press_until("xtream-server", "the server field", "Down",
                     focus_named("Server URL (http://host:port)"), limit=3)
    walk.player.type(demo_base)
    walk.player.keys("Down")
    walk.player.type("demo")
    walk.player.keys("Down")
    walk.player.type("demo")
    walk.step("xtream-filled", "the password field filled", lambda s: s["focus"].get(
        "text") == "•••")
    walk.press_until("xtream-save", "the Save Playlist button", "Down",
                     focus_shows("Save Playlist"), limit=3)
    walk.step("xtream-added", "the Xtream playlist card",
              both(screen("Playlists"), focus_shows("Demo (Xtream)")), keys=["Return"],
              timeout=60)
    # Chosen from a playlists screen opened by the settings, it loads and goes back there.
    walk.step("xtream-loaded", "the settings screen after loading the Xtream playlist",
              screen("Settings"), keys=["Return"], timeout=120)
    walk.step("home-xtream", "the home screen", screen("Home"), keys=["Escape"])


def guide(walk):
    reach(walk, "live-tile-xtream", "the Live TV tile", "home_live", ("Down", "Left"))
    walk.step("live-xtream", "Live TV of the Xtream playlist with the preview playing",
              both(screen("ContentBrowser"), video_playing()), keys=["Return"], timeout=60)
    walk.player.keys("Right")
    walk.press_until("preview-buttons", "the preview's buttons", "Right",
                     focus_in("previewFullscreen"), limit=2)
    walk.press_until("epg-button", "the EPG button", "Right", focus_in("previewEpg"), limit=3)
    walk.step("guide-sheet", "the guide sheet with the programme on air",
              both(sheet("GuideSheet"), shows("NOW")), keys=["Return"], timeout=30)
    walk.step("guide-closed", "Live TV again", screen("ContentBrowser"), keys=["Escape"])
    walk.step("home-before-exit", "the home screen", screen("Home"), keys=["Escape"])


def exit_player(walk):
    reach(walk, "exit-tile", "the Exit tile", "home_side_exit", ("Right", "Down"))
    walk.step("exit-question", "the exit confirmation",
              lambda s: s.get("dialog", {}).get("open"), keys=["Return"])
    walk.player.keys("Return")
    try:
        walk.player.process.wait(30)
    except Exception:
        walk.failed_shot("exit")
        raise StepFailed("step exit: expected the player to close after the confirmation")
    print(f"step exit: ok (status {walk.player.process.returncode})", flush=True)


DEFAULT_PIN = "7391"
NEW_PIN = "2468"


def walkthrough(walk, demo_base):
    walk.player.find_window()
    add_m3u_and_load(walk, demo_base)
    live_tv(walk)
    movies(walk)
    series(walk)
    settings(walk)
    parental_pin(walk)
    adult_group(walk)
    add_xtream(walk, demo_base)
    guide(walk)
    exit_player(walk)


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
        if player:
            print(f"player log: {open(player.log.name, errors='replace').read()[-4000:]}",
                  file=sys.stderr)
        print(f"FAILED: {failure}", file=sys.stderr)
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
