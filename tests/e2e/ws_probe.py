#!/usr/bin/env python3
"""A small client of tumbledash-server's protocol (docs/protocol.md) for the end-to-end scripts: it signs in as
a fresh guest and asks one node what a test needs to compare across nodes. Standard library only.

  ws_probe.py leaderboard URL                print the top of the coins leaderboard: "PLAYER VALUE" lines
  ws_probe.py record URL PLAYER KEY...       print "PLAYER KEY VALUE" lines of that player's record
  ws_probe.py friends URL_A URL_B            two friends, one on each node: each sees the other come online,
                                             and an invitation from A's player reaches B's
  ws_probe.py hold-room URL KEY              create an open table with match key KEY, print "room NAME", and
                                             keep it until standard input ends
  ws_probe.py search URL KEY                 print "listed NAME" for every listed room of that key, then
                                             "joined NAME" or "nomatch" for a random join of it
Exit status 0 when the step worked, 1 with a line "error ..." otherwise.
"""
import base64, json, os, socket, struct, sys, time
from urllib.parse import urlparse

APP_VERSION = "1.0_com.tumbledash.mobile"
TITLE = "AB12C"
STATISTIC = "coinsLeaderboard"


class Probe:
    def __init__(self, url, name="probe"):
        u = urlparse(url)
        self.sock = socket.create_connection((u.hostname, u.port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET / HTTP/1.1\r\nHost: {u.hostname}:{u.port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("the server closed during the upgrade")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("upgrade refused: " + head.split(b"\r\n")[0].decode())
        self.pending = []
        self.next_id = 1
        self.send({"type": "hello", "protocol": 1, "client": name})
        self.wait(lambda m: m.get("type") == "welcome")
        custom = name + "-" + base64.b16encode(os.urandom(6)).decode()
        login = self.call("loginWithCustomId", [TITLE, custom, True])
        self.player = login["playerId"]
        # The room token also opens the chat of the same application (a token opens only its own).
        self.app_id = "probe"
        self.token = self.call("getRoomServiceToken", [self.app_id])
        self.auth = {"userId": self.player, "parameters": {"username": self.player, "Token": self.token}}

    # --- frames
    def send(self, message):
        data = json.dumps(message).encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        n = len(data)
        header += bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("the server closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _frame(self):
        b0, b1 = self._read(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self._read(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self._read(8))[0]
        payload = self._read(n)
        op = b0 & 0x0F
        if op == 0x9:  # ping
            mask = os.urandom(4)
            self.sock.sendall(bytes([0x8A, 0x80 | len(payload)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
            return None
        if op == 0x8:
            raise RuntimeError("the server closed the connection")
        return json.loads(payload) if op == 0x1 else None

    def wait(self, predicate, seconds=20):
        for i, m in enumerate(self.pending):
            if predicate(m):
                return self.pending.pop(i)
        end = time.time() + seconds
        while time.time() < end:
            self.sock.settimeout(max(0.05, end - time.time()))
            try:
                m = self._frame()
            except socket.timeout:
                break
            if m is None:
                continue
            if predicate(m):
                return m
            self.pending.append(m)
        return None

    # --- services
    def call(self, op, args):
        i = self.next_id
        self.next_id += 1
        self.send({"type": "call", "id": i, "op": op, "args": args})
        m = self.wait(lambda m: m.get("type") == "answer" and m.get("id") == i)
        if m is None or "error" in m:
            raise RuntimeError(f"{op} failed: {m}")
        return m.get("value")

    def room(self, verb, args=()):
        self.send({"type": "room", "verb": verb, "args": list(args)})

    def chat(self, verb, args=()):
        self.send({"type": "chat", "verb": verb, "args": list(args)})

    def event(self, service, name, seconds=20, where=lambda args: True):
        return self.wait(lambda m: m.get("type") == service and m.get("event") == name and where(m.get("args")), seconds)

    def enter_lobby(self):
        self.room("connect", [self.auth, APP_VERSION])
        if not self.event("room", "onConnectedToMaster"):
            raise RuntimeError("no room connection")
        self.room("joinLobby")
        if not self.event("room", "onJoinedLobby"):
            raise RuntimeError("not in the lobby")

    def room_list(self):
        self.room("roomList")
        m = self.wait(lambda m: m.get("type") == "roomList")
        return m["rooms"] if m else []

    def chat_online(self):
        self.chat("connect", [self.app_id, APP_VERSION, self.auth])
        if not self.event("chat", "onConnected"):
            raise RuntimeError("no chat connection")
        self.chat("subscribe", [["invitationsChannel"]])
        self.chat("setOnlineStatus", [2, None])


def main(argv):
    command = argv[1]
    if command == "leaderboard":
        p = Probe(argv[2], "board")
        for e in p.call("getLeaderboard", [STATISTIC, 20]):
            print(e["playerId"], e["value"])
    elif command == "record":
        p = Probe(argv[2], "record")
        data = p.call("getUserData", [argv[3]])
        for key in argv[4:]:
            print(argv[3], key, data.get(key, {}).get("value", "-"))
    elif command == "friends":
        x, y = Probe(argv[2], "friendx"), Probe(argv[3], "friendy")
        x.call("addFriend", [y.player])
        y.call("addFriend", [x.player])
        for a, b, node in ((x, y, "A"), (y, x, "B")):
            friends = [f["playerId"] for f in a.call("getFriendsList", [True])]
            if friends != [b.player]:
                raise RuntimeError(f"the friends list on node {node} is {friends}")
        x.chat_online()
        y.chat_online()
        x.chat("addFriends", [[y.player]])
        y.chat("addFriends", [[x.player]])
        for a, b, node in ((x, y, "A"), (y, x, "B")):
            if not a.event("chat", "onStatusUpdate", where=lambda args: args[0] == b.player and args[1] == 2):
                raise RuntimeError(f"the player on node {node} never saw its friend online")
            print(f"node {node}: friend {b.player} online")
        invite = f"INVITE_TO_PLAY_PRIVATE;{x.player};500;12345678"
        x.chat("sendPrivateMessage", [y.player, invite])
        if not y.event("chat", "onPrivateMessage", where=lambda args: args[0] == x.player and args[1] == invite):
            raise RuntimeError("the invitation never reached node B")
        print(f"node B: invitation from {x.player}: {invite}")
        x.sock.close()
        if not y.event("chat", "onStatusUpdate", where=lambda args: args[0] == x.player and args[1] == 0):
            raise RuntimeError("node B never saw its friend go offline")
        print(f"node B: friend {x.player} offline")
    elif command == "hold-room":
        p = Probe(argv[2], "holder")
        p.enter_lobby()
        p.room("createRoom", [None, {"maxPlayers": 4, "isOpen": True, "isVisible": True,
                                     "customProperties": {"m": argv[3]}, "lobbyProperties": ["m", "v"]}])
        m = p.event("room", "onJoinedRoom")
        if not m:
            raise RuntimeError("no room made")
        print("room", m["args"][0]["name"], flush=True)
        sys.stdin.read()
    elif command == "search":
        p = Probe(argv[2], "searcher")
        p.enter_lobby()
        for r in p.room_list():
            if r.get("lobbyProperties", {}).get("m") == argv[3]:
                print("listed", r["name"])
        p.room("joinRandomRoom", [{"m": argv[3]}, 0])
        m = p.wait(lambda m: m.get("type") == "room" and m.get("event") in ("onJoinedRoom", "onRandomJoinFailed"))
        if m is None:
            raise RuntimeError("no answer to the random join")
        print("joined " + m["args"][0]["name"] if m["event"] == "onJoinedRoom" else "nomatch")
    else:
        raise RuntimeError("unknown command " + command)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception as e:  # one line the test prints
        print("error", e)
        sys.exit(1)
