#!/usr/bin/env python3
"""The system browser as the end-to-end social sign-in sees it: handed the provider's sign-in address (as
the game hands links to its browser program), it signs in on the login form as the user named by
$TUMBLEDASH_TEST_LOGIN (default "ann") and follows the redirect back to the game's loopback address. What it
saw goes to $TUMBLEDASH_TEST_BROWSER_LOG when set."""
import os, re, sys, urllib.error, urllib.parse, urllib.request


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def main(url):
    log = os.environ.get("TUMBLEDASH_TEST_BROWSER_LOG")
    note = lambda line: log and open(log, "a").write(line + "\n")
    page = urllib.request.urlopen(url, timeout=10).read().decode()
    fields = dict(re.findall(r'<input type="hidden" name="([^"]*)" value="([^"]*)">', page))
    fields["username"] = os.environ.get("TUMBLEDASH_TEST_LOGIN", "ann")
    base = "{0.scheme}://{0.netloc}".format(urllib.parse.urlsplit(url))
    opener = urllib.request.build_opener(NoRedirect)
    try:
        opener.open(base + "/login", urllib.parse.urlencode(fields).encode(), timeout=10)
        note("login did not redirect")
        return 1
    except urllib.error.HTTPError as e:
        if e.code != 302:
            note(f"login answered {e.code}")
            return 1
        location = e.headers["Location"]
    final = urllib.request.urlopen(location, timeout=30).read().decode()
    note(final)
    return 0


sys.exit(main(sys.argv[1]))
