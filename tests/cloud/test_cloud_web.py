"""The account page /user.php driven in headless Chromium with JavaScript switched off, plus the
raw HTTP checks a browser hides: cookie flags and refused forms without a CSRF token."""
import json
import os
import re
import sqlite3
import shutil
import tempfile
import unittest
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import NoSuchElementException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from cloud_service import CloudService, assert_log_clean

XSS = "<img src=x onerror=alert(1)>"


def chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for arg in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                "--window-size=1280,900", "--no-first-run", "--password-store=basic"]:
        options.add_argument(arg)
    # The page must work without JavaScript, so the browser runs without it.
    options.add_experimental_option("prefs", {
        "profile.managed_default_content_settings.javascript": 2})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver_path), options=options)


class AccountPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="stellacast-cloud-web-")
        cls.svc = CloudService(cls.tmp.name).start()
        cls.base = f"http://127.0.0.1:{cls.svc.port}"
        cls.device_id = "06:11:22:33:44:55"
        status, body = cls.svc.call("register_device", {"device_id": cls.device_id})
        assert status == 200, body
        cls.key = body["device_key"]
        cls.driver = chromium()
        cls.driver.implicitly_wait(0)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        code = cls.svc.stop()
        log = cls.svc.log_text()
        cls.tmp.cleanup()
        assert code == 0
        assert_log_clean(log, [cls.key, "2580", "13579", "xpass-Secret"])

    # --- helpers ---------------------------------------------------------------------------
    def api_playlists(self):
        status, body = self.svc.call("get_playlists", {"device_id": self.device_id,
                                                       "device_key": self.key})
        self.assertEqual(status, 200)
        return body["playlists"]

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def fill(self, values):
        for element_id, value in values.items():
            field = self.find("#" + element_id)
            field.clear()
            field.send_keys(value)

    def press(self, css):
        """Clicks a button or link and waits until the next page has replaced this one."""
        old = self.find("html")
        self.find(css).click()

        def replaced(_):
            # chromedriver reports a node of a replaced document either as stale or with an
            # "unhandled inspector error"; both mean the next page is there.
            try:
                old.is_enabled()
                return False
            except WebDriverException:
                return True

        WebDriverWait(self.driver, 30).until(replaced)

    def notice(self):
        return self.find("#notice").text

    def card(self, playlist_id):
        return self.find(f"#playlist-{playlist_id}")

    def sign_in(self, device_id, key):
        self.driver.get(self.base + "/user.php")
        self.fill({"mac": device_id, "key": key})
        self.press("#signin")

    def raw(self, method, path, form=None, cookie=None, headers=None):
        body = urllib.parse.urlencode(form).encode() if form is not None else None
        h = {"Content-Type": "application/x-www-form-urlencoded", **(headers or {})}
        if cookie:
            h["Cookie"] = f"stellacast_session={cookie}"
        return self.svc.request(method, path, body, h)

    # --- the journey -------------------------------------------------------------------------
    def test_1_sign_in_is_refused_with_a_wrong_key(self):
        self.driver.get(self.base + "/user.php")
        labels = [label.text for label in self.driver.find_elements(By.TAG_NAME, "label")]
        self.assertEqual(labels, ["Mac Address", "Device Key"])
        self.sign_in(self.device_id, "WRONGKEY")
        self.assertEqual(self.notice(), "Unknown device or wrong device key.")
        self.assertEqual(self.driver.get_cookies(), [])

    def test_2_playlists_are_added_edited_protected_and_deleted(self):
        self.sign_in(self.device_id.lower(), self.key)
        self.assertEqual(self.find("#device-id").text, self.device_id)
        self.assertEqual(self.find("#empty").text, "No playlists yet.")

        # An M3U playlist whose name is markup: shown as text, nothing injected.
        self.fill({"m3u-name": XSS, "m3u-url": "http://m3u.example/list.m3u?a=1&b=2"})
        self.press("#m3u-add")
        self.assertEqual(self.notice(), "Playlist added.")
        m3u = self.api_playlists()[0]
        self.assertEqual((m3u["name"], m3u["type"]), (XSS, "m3u"))
        self.assertEqual(self.card(m3u["id"]).find_element(By.CSS_SELECTOR, ".name").text, XSS)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "img"), [])
        self.assertIn("&lt;img src=x onerror=alert(1)&gt;", self.driver.page_source)

        self.fill({"xtream-name": "Sports", "xtream-host": "https://xt.example:8080",
                   "xtream-user": "joe", "xtream-pass": "xpass-Secret"})
        self.press("#xtream-add")
        xtream = self.api_playlists()[1]
        self.assertEqual((xtream["type"], xtream["xtream_host"], xtream["xtream_user"],
                          xtream["xtream_pass"]), ("xtream", "https://xt.example:8080", "joe",
                                                   "xpass-Secret"))
        self.assertIn("https://xt.example:8080", self.card(xtream["id"]).text)

        # Edit the M3U playlist.
        self.press(f"#p{m3u['id']}-edit")
        self.assertEqual(self.find("#edit-name").get_attribute("value"), XSS)
        self.fill({"edit-name": "Movies", "edit-url": "https://new.example/x.m3u"})
        self.press("#edit-save")
        self.assertEqual(self.notice(), "Playlist saved.")
        m3u = self.api_playlists()[0]
        self.assertEqual((m3u["name"], m3u["m3u_url"]), ("Movies", "https://new.example/x.m3u"))

        # A bad address is refused with a message and changes nothing.
        self.press(f"#p{m3u['id']}-edit")
        self.fill({"edit-url": "ftp://nope.example/"})
        self.press("#edit-save")
        self.assertEqual(self.notice(), "Addresses must start with http:// or https://.")
        self.assertEqual(self.api_playlists()[0]["m3u_url"], "https://new.example/x.m3u")

        # Protect the Xtream account: its address and credentials disappear from the page.
        xid = xtream["id"]
        self.fill({f"p{xid}-pin": "2580"})
        self.press(f"#p{xid}-set-pin")
        self.assertEqual(self.notice(), "PIN saved.")
        card = self.card(xid)
        self.assertIn("Protected", card.text)
        self.assertNotIn("xt.example", self.driver.page_source)
        self.assertNotIn("joe", card.text)

        # Editing a protected playlist needs its PIN; empty fields keep the stored values.
        self.press(f"#p{xid}-edit")
        self.assertEqual(self.find("#edit-host").get_attribute("value"), "")
        self.fill({"edit-name": "Sports HD", "edit-pin": "1111"})
        self.press("#edit-save")
        self.assertEqual(self.notice(), "Incorrect PIN.")
        self.press(f"#p{xid}-edit")
        self.fill({"edit-name": "Sports HD", "edit-pin": "2580"})
        self.press("#edit-save")
        xtream = self.api_playlists()[1]
        self.assertEqual((xtream["name"], xtream["xtream_host"], xtream["xtream_pass"],
                          xtream["has_pin"]), ("Sports HD", "https://xt.example:8080",
                                               "xpass-Secret", True))

        # Deleting it needs the PIN too.
        self.fill({f"p{xid}-delete-pin": "9999"})
        self.press(f"#p{xid}-delete")
        self.assertEqual(self.notice(), "Incorrect PIN.")
        self.assertEqual(len(self.api_playlists()), 2)

        # Change, then remove the PIN.
        self.fill({f"p{xid}-current-pin": "2580", f"p{xid}-new-pin": "13579"})
        self.press(f"#p{xid}-change-pin")
        self.assertEqual(self.notice(), "PIN saved.")
        self.fill({f"p{xid}-remove-pin-pin": "13579"})
        self.press(f"#p{xid}-remove-pin")
        self.assertEqual(self.notice(), "PIN removed.")
        self.assertIn("https://xt.example:8080", self.card(xid).text)

        self.press(f"#p{m3u['id']}-delete")
        self.assertEqual(self.notice(), "Playlist deleted.")
        self.assertEqual([p["id"] for p in self.api_playlists()], [xid])

    def test_3_forms_without_the_right_csrf_token_change_nothing(self):
        session = self.driver.get_cookie("stellacast_session")
        self.assertIsNotNone(session)
        self.assertTrue(session["httpOnly"])
        self.assertEqual(session["sameSite"], "Strict")
        self.assertEqual(session["path"], "/")
        pid = self.api_playlists()[0]["id"]
        page = self.raw("GET", "/user.php", cookie=session["value"])[2].decode()
        token = re.search(r'name="csrf" value="([0-9a-f]{64})"', page).group(1)
        other = token[:-1] + ("1" if token[-1] == "0" else "0")
        for form in [{"op": "delete", "id": pid}, {"op": "delete", "id": pid, "csrf": ""},
                     {"op": "delete", "id": pid, "csrf": other},
                     {"op": "add_m3u", "name": "x", "url": "http://a.example/"}]:
            with self.subTest(form=form):
                status, _, _ = self.raw("POST", "/user.php", form, cookie=session["value"])
                self.assertEqual(status, 403)
        self.assertEqual([p["id"] for p in self.api_playlists()], [pid])
        status, headers, _ = self.raw("POST", "/user.php", {"op": "delete", "id": pid,
                                                           "csrf": token}, cookie=session["value"])
        self.assertEqual((status, headers["Location"]), (303, "/user.php?done=deleted"))
        self.assertEqual(self.api_playlists(), [])

    def test_4_sign_out_ends_the_session(self):
        session = self.driver.get_cookie("stellacast_session")["value"]
        self.driver.get(self.base + "/user.php")
        self.press("#signout")
        self.assertEqual([l.text for l in self.driver.find_elements(By.TAG_NAME, "label")],
                         ["Mac Address", "Device Key"])
        page = self.raw("GET", "/user.php", cookie=session)[2].decode()
        self.assertIn("Device Key", page)
        self.assertNotIn("Sign out", page)
        with self.assertRaises(NoSuchElementException):
            self.find("#device-id")

    def test_5_cookie_flags_headers_and_throttled_sign_in(self):
        form = {"op": "signin", "device_id": self.device_id, "device_key": self.key}
        status, headers, _ = self.raw("POST", "/user.php", form)
        self.assertEqual(status, 303)
        cookie = headers["Set-Cookie"]
        self.assertRegex(cookie, r"^stellacast_session=[0-9a-f]{64}; HttpOnly; SameSite=Strict; Path=/$")
        status, headers, _ = self.raw("POST", "/user.php", form,
                                      headers={"X-Forwarded-Proto": "https"})
        self.assertTrue(headers["Set-Cookie"].endswith("; Secure"))
        status, headers, body = self.raw("GET", "/user.php")
        self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
        self.assertEqual(headers["Content-Security-Policy"], "default-src 'self'; frame-ancestors 'none'")
        self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
        self.assertEqual(headers["Referrer-Policy"], "no-referrer")
        # Sign-ins count like actions: 20 wrong keys for the device (one came in the first test)
        # block it on the page too.
        client = {"X-Forwarded-For": "10.9.9.9"}
        bad = dict(form, device_key="WRONGKEY")
        statuses = [self.raw("POST", "/user.php", bad, headers=client)[0] for _ in range(20)]
        self.assertEqual(statuses, [403] * 19 + [429])
        status, _, body = self.raw("POST", "/user.php", form, headers={"X-Forwarded-For": "10.9.9.8"})
        self.assertEqual(status, 429)
        self.assertRegex(body.decode(), r"Too many attempts\. Try again in \d+ minutes\.")

    def test_6_sessions_end_after_twelve_idle_hours(self):
        # Another device: the fifth test has blocked the first one.
        device_id = "06:11:22:33:44:66"
        status, body = self.svc.call("register_device", {"device_id": device_id})
        self.assertEqual(status, 200)
        form = {"op": "signin", "device_id": device_id, "device_key": body["device_key"]}
        status, headers, _ = self.raw("POST", "/user.php", form,
                                      headers={"X-Forwarded-For": "10.9.9.7"})
        self.assertEqual(status, 303)
        session = re.match(r"stellacast_session=([0-9a-f]{64})", headers["Set-Cookie"]).group(1)
        self.assertIn("Sign out", self.raw("GET", "/user.php", cookie=session)[2].decode())
        # Age every session in the database: 11 h idle still works, 12 h and a bit does not.
        db = sqlite3.connect(os.path.join(self.tmp.name, "cloud.sqlite3"), isolation_level=None)
        hour_ms = 3600 * 1000
        db.execute("UPDATE sessions SET last_seen_ms = last_seen_ms - ?", (11 * hour_ms,))
        self.assertIn("Sign out", self.raw("GET", "/user.php", cookie=session)[2].decode())
        # A minute past twelve hours, so that the next request cannot fall within the same
        # millisecond as the touch above and still count as exactly twelve hours idle.
        db.execute("UPDATE sessions SET last_seen_ms = last_seen_ms - ?", (12 * hour_ms + 60_000,))
        db.close()
        page = self.raw("GET", "/user.php", cookie=session)[2].decode()
        self.assertNotIn("Sign out", page)
        self.assertIn("Device Key", page)


if __name__ == "__main__":
    unittest.main(verbosity=2)
