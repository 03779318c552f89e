# Players for the friends and leaderboard screens, added to the embedded store beside the guest that the
# first start made: Zoe (90000 coins, avatar 3) and Max (1200 coins, avatar 6), both the guest's friends,
# and a stranger, Ivy (40000 coins, avatar 9). The guest keeps its own 5000 coins on the coins board.
#   social_seed.py DATABASE
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
guest = db.execute("SELECT account_no FROM accounts WHERE custom_id IS NOT NULL").fetchone()[0]
coins = int(db.execute("SELECT value FROM user_data WHERE account_no = ? AND key = 'Coins'", (guest,)).fetchone()[0])
db.execute("INSERT OR REPLACE INTO statistics(name, account_no, value) VALUES ('coinsLeaderboard', ?, ?)",
           (guest, coins))
players = [("5A0E000000000001", "Zoe", 3, 90000, True), ("5A0E000000000002", "Max", 6, 1200, True),
           ("5A0E000000000003", "Ivy", 9, 40000, False)]
for player_id, name, avatar, coins, friend in players:
    cur = db.execute("INSERT INTO accounts(player_id, display_name, created_at_ms) VALUES (?, ?, 0)",
                     (player_id, player_id))
    no = cur.lastrowid
    for key, value in (("PlayerName", name), ("AvatarIndex", str(avatar)), ("Coins", str(coins)),
                       ("LoggedType", "Guest")):
        db.execute("INSERT INTO user_data(account_no, key, value, is_public, updated_at_ms) VALUES (?, ?, ?, 1, 0)",
                   (no, key, value))
    db.execute("INSERT INTO statistics(name, account_no, value) VALUES ('coinsLeaderboard', ?, ?)", (no, coins))
    if friend:
        db.execute("INSERT INTO friends(account_no, friend_no) VALUES (?, ?)", (guest, no))
db.commit()
