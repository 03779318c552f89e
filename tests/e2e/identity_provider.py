#!/usr/bin/env python3
"""A small OpenID Connect identity provider on loopback for the end-to-end social sign-in test: a fresh
RSA key, its discovery document and keys over HTTP, a login form, codes bound to the PKCE challenge, ID
tokens signed RS256, and the users' pictures.

  identity_provider.py PORT_FILE CLIENT_ID    (writes its port to PORT_FILE once it listens)
"""
import base64, hashlib, http.server, json, os, secrets, struct, sys, threading, time, urllib.parse, zlib

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding, rsa

port_file, client_id = sys.argv[1], sys.argv[2]
key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
numbers = key.public_key().public_numbers()
USERS = {"ann": {"sub": "ann-sub-7", "name": "Ann Provider"}}
grants, lock = {}, threading.Lock()


def b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def integer(n):
    return b64(n.to_bytes((n.bit_length() + 7) // 8, "big"))


def sign(claims):
    head = b64(json.dumps({"alg": "RS256", "typ": "JWT", "kid": "e2e-key"}).encode())
    body = b64(json.dumps(claims).encode())
    signature = key.sign(f"{head}.{body}".encode(), padding.PKCS1v15(), hashes.SHA256())
    return f"{head}.{body}.{b64(signature)}"


def png(rgb, side=64):
    raw = b"".join(b"\x00" + bytes(rgb) * side for _ in range(side))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/json", location=None):
        data = body if isinstance(body, bytes) else body.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        if location:
            self.send_header("Location", location)
        self.end_headers()
        self.wfile.write(data)

    def issuer(self):
        return f"http://127.0.0.1:{self.server.server_port}"

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/.well-known/openid-configuration":
            i = self.issuer()
            return self.answer(200, json.dumps({"issuer": i, "authorization_endpoint": i + "/authorize",
                                                "token_endpoint": i + "/token", "jwks_uri": i + "/jwks"}))
        if url.path == "/jwks":
            return self.answer(200, json.dumps({"keys": [{"kty": "RSA", "use": "sig", "alg": "RS256", "kid": "e2e-key",
                                                          "n": integer(numbers.n), "e": integer(numbers.e)}]}))
        if url.path == "/authorize":
            if (q.get("client_id") != client_id or q.get("code_challenge_method") != "S256" or
                    not q.get("redirect_uri", "").startswith("http://127.0.0.1:")):
                return self.answer(400, "bad authorization request", "text/plain")
            fields = "".join(f'<input type="hidden" name="{n}" value="{q.get(n, "")}">'
                             for n in ("redirect_uri", "state", "nonce", "code_challenge", "scope"))
            return self.answer(200, f'<form method="post" action="/login">{fields}'
                                    '<input name="username"><button>Sign in</button></form>', "text/html")
        if url.path == "/pictures/ann.png":
            return self.answer(200, png((230, 120, 40)), "image/png")
        self.answer(404, "not found", "text/plain")

    def do_POST(self):
        form = dict(urllib.parse.parse_qsl(self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()))
        if self.path == "/login":
            if form.get("username") not in USERS:
                return self.answer(401, "unknown user", "text/plain")
            code = secrets.token_urlsafe(16)
            with lock:
                grants[code] = form
            location = form["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": form["state"]})
            return self.answer(302, "", "text/plain", location)
        if self.path == "/token":
            with lock:
                grant = grants.pop(form.get("code", ""), None)
            verifier = form.get("code_verifier", "").encode()
            if (not grant or form.get("client_id") != client_id or form.get("redirect_uri") != grant["redirect_uri"] or
                    b64(hashlib.sha256(verifier).digest()) != grant["code_challenge"]):
                return self.answer(400, json.dumps({"error": "invalid_grant"}))
            user, now = USERS[grant["username"]], int(time.time())
            claims = {"iss": self.issuer(), "aud": client_id, "sub": user["sub"], "iat": now, "exp": now + 600,
                      "nonce": grant["nonce"], "name": user["name"], "picture": self.issuer() + "/pictures/ann.png"}
            return self.answer(200, json.dumps({"token_type": "Bearer", "access_token": secrets.token_urlsafe(16),
                                                "scope": grant.get("scope", "openid"), "id_token": sign(claims)}))
        self.answer(404, "not found", "text/plain")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_port))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
