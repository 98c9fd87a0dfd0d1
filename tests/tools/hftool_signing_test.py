#!/usr/bin/env python3
"""Runs the built hftool: exit statuses, the id coder round trip, X-Auth tags checked against
Python's own HMAC, the request block parsed as a form, and no key or salt in any output."""
import hashlib
import hmac
import json
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

HFTOOL = sys.argv[1]
CONFIG = sys.argv[2]
with open(CONFIG, encoding="utf-8") as f:
    SETTINGS = json.load(f)
SECRETS = [SETTINGS[k] for k in ("x_auth_key", "hashids_salt", "save_key_hex", "catalogue_key_hex",
                                 "texture_archive_key_hex", "recording_client_secret")]
OUTPUTS = []  # every stdout and stderr seen, checked for secrets at the end


def run(*args, data=None):
    proc = subprocess.run([HFTOOL, *args], input=data, capture_output=True, timeout=60)
    out, err = proc.stdout.decode("utf-8", "replace"), proc.stderr.decode("utf-8", "replace")
    OUTPUTS.append(out + err)
    return proc.returncode, out, err


class Hftool(unittest.TestCase):
    def assertOneLineError(self, *args):
        code, out, err = run(*args)
        self.assertEqual(code, 2, args)
        self.assertEqual(out, "", args)
        self.assertEqual(len(err.strip().splitlines()), 1, (args, err))
        self.assertTrue(err.startswith("hftool: "), err)
        return err

    def test_help_and_usage(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        self.assertIn("usage: hftool", out)
        code, out, err = run()
        self.assertEqual(code, 2)
        self.assertIn("usage: hftool", err)

    def test_bad_commands_and_arguments(self):
        for args in (["frobnicate"], ["hashids"], ["hashids", "encode"], ["hashids", "rot13", "x"],
                     ["hashids", "encode", "-1"], ["hashids", "encode", "12a"], ["hashids", "encode", ""],
                     ["hashids", "encode", "+5"], ["hashids", "encode", "18446744073709551616"],
                     ["hashids", "decode", ""], ["xauth"], ["xauth", "a", "b"],
                     ["params", "v1/user/login/"], ["params", "--player-id", "1"],
                     ["params", "v1/user/login/", "--player-id"],
                     ["params", "v1/user/login/", "--player-id", "2147483648"],
                     ["params", "v1/user/login/", "--player-id", "1", "--time", "soon"],
                     ["params", "a/", "b/", "--player-id", "1"], ["--config"]):
            self.assertOneLineError(*args)

    def test_hashids_round_trip(self):
        for n in (0, 1, 43, 44, 1000000, 2147483647, 7256313856, 18446744073709551615):
            code, out, _ = run("hashids", "encode", str(n))
            self.assertEqual(code, 0)
            text = out.strip()
            if n <= 2147483647:
                self.assertEqual(len(text), 8, (n, text))
            code, out, _ = run("hashids", "decode", text)
            self.assertEqual((code, out), (0, f"{n}\n"))

    def test_xauth_matches_an_independent_hmac(self):
        key = SETTINGS["x_auth_key"].encode("ascii")
        for text in ("", "abc", "7Kd9aXzq|1700000000|Zorvak4Meltu Client v.1.0", "caf\u00e9 & more=1"):
            code, out, _ = run("xauth", text)
            self.assertEqual(code, 0)
            self.assertEqual(out, hmac.new(key, text.encode("utf-8"), hashlib.sha256).hexdigest() + "\n")

    def test_params_block(self):
        base = SETTINGS["api_base_url"]
        code, hid, _ = run("hashids", "encode", "77")
        for endpoint, url in (("v1/user/login/", base + "v1/user/login/"),
                              ("/v1/user/login/", base + "v1/user/login/"),
                              ("https://example.test/v1/a b&c=d/", "https://example.test/v1/a b&c=d/")):
            code, out, _ = run("params", endpoint, "--player-id", "77", "--time", "1700000000")
            self.assertEqual(code, 0)
            block = out.rstrip("\n")
            self.assertTrue(block.startswith("X-AUTH=" + SETTINGS["api_client"] + "&user_id="), block)
            pairs = urllib.parse.parse_qsl(block, keep_blank_values=True, strict_parsing=True)
            self.assertEqual(pairs, [
                ("X-AUTH", SETTINGS["api_client"]), ("user_id", hid.strip()),
                ("client_time", "1700000000"), ("user_agent", "Zorvak4Meltu Client v.1.0"),
                ("nonce", "HMAC-SHA512"), ("app_identifier", "MD5"), ("api_version", "1.0"),
                ("api_endpoint", url)])
        # Without --time the block carries the clock, and --config may come anywhere.
        code, out, _ = run("params", "v1/user/login/", "--config", CONFIG, "--player-id", "0")
        self.assertEqual(code, 0)
        pairs = dict(urllib.parse.parse_qsl(out.strip(), strict_parsing=True))
        self.assertEqual(len(pairs["user_id"]), 8)
        self.assertTrue(pairs["client_time"].isdigit())

    def test_config_errors(self):
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "absent.json")
            err = self.assertOneLineError("--config", missing, "hashids", "encode", "1")
            self.assertIn(missing, err)

            broken = dict(SETTINGS, x_auth_key=SETTINGS["x_auth_key"][:-1] + "Z")
            path = os.path.join(tmp, "broken.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(broken, f)
            err = self.assertOneLineError("xauth", "abc", "--config", path)
            self.assertIn(path, err)
            self.assertIn("x_auth_key", err)
            self.assertNotIn(broken["x_auth_key"], err)

            # Another salt gives other ids: the file given is the one used.
            other = dict(SETTINGS, hashids_salt="0" * 32)
            path = os.path.join(tmp, "other.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(other, f)
            _, ours, _ = run("hashids", "encode", "5")
            _, theirs, _ = run("--config=" + path, "hashids", "encode", "5")
            self.assertNotEqual(ours, theirs)

    @classmethod
    def tearDownClass(cls):
        for text in OUTPUTS:
            for secret in SECRETS:
                if secret and secret in text:
                    raise AssertionError("hftool printed a configured secret")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
