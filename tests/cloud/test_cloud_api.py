"""Black-box tests of stellacast-cloud's actions over HTTP, on the back-end named by
STELLACAST_CLOUD_BACKEND (sqlite or postgresql)."""
import copy
import http.client
import itertools
import json
import os
import random
import signal
import sqlite3
import tempfile
import threading
import time
import unittest

from cloud_service import Backend, CloudService, assert_log_clean, wait_until

backend = None
service = None
tmp = None
_addresses = itertools.count(1)
_devices = itertools.count(1)


def setUpModule():
    global backend, service, tmp
    tmp = tempfile.TemporaryDirectory(prefix="stellacast-cloud-test-")
    backend = Backend()
    service = CloudService(tmp.name, backend.new_database(tmp.name)).start()


def tearDownModule():
    try:
        log = service.log_text()
        assert service.stop() == 0, "SIGTERM must end the service with status 0"
        # The request log names no secret: device keys and PINs used below never appear.
        assert_log_clean(log, SECRETS)
    finally:
        backend.cleanup()
        tmp.cleanup()


SECRETS = set()


def new_address():
    n = next(_addresses)
    return f"10.1.{n // 250}.{n % 250 + 1}"


def new_device_id():
    n = next(_devices) + random.randrange(1 << 24) * 1000
    octets = [0x02] + [(n >> (8 * i)) & 0xFF for i in range(5)]
    return ":".join(f"{o:02X}" for o in octets)


class Device:
    """A registered device and a client address of its own."""

    def __init__(self, svc=None):
        self.svc = svc or service
        self.client = new_address()
        self.id = new_device_id()
        status, body = self.svc.call("register_device", {"device_id": self.id}, self.client)
        assert status == 200, body
        self.key = body["device_key"]
        SECRETS.add(self.key)

    def call(self, action, **members):
        return self.svc.call(action, {"device_id": self.id, "device_key": self.key, **members},
                             self.client)

    def add(self, **members):
        status, body = self.call("add_playlist", **{"name": "P", "type": "m3u",
                                                    "url": "http://example.com/a.m3u", **members})
        assert status == 200, body
        return body["playlist_id"]

    def playlists(self):
        status, body = self.call("get_playlists")
        assert status == 200, body
        return body["playlists"]


class RegistrationTest(unittest.TestCase):
    def test_new_identifier_gets_a_key_and_a_second_registration_is_refused(self):
        device_id = new_device_id()
        status, body = service.call("register_device", {"device_id": device_id})
        self.assertEqual(status, 200)
        self.assertEqual(body["device_id"], device_id)
        self.assertRegex(body["device_key"], r"^[0-9A-HJKMNP-TV-Z]{8}$")
        self.assertNotRegex(body["device_key"], "[ILOU]")
        SECRETS.add(body["device_key"])
        self.assertEqual(service.call("register_device", {"device_id": device_id}),
                         (409, {"error": "Device already registered."}))

    def test_malformed_identifiers_are_refused(self):
        cases = ["02:5a:0c:91:7e:3b",  # lower case
                 "00:5A:0C:91:7E:3B",  # globally administered
                 "03:5A:0C:91:7E:3B",  # multicast
                 "02-5A-0C-91-7E-3B", "02:5A:0C:91:7E", "02:5A:0C:91:7E:3B:00", "",
                 "02:5A:0C:91:7E:3G", " 02:5A:0C:91:7E:3B"]
        for device_id in cases:
            with self.subTest(device_id=device_id):
                status, body = service.call("register_device", {"device_id": device_id})
                self.assertEqual(status, 400)
                self.assertIsInstance(body["error"], str)
        for body in [{}, {"device_id": None}, {"device_id": 2}, {"device_id": ["02:5A"]}]:
            with self.subTest(body=body):
                self.assertEqual(service.call("register_device", body)[0], 400)

    def test_registration_is_never_throttled(self):
        client = new_address()
        for _ in range(25):
            self.assertEqual(service.call("register_device", {"device_id": "bad"}, client)[0], 400)
        status, _ = service.call("register_device", {"device_id": new_device_id()}, client)
        self.assertEqual(status, 200)


class TransportTest(unittest.TestCase):
    def test_bodies_that_are_not_json_objects_are_400(self):
        d = Device()
        for raw in [b"", b"not json", b"[1,2]", b"\"text\"", b"null", b"{\"a\":", b"\xff\xfe{}",
                    b"{\"device_id\": \"\xc3\x28\"}"]:
            with self.subTest(raw=raw):
                status, body = service.call("get_playlists", raw, d.client, raw=True)
                self.assertEqual(status, 400)
                self.assertIn("error", body)

    def test_members_of_the_wrong_type_are_400(self):
        d = Device()
        pid = d.add()
        base = {"device_id": d.id, "device_key": d.key}
        cases = [("get_playlists", {"device_id": None, "device_key": d.key}),
                 ("get_playlists", {"device_id": d.id, "device_key": None}),
                 ("get_playlists", {"device_id": d.id, "device_key": 12345678}),
                 ("add_playlist", {**base, "name": 5}),
                 ("add_playlist", {**base, "name": None}),
                 ("add_playlist", {**base, "type": ["m3u"]}),
                 ("add_playlist", {**base, "url": {"a": 1}}),
                 ("update_playlist", {**base, "playlist_id": pid, "pass": False}),
                 ("delete_playlist", {**base, "playlist_id": 1.5}),
                 ("delete_playlist", {**base, "playlist_id": "1.0"}),
                 ("delete_playlist", {**base, "playlist_id": "12a"}),
                 ("delete_playlist", {**base, "playlist_id": ""}),
                 ("delete_playlist", {**base, "playlist_id": True}),
                 ("delete_playlist", {**base, "playlist_id": None}),
                 ("delete_playlist", {**base, "playlist_id": [pid]}),
                 ("delete_playlist", base),
                 ("verify_playlist_pin", {**base, "playlist_id": pid, "pin": 1234})]
        for action, body in cases:
            with self.subTest(action=action, body=body):
                status, answer = service.call(action, body, d.client)
                self.assertEqual(status, 400, answer)
        self.assertEqual(len(d.playlists()), 1)

    def test_too_large_bodies_are_413_with_and_without_length(self):
        d = Device()
        big = json.dumps({"device_id": d.id, "device_key": d.key, "name": "x" * 70000}).encode()
        self.assertEqual(service.call("add_playlist", big, d.client, raw=True)[0], 413)
        conn = http.client.HTTPConnection("127.0.0.1", service.port, timeout=30)
        conn.putrequest("POST", "/api.php?action=add_playlist")
        conn.putheader("Transfer-Encoding", "chunked")
        conn.putheader("Content-Type", "application/json")
        conn.endheaders()
        for i in range(0, len(big), 8192):
            chunk = big[i:i + 8192]
            conn.send(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        conn.send(b"0\r\n\r\n")
        response = conn.getresponse()
        self.assertEqual(response.status, 413)
        self.assertIn("error", json.loads(response.read()))
        conn.close()
        self.assertEqual(d.playlists(), [])
        # A small chunked body is fine.
        conn = http.client.HTTPConnection("127.0.0.1", service.port, timeout=30)
        conn.request("POST", "/api.php?action=get_playlists",
                     body=iter([json.dumps({"device_id": d.id, "device_key": d.key}).encode()]),
                     headers={"X-Forwarded-For": d.client}, encode_chunked=True)
        self.assertEqual(conn.getresponse().status, 200)
        conn.close()

    def test_unknown_actions_paths_and_methods(self):
        d = Device()
        for action in ["", "nothing", "GET_PLAYLISTS", "get_playlists%00"]:
            with self.subTest(action=action):
                self.assertEqual(service.call(action, {"device_id": d.id, "device_key": d.key}),
                                 (400, {"error": "Unknown action."}))
        status, headers, _ = service.request("POST", "/api.php", b"{}")
        self.assertEqual(status, 400)
        for method, path, expected in [("GET", "/api.php?action=get_playlists", 405),
                                       ("PUT", "/api.php", 405), ("DELETE", "/user.php", 405),
                                       ("GET", "/auth/refresh", 405), ("POST", "/healthz", 405),
                                       ("GET", "/index.php", 404), ("POST", "/api", 404),
                                       ("GET", "/", 404), ("GET", "/../etc/passwd", 404)]:
            with self.subTest(method=method, path=path):
                status, headers, body = service.request(method, path, b"" if method != "GET" else None)
                self.assertEqual(status, expected)
                self.assertIn("error", json.loads(body))

    def test_refresh_tokens_are_never_known(self):
        for body in [b'{"refresh_token": "abc"}', b"{}", b"junk"]:
            status, headers, answer = service.request("POST", "/auth/refresh", body)
            self.assertEqual((status, json.loads(answer)), (401, {"error": "Unknown refresh token."}))

    def test_answers_carry_json_type_and_security_headers(self):
        status, headers, body = service.request("POST", "/api.php?action=get_playlists", b"{}")
        self.assertEqual(headers["Content-Type"], "application/json; charset=utf-8")
        self.assertEqual(headers["Content-Security-Policy"], "default-src 'self'; frame-ancestors 'none'")
        self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
        self.assertEqual(headers["Referrer-Policy"], "no-referrer")
        self.assertEqual(service.request("GET", "/healthz")[2], b"ok")


class AuthenticationTest(unittest.TestCase):
    WRONG = (403, {"error": "Unknown device or wrong device key."})

    def test_missing_empty_unknown_and_wrong_pairs_are_403(self):
        d = Device()
        wrong_key = "0000000A" if d.key != "0000000A" else "0000000B"
        for body in [{"device_id": d.id}, {"device_id": d.id, "device_key": ""},
                     {"device_id": d.id, "device_key": wrong_key},
                     {"device_id": d.id, "device_key": d.key.lower()},
                     {"device_id": new_device_id(), "device_key": d.key},
                     {"device_key": d.key}, {}]:
            with self.subTest(body=body):
                self.assertEqual(service.call("get_playlists", body, new_address()), self.WRONG)
        self.assertEqual(d.call("get_playlists"), (200, {"playlists": []}))

    def test_twenty_failures_for_one_device_block_even_the_right_key(self):
        d = Device()
        for i in range(20):
            # Each from another address, so only the per-device counter adds up.
            status, _ = service.call("get_playlists", {"device_id": d.id, "device_key": "WRONGKEY"},
                                     new_address())
            self.assertEqual(status, 403, i)
        status, body = d.call("get_playlists")
        self.assertEqual(status, 429)
        self.assertRegex(body["error"], r"^Too many attempts\. Try again in (1[0-5]|[1-9]) minutes\.$")
        other = Device()
        self.assertEqual(other.call("get_playlists")[0], 200)

    def test_sixty_failures_from_one_address_block_that_address(self):
        client = new_address()
        for i in range(60):
            body = {"device_id": new_device_id(), "device_key": "WRONGKEY"}
            self.assertEqual(service.call("get_playlists", body, client)[0], 403, i)
        d = Device()
        status, body = service.call("get_playlists", {"device_id": d.id, "device_key": d.key}, client)
        self.assertEqual(status, 429)
        self.assertRegex(body["error"], r"^Too many attempts\. Try again in \d+ minutes\.$")
        self.assertEqual(d.call("get_playlists")[0], 200)


TEXTS = ["with \"quotes\" and 'single' ones", "<script>alert(1)</script>",
         "'; DROP TABLE playlists; --", "Robert'); DELETE FROM devices;--",
         "emoji 😀🇩🇪 and ünïcödé", "back\\slash\ttab\nnewline", "  spaces kept  ", "\u0001ctl"]


class PlaylistTest(unittest.TestCase):
    def test_texts_are_stored_and_returned_byte_for_byte(self):
        d = Device()
        ids = []
        for text in TEXTS:
            ids.append(d.add(name=text, type="xtream", url="", host="https://h.example/" + text,
                             user=text, **{"pass": text}))
        got = d.playlists()
        self.assertEqual([p["id"] for p in got], sorted(ids))
        for p, text in zip(got, TEXTS):
            self.assertEqual(p["name"], text)
            self.assertEqual(p["xtream_host"], "https://h.example/" + text)
            self.assertEqual((p["xtream_user"], p["xtream_pass"]), (text, text))
            self.assertEqual(p["m3u_url"], "")
            self.assertIsNone(p["portal_url"])
            self.assertIs(p["has_pin"], False)
            self.assertEqual(set(p), {"id", "name", "type", "m3u_url", "xtream_host",
                                      "xtream_user", "xtream_pass", "portal_url", "has_pin"})

    def test_members_not_sent_are_null_and_update_replaces_the_whole_playlist(self):
        d = Device()
        status, body = d.call("add_playlist")
        self.assertEqual(status, 200)
        pid = body["playlist_id"]
        self.assertIsInstance(pid, int)
        self.assertEqual(d.playlists(), [{"id": pid, "name": None, "type": None, "m3u_url": None,
                                          "xtream_host": None, "xtream_user": None,
                                          "xtream_pass": None, "portal_url": None,
                                          "has_pin": False}])
        d.call("update_playlist", playlist_id=pid, name="", type="portal",
               portal_url="http://portal.example/c/")
        self.assertEqual(d.playlists()[0]["name"], "Playlist")
        self.assertEqual(d.call("update_playlist", playlist_id=str(pid), type="m3u"),
                         (200, {"ok": True}))
        p = d.playlists()[0]
        self.assertEqual((p["name"], p["type"], p["portal_url"]), (None, "m3u", None))

    def test_validation(self):
        d = Device()
        good = {"name": "n", "type": "m3u", "url": "http://a.example/x"}
        cases = [({"name": "😀" * 200}, 200), ({"name": "😀" * 201}, 400), ({"name": "a" * 201}, 400),
                 ({"type": "M3U"}, 400), ({"type": ""}, 400), ({"type": "xtream"}, 200),
                 ({"type": "portal"}, 200),
                 ({"url": "ftp://a.example/x"}, 400), ({"url": "javascript:alert(1)"}, 400),
                 ({"url": "http://"}, 400), ({"url": "HTTPS://A.EXAMPLE/"}, 200), ({"url": ""}, 200),
                 ({"host": "file:///etc/passwd"}, 400), ({"portal_url": "data:x"}, 400),
                 ({"url": "http://a/" + "é" * 2039}, 200), ({"url": "http://a/" + "é" * 2040}, 400),
                 ({"user": "u" * 256, "pass": "😀" * 256}, 200), ({"user": "u" * 257}, 400),
                 ({"pass": "p" * 257}, 400)]
        for members, expected in cases:
            with self.subTest(members={k: v[:20] for k, v in members.items()}):
                status, body = d.call("add_playlist", **{**good, **members})
                self.assertEqual(status, expected, body)
                if expected == 400:
                    self.assertIsInstance(body["error"], str)
        pid = d.add()
        status, _ = d.call("update_playlist", playlist_id=pid, **{**good, "url": "gopher://x"})
        self.assertEqual(status, 400)
        self.assertEqual(d.playlists()[-1]["m3u_url"], "http://example.com/a.m3u")

    def test_a_device_holds_at_most_200_playlists(self):
        d = Device()
        for _ in range(200):
            d.add()
        self.assertEqual(d.call("add_playlist", name="one more"),
                         (400, {"error": "Playlist limit reached."}))
        pid = d.playlists()[0]["id"]
        self.assertEqual(d.call("delete_playlist", playlist_id=str(pid)), (200, {"ok": True}))
        self.assertEqual(d.call("add_playlist", name="fits again")[0], 200)

    def test_ids_are_unique_and_never_reused(self):
        a, b = Device(), Device()
        first = a.add()
        second = b.add()
        self.assertNotEqual(first, second)
        self.assertEqual(b.call("delete_playlist", playlist_id=second), (200, {"ok": True}))
        third = a.add()
        self.assertGreater(third, second)
        self.assertEqual(b.call("delete_playlist", playlist_id=second),
                         (404, {"error": "Playlist not found."}))

    def test_another_devices_playlist_is_not_found_in_every_action(self):
        owner, other = Device(), Device()
        pid = owner.add()
        owner.call("set_playlist_pin", playlist_id=pid, pin="1234")
        not_found = (404, {"error": "Playlist not found."})
        for action, members in [("update_playlist", {"name": "x"}), ("delete_playlist", {}),
                                ("set_playlist_pin", {"pin": "5678"}),
                                ("verify_playlist_pin", {"pin": "1234"}),
                                ("remove_playlist_pin", {"pin": "1234"})]:
            for id_form in [pid, str(pid), 999999999, "99999999999999999999999"]:
                with self.subTest(action=action, id=id_form):
                    self.assertEqual(other.call(action, playlist_id=id_form, **members), not_found)
        p = owner.playlists()[0]
        self.assertEqual((p["name"], p["has_pin"]), ("P", True))


class PinTest(unittest.TestCase):
    def test_set_verify_change_and_remove(self):
        d = Device()
        pid = d.add()
        self.assertEqual(d.call("verify_playlist_pin", playlist_id=pid, pin="0000"),
                         (200, {"unlocked": True}))
        for pin in ["123", "123456789", "12a4", "", " 1234", "１２３４"]:
            with self.subTest(pin=pin):
                self.assertEqual(d.call("set_playlist_pin", playlist_id=pid, pin=pin),
                                 (400, {"error": "PIN must be 4 to 8 digits"}))
        self.assertEqual(d.call("set_playlist_pin", playlist_id=pid),
                         (400, {"error": "PIN must be 4 to 8 digits"}))
        self.assertEqual(d.call("set_playlist_pin", playlist_id=pid, pin="1234"), (200, {"ok": True}))
        SECRETS.update({"1234", "87654321"})
        self.assertIs(d.playlists()[0]["has_pin"], True)
        self.assertEqual(d.call("verify_playlist_pin", playlist_id=str(pid), pin="1234"),
                         (200, {"unlocked": True}))
        self.assertEqual(d.call("verify_playlist_pin", playlist_id=pid, pin="4321"),
                         (200, {"unlocked": False}))
        self.assertEqual(d.call("set_playlist_pin", playlist_id=pid, pin="87654321"),
                         (403, {"error": "Current PIN is incorrect."}))
        self.assertEqual(d.call("set_playlist_pin", playlist_id=pid, pin="87654321",
                                current_pin="1234"), (200, {"ok": True}))
        self.assertEqual(d.call("remove_playlist_pin", playlist_id=pid, pin="1234"),
                         (403, {"error": "Incorrect PIN."}))
        # Updating the playlist keeps its PIN.
        d.call("update_playlist", playlist_id=pid, name="renamed", type="m3u", url="")
        self.assertIs(d.playlists()[0]["has_pin"], True)
        self.assertEqual(d.call("remove_playlist_pin", playlist_id=pid, pin="87654321"),
                         (200, {"ok": True}))
        self.assertIs(d.playlists()[0]["has_pin"], False)

    def test_five_wrong_pins_block_every_pin_action_on_that_playlist(self):
        d = Device()
        pid, other = d.add(), d.add()
        d.call("set_playlist_pin", playlist_id=pid, pin="2468")
        d.call("set_playlist_pin", playlist_id=other, pin="2468")
        wrong = [("verify_playlist_pin", {"pin": "1111"}, (200, {"unlocked": False})),
                 ("remove_playlist_pin", {"pin": "1111"}, (403, {"error": "Incorrect PIN."})),
                 ("set_playlist_pin", {"pin": "5555", "current_pin": "1111"},
                  (403, {"error": "Current PIN is incorrect."})),
                 ("verify_playlist_pin", {"pin": "xx"}, (200, {"unlocked": False})),
                 ("remove_playlist_pin", {}, (403, {"error": "Incorrect PIN."}))]
        for action, members, expected in wrong:
            self.assertEqual(d.call(action, playlist_id=pid, **members), expected)
        for action, members in [("verify_playlist_pin", {"pin": "2468"}),
                                ("set_playlist_pin", {"pin": "1", "current_pin": "2468"}),
                                ("remove_playlist_pin", {"pin": "2468"})]:
            with self.subTest(action=action):
                status, body = d.call(action, playlist_id=pid, **members)
                self.assertEqual(status, 429)
                self.assertRegex(body["error"],
                                 r"^Too many wrong PINs\. Try again in (1[0-5]|[1-9]) minutes\.$")
        self.assertEqual(d.call("verify_playlist_pin", playlist_id=other, pin="2468"),
                         (200, {"unlocked": True}))
        # Changes that need no PIN still work.
        self.assertEqual(d.call("update_playlist", playlist_id=pid, name="still mine")[0], 200)


class PinFloodTest(unittest.TestCase):
    @unittest.skipUnless(os.environ.get("STELLACAST_CLOUD_BACKEND", "sqlite") == "sqlite",
                         "the PIN queue does not depend on the back-end; checked once")
    def test_a_flood_of_pin_checks_is_refused_beyond_the_queue_and_other_requests_go_on(self):
        d = Device()
        pid = d.add()
        d.call("set_playlist_pin", playlist_id=pid, pin="8642")
        results = []
        threads = [threading.Thread(target=lambda: results.append(
            d.call("verify_playlist_pin", playlist_id=pid, pin="8642"))) for _ in range(80)]
        for t in threads:
            t.start()
        wait_until(lambda: any(r[0] == 503 for r in results), what="a refused PIN check")
        started = time.monotonic()
        self.assertEqual(d.call("get_playlists")[0], 200)
        self.assertLess(time.monotonic() - started, 10)
        for t in threads:
            t.join()
        self.assertTrue(all(r in [(200, {"unlocked": True}), (503, {
            "error": "The service is busy. Try again in a moment."})] for r in results), results)


class WindowTest(unittest.TestCase):
    """Throttles end when their window has passed; a second service counts in a short window."""

    def test_blocks_end_after_the_window(self):
        with tempfile.TemporaryDirectory() as data:
            window_ms = 4000
            svc = CloudService(data, backend.new_database(data),
                               env={"STELLACAST_CLOUD_ATTEMPT_WINDOW_MS": str(window_ms)}).start()
            try:
                d, blocked = Device(svc), Device(svc)
                pid = d.add()
                d.call("set_playlist_pin", playlist_id=pid, pin="1357")
                started = time.monotonic()
                for _ in range(20):
                    svc.call("get_playlists", {"device_id": blocked.id, "device_key": "BADKEY00"},
                             new_address())
                for _ in range(5):
                    d.call("verify_playlist_pin", playlist_id=pid, pin="0")
                # Only checked when the machine was quick enough to finish inside the window.
                if time.monotonic() - started < window_ms / 1000 - 0.5:
                    self.assertEqual(blocked.call("get_playlists"), (429, {
                        "error": "Too many attempts. Try again in 1 minutes."}))
                    self.assertEqual(d.call("remove_playlist_pin", playlist_id=pid, pin="1357"),
                                     (429, {"error": "Too many wrong PINs. Try again in 1 minutes."}))
                wait_until(lambda: blocked.call("get_playlists")[0] == 200, timeout=30,
                           what="the device throttle to end")
                wait_until(lambda: d.call("verify_playlist_pin", playlist_id=pid, pin="1357")
                           == (200, {"unlocked": True}), timeout=30, what="the PIN throttle to end")
            finally:
                self.assertEqual(svc.stop(), 0)


class DurabilityTest(unittest.TestCase):
    def test_restart_keeps_everything_and_two_instances_share_one_database(self):
        with tempfile.TemporaryDirectory() as data:
            database = backend.new_database(data)
            a = CloudService(data, database).start()
            d = Device(a)
            pid = d.add(name="kept", type="xtream", host="http://h.example", user="u",
                        **{"pass": "secret-pass-1"})
            SECRETS.add("secret-pass-1")
            d.call("set_playlist_pin", playlist_id=pid, pin="9753")
            SECRETS.add("9753")
            b = CloudService(data, database).start()
            try:
                d_b = copy.copy(d)
                d_b.svc = b
                self.assertEqual(d_b.playlists(), d.playlists())
                # Counters are shared: wrong PINs through a, then b refuses the right one.
                for _ in range(5):
                    d.call("verify_playlist_pin", playlist_id=pid, pin="0000")
                self.assertEqual(d_b.call("verify_playlist_pin", playlist_id=pid, pin="9753")[0], 429)
            finally:
                self.assertEqual(b.stop(), 0)
            self.assertEqual(a.stop(), 0)
            a2 = CloudService(data, database).start()
            try:
                d.svc = a2
                got = d.playlists()
                self.assertEqual([(p["id"], p["name"], p["xtream_pass"], p["has_pin"]) for p in got],
                                 [(pid, "kept", "secret-pass-1", True)])
            finally:
                self.assertEqual(a2.stop(), 0)
            if backend.kind == "sqlite":
                # At rest the password and the address are sealed, and the key file is private.
                raw = open(os.path.join(data, "cloud.sqlite3"), "rb").read()
                self.assertNotIn(b"secret-pass-1", raw)
                self.assertNotIn(b"http://h.example", raw)
                self.assertEqual(os.stat(os.path.join(data, "service.key")).st_mode & 0o777, 0o600)

    def test_sigkill_during_writes_loses_nothing_that_was_answered(self):
        with tempfile.TemporaryDirectory() as data:
            database = backend.new_database(data)
            svc = CloudService(data, database).start()
            d = Device(svc)
            answered, stop = [], threading.Event()

            def writer():
                while not stop.is_set():
                    try:
                        status, body = d.call("add_playlist", name="w", type="m3u", url="")
                    except (OSError, http.client.HTTPException, ValueError):
                        return
                    if status == 200:
                        answered.append(body["playlist_id"])
                    elif status == 400:
                        return

            threads = [threading.Thread(target=writer) for _ in range(4)]
            for t in threads:
                t.start()
            wait_until(lambda: len(answered) >= 40, what="some writes")
            svc.stop(signal.SIGKILL)
            stop.set()
            for t in threads:
                t.join()
            again = CloudService(data, database).start()
            try:
                d.svc = again
                stored = {p["id"] for p in d.playlists()}
                self.assertTrue(set(answered) <= stored, set(answered) - stored)
                self.assertEqual(d.call("add_playlist", name="after")[0], 200)
            finally:
                self.assertEqual(again.stop(), 0)

    def test_sigterm_finishes_requests_in_flight(self):
        with tempfile.TemporaryDirectory() as data:
            svc = CloudService(data, backend.new_database(data)).start()
            d = Device(svc)
            pid = d.add()
            result = {}
            t = threading.Thread(target=lambda: result.update(
                answer=d.call("set_playlist_pin", playlist_id=pid, pin="4444")))
            t.start()
            # The PIN is hashed for about 0.1 s or more; stop while the request is in flight.
            wait_until(lambda: "set_playlist_pin" in svc.log_text() or t.is_alive(), what="start")
            time.sleep(0.03)
            code = svc.stop()
            t.join()
            self.assertEqual(code, 0)
            self.assertEqual(result.get("answer"), (200, {"ok": True}))
            log = svc.log_text()
            self.assertRegex(log, r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z POST /api\.php "
                                  r"action=set_playlist_pin 200 \d+\.\dms")


class DatabaseFaultTest(unittest.TestCase):
    def test_an_unavailable_database_is_a_clear_500_and_recovers(self):
        with tempfile.TemporaryDirectory() as data:
            database = backend.new_database(data)
            svc = CloudService(data, database).start()
            try:
                d = Device(svc)
                if backend.kind == "postgresql":
                    backend.postgres.stop()
                    try:
                        status, body = d.call("get_playlists")
                        self.assertEqual(status, 500)
                        self.assertIsInstance(body["error"], str)
                        self.assertEqual(svc.request("GET", "/healthz")[0], 500)
                    finally:
                        backend.postgres.start()
                else:
                    # The file moved away: refused, not silently written to a deleted file.
                    path = os.path.join(data, "cloud.sqlite3")
                    os.rename(path, path + ".away")
                    try:
                        status, body = d.call("add_playlist", name="lost")
                        self.assertEqual(status, 500)
                        self.assertIsInstance(body["error"], str)
                        self.assertEqual(svc.request("GET", "/healthz")[0], 500)
                    finally:
                        os.rename(path + ".away", path)
                    lock = sqlite3.connect(os.path.join(data, "cloud.sqlite3"), timeout=1,
                                           isolation_level=None)
                    lock.execute("BEGIN EXCLUSIVE")
                    try:
                        status, body = d.call("add_playlist", name="x")
                        self.assertEqual(status, 500)
                        self.assertIsInstance(body["error"], str)
                    finally:
                        lock.execute("ROLLBACK")
                        lock.close()
                wait_until(lambda: d.call("get_playlists")[0] == 200, what="recovery")
                self.assertEqual(d.call("add_playlist", name="back")[0], 200)
                self.assertEqual([p["name"] for p in d.playlists()], ["back"])
            finally:
                self.assertEqual(svc.stop(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
