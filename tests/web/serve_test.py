"""tools/serve-web serves the files of its folder and nothing else: a table of requests and
their answers on a small folder with links planted in and out of it, then a crowd of clients
at once, slow clients, and the command line's errors.

serve_test.py [unittest options] SERVE_WEB
"""
import email.utils
import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVE_WEB = sys.argv.pop() if __name__ == "__main__" else None
PAGE = b"<!doctype html><title>page</title>" + b" " * 2000
SCRIPT = b"export const x = 1;\n" * 200


def make_site():
    """The folder served, and beside it a secret that links inside point to."""
    temp = tempfile.mkdtemp(prefix="moxel-serve-")
    site = os.path.join(temp, "site")
    outside = os.path.join(temp, "outside")
    for d in (site, outside, os.path.join(site, "bare"), os.path.join(site, "book")):
        os.mkdir(d)
    files = {"index.html": PAGE, "main.js": SCRIPT, "icon.png": b"\x89PNG\r\n\x1a\n" + bytes(300),
             "book/index.html": PAGE, "bare/notes.txt": b"notes\n"}
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    with open(os.path.join(outside, "secret"), "wb") as f:
        f.write(b"secret\n")
    os.symlink(os.path.join(outside, "secret"), os.path.join(site, "to-secret"))
    os.symlink(outside, os.path.join(site, "to-outside"))
    os.symlink("/etc", os.path.join(site, "etc"))
    os.symlink("main.js", os.path.join(site, "alias.js"))  # inside: served
    return temp, site


class Served(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp, site = make_site()
        cls.server = subprocess.Popen([sys.executable, SERVE_WEB, site, "--port", "0", "--quiet", "--timeout", "1"],
                                      stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.rsplit(":", 1)[1].strip("/\n"))

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        subprocess.run(["rm", "-rf", cls.temp], check=True)

    def request(self, path, headers=None, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.putrequest(method, path, skip_host=False, skip_accept_encoding=True)
            for k, v in (headers or {}).items():
                conn.putheader(k, v)
            conn.endheaders()
            r = conn.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            conn.close()

    def test_requests(self):
        _, plain, _ = self.request("/main.js")
        _, packed, _ = self.request("/main.js", {"Accept-Encoding": "gzip"})
        tag, tag_gz, modified = plain["etag"], packed["etag"], plain["last-modified"]
        earlier = email.utils.formatdate(email.utils.parsedate_to_datetime(modified).timestamp() - 60, usegmt=True)
        self.assertNotEqual(tag, tag_gz, "the gzip form has a tag of its own")
        gz, identity = ("gzip", SCRIPT), (None, SCRIPT)
        # path, request headers, status, (encoding, body) or None, what it shows
        cases = [
            ("/", {}, 200, (None, PAGE), "the folder's page"),
            ("/index.html", {"Accept-Encoding": "gzip, deflate, br"}, 200, ("gzip", PAGE), "gzip"),
            ("/main.js", {}, 200, identity, "no Accept-Encoding: the file as it is"),
            ("/main.js", {"Accept-Encoding": "gzip;q=0"}, 200, identity, "gzip refused with a weight of 0"),
            ("/main.js", {"Accept-Encoding": "br, gzip;q=0, *"}, 200, identity, "refused by name beats *"),
            ("/main.js", {"Accept-Encoding": "br, *;q=0.5"}, 200, gz, "taken through *"),
            ("/main.js", {"Accept-Encoding": "GZIP;Q=0.2"}, 200, gz, "names and weights in any case"),
            ("/main.js", {"Accept-Encoding": "br"}, 200, identity, "only another coding"),
            ("/icon.png", {"Accept-Encoding": "gzip"}, 200, (None, None), "a PNG is not compressed again"),
            ("/alias.js", {}, 200, identity, "a link to a file inside"),
            ("/main.js?v=2#x", {}, 200, identity, "a query"),
            ("/main.js", {"If-None-Match": tag}, 304, None, "the same file"),
            ("/main.js", {"If-None-Match": f'"x", W/{tag}'}, 304, None, "a weak tag in a list"),
            ("/main.js", {"If-None-Match": tag_gz, "Accept-Encoding": "gzip"}, 304, None, "gzip's own tag"),
            ("/main.js", {"If-None-Match": tag, "Accept-Encoding": "gzip"}, 200, gz, "the other form's tag"),
            ("/main.js", {"If-None-Match": '"old"', "If-Modified-Since": modified}, 200, identity,
             "a tag that differs decides over the date"),
            ("/main.js", {"If-Modified-Since": modified, "Accept-Encoding": "gzip"}, 304, None, "not changed since"),
            ("/main.js", {"If-Modified-Since": earlier}, 200, identity, "changed since"),
            ("/main.js", {"If-Modified-Since": "yesterday"}, 200, identity, "a date that is none"),
            ("/book", {}, 301, None, "a folder's address ends with /"),
            ("/book/", {}, 200, (None, PAGE), "a folder's page"),
            ("/bare/", {}, 404, None, "no listing of a folder"),
            ("/bare", {}, 404, None, "no listing of a folder"),
            ("/bare/notes.txt", {}, 200, (None, b"notes\n"), "a file in a folder"),
            ("/to-secret", {}, 404, None, "a link to a file outside"),
            ("/to-outside/secret", {}, 404, None, "through a link to a folder outside"),
            ("/etc/passwd", {}, 404, None, "through a link to /etc"),
            ("/../outside/secret", {}, 404, None, "up out of the folder"),
            ("/%2e%2e/outside/secret", {}, 404, None, "up out of the folder, escaped"),
            ("//etc/passwd", {}, 404, None, "an absolute path"),
            ("/missing.js", {}, 404, None, "a file that is not there"),
            ("/%00", {}, 400, None, "a NUL"),
            ("/main.js%00.png", {}, 400, None, "a NUL in a name"),
            ("/%zz", {}, 400, None, "an escape that is none"),
            ("/%ff", {}, 400, None, "not UTF-8"),
            ("*", {}, 400, None, "not a path"),
            (f"http://127.0.0.1:{self.port}/main.js", {}, 200, identity, "the absolute form"),
        ]
        for path, headers, status, want, what in cases:
            with self.subTest(what, path=path, headers=headers):
                got, answer, body = self.request(path, headers)
                self.assertEqual(got, status)
                if status in (200, 304):
                    for name in ("etag", "last-modified"):
                        self.assertIn(name, answer)
                if status == 304:
                    self.assertEqual(body, b"")
                    self.assertEqual(answer["etag"], tag_gz if "gzip" in headers.get("Accept-Encoding", "") else tag)
                if status == 200 and want:
                    encoding, data = want
                    self.assertEqual(answer.get("content-encoding"), encoding)
                    if encoding:
                        body = gzip.decompress(body)
                    if data is not None:
                        self.assertEqual(body, data)
                    self.assertEqual(int(answer["content-length"]), len(body) if not encoding else
                                     len(gzip.compress(data, 9, mtime=0)))
                if status == 301:
                    self.assertEqual(answer["location"], path + "/")
                self.assertNotIn(b"secret", body)

    def test_head_has_no_body(self):
        status, answer, body = self.request("/main.js", {"Accept-Encoding": "gzip"}, method="HEAD")
        self.assertEqual((status, body, answer["content-encoding"]), (200, b"", "gzip"))
        self.assertEqual(answer["etag"], self.request("/main.js", {"Accept-Encoding": "gzip"})[1]["etag"])

    def test_a_crowd_at_once(self):
        # 200 connections opened together, each answered: none left out of the listen queue.
        socks = [socket.create_connection(("127.0.0.1", self.port), timeout=20) for _ in range(200)]
        results = []

        def ask(s):
            try:
                s.sendall(b"GET /main.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                data = b""
                while chunk := s.recv(65536):
                    data += chunk
                results.append(data.startswith(b"HTTP/1.1 200") and data.endswith(SCRIPT))
            except OSError:
                results.append(False)
            finally:
                s.close()

        threads = [threading.Thread(target=ask, args=(s,)) for s in socks]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results.count(True), 200)

    def test_slow_clients_are_let_go(self):
        def closed_by_server(s, trickle):
            # True once the server has closed the connection.
            deadline = time.monotonic() + 15
            s.settimeout(0.2)
            while time.monotonic() < deadline:
                if trickle:
                    try:
                        s.sendall(b"X")
                    except OSError:
                        return True
                try:
                    if s.recv(4096) == b"":
                        return True
                except socket.timeout:
                    pass
                except OSError:
                    return True
            return False

        silent = socket.create_connection(("127.0.0.1", self.port))
        trickling = socket.create_connection(("127.0.0.1", self.port))
        trickling.sendall(b"GET /main.js HTTP/1.1\r\nX-Long: ")
        try:
            self.assertTrue(closed_by_server(silent, False), "a client that sends nothing")
            self.assertTrue(closed_by_server(trickling, True), "a head sent a byte at a time")
        finally:
            silent.close()
            trickling.close()
        # The server still answers.
        self.assertEqual(self.request("/")[0], 200)


class CommandLine(unittest.TestCase):
    def test_errors_are_one_line(self):
        temp, site = make_site()
        try:
            cases = [
                (["--port", "99999"], 2, "not a port number"),
                (["--port", "-1"], 2, "not a port number"),
                (["--port", "http"], 2, "not a port number"),
                (["--timeout", "0"], 2, "not a number of seconds"),
                (["--bogus"], 2, "unrecognized arguments"),
                ([os.path.join(temp, "outside")], 1, "no page in"),
            ]
            for args, code, words in cases:
                with self.subTest(args=args):
                    args = args if args[0].startswith("/") else [site, *args]
                    r = subprocess.run([sys.executable, SERVE_WEB, *args], capture_output=True, text=True, timeout=30)
                    self.assertEqual(r.returncode, code)
                    self.assertEqual(r.stdout, "")
                    self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
                    self.assertTrue(r.stderr.startswith("serve-web: ") and words in r.stderr, r.stderr)
        finally:
            subprocess.run(["rm", "-rf", temp], check=True)


if __name__ == "__main__":
    unittest.main()
