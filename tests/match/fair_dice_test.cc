// Fair dice: two devices that open the dice and throw agree on every value, every forged throw, key or
// commitment is refused without moving the dice on, a seat that leaves before its key is not waited for,
// and the faces come up evenly.
#include "match/fair_dice.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/engine/random.h"

namespace td::match {
namespace {

// One device's view: its dice and, for a seat it plays, its chain.
struct View {
  FairDice dice;
  std::optional<DiceChain> chain;
};

// Seats: 0 and 2 are humans with devices a and b, 1 is a bot.
struct Table {
  Random ra{11}, rb{22};
  View a, b;
  Table() {
    a.chain.emplace(ra, 64);
    b.chain.emplace(rb, 64);
    for (View* v : {&a, &b}) v->dice.begin({true, false, true}, "plan");
  }
  void open() {
    for (View* v : {&a, &b}) {
      EXPECT_EQ(v->dice.acceptCommitment(0, a.chain->commitment()), "");
      EXPECT_EQ(v->dice.acceptCommitment(2, b.chain->commitment()), "");
    }
    EXPECT_TRUE(a.dice.commitmentsIn(0));
    for (View* v : {&a, &b}) {
      EXPECT_FALSE(v->dice.ready());
      EXPECT_EQ(v->dice.acceptKey(0, a.chain->key()), "");
      EXPECT_EQ(v->dice.acceptKey(2, b.chain->key()), "");
      EXPECT_TRUE(v->dice.ready());
    }
  }
};

TEST(FairDice, TwoDevicesAgreeOnEveryThrowAndCount) {
  Table t;
  t.open();
  for (int round = 0; round < 20; ++round) {
    const DiceThrow mine = t.a.dice.ownThrow(0, *t.a.chain);
    auto there = t.b.dice.checkThrow(0, mine.seatThrow, mine.value, *mine.reveal);
    ASSERT_TRUE(there.accepted) << there.error;
    EXPECT_EQ(there.accepted->value, mine.value);
    EXPECT_EQ(t.a.dice.botThrow(1).value, t.b.dice.botThrow(1).value);
    const DiceThrow theirs = t.b.dice.ownThrow(2, *t.b.chain);
    auto here = t.a.dice.checkThrow(2, theirs.seatThrow, theirs.value, *theirs.reveal);
    ASSERT_TRUE(here.accepted) << here.error;
    EXPECT_GE(theirs.value, 1);
    EXPECT_LE(theirs.value, 6);
  }
  EXPECT_EQ(t.a.dice.faceCounts(), t.b.dice.faceCounts());
  EXPECT_EQ(t.a.dice.throwsMade(), 60);
  int seat0 = 0;
  for (int c : t.a.dice.faceCounts()[0]) seat0 += c;
  EXPECT_EQ(seat0, 20);
}

TEST(FairDice, ForgedThrowsAreRefusedAndMoveNothing) {
  Table t;
  t.open();
  // A first honest throw, so that "the previous reveal" exists.
  const DiceThrow first = t.a.dice.ownThrow(0, *t.a.chain);
  ASSERT_TRUE(t.b.dice.checkThrow(0, 1, first.value, *first.reveal).accepted);
  const int due = t.a.dice.ownThrow(0, *t.a.chain).value;  // what the second throw gives
  const Digest next = t.a.chain->element(3);
  Digest random{};
  random[0] = 7;
  struct Forgery {
    const char* what;
    int number;
    int value;
    Digest reveal;
  };
  const std::vector<Forgery> forged = {
      {"another value", 2, due % 6 + 1, next},
      {"the previous reveal again", 2, first.value, *first.reveal},
      {"a reveal off the chain", 2, due, random},
      {"an element further down the chain", 2, due, t.a.chain->element(4)},
      {"a skipped throw number", 3, due, next},
      {"a repeated throw number", 1, due, next},
  };
  for (auto& f : forged) {
    auto c = t.b.dice.checkThrow(0, f.number, f.value, f.reveal);
    EXPECT_FALSE(c.accepted) << f.what;
    EXPECT_FALSE(c.error.empty()) << f.what;
  }
  // Nothing moved: the honest throw is still the one due, and the bot's throw still agrees.
  auto honest = t.b.dice.checkThrow(0, 2, due, next);
  ASSERT_TRUE(honest.accepted) << honest.error;
  EXPECT_EQ(t.b.dice.throwsMade(), 2);
  EXPECT_EQ(t.a.dice.botThrow(1).value, t.b.dice.botThrow(1).value);
}

TEST(FairDice, TheOpeningRefusesWhatDoesNotMatch) {
  Table t;
  EXPECT_EQ(t.b.dice.acceptKey(0, t.a.chain->key()), "a key before its commitment");
  EXPECT_FALSE(t.b.dice.checkThrow(0, 1, 3, t.a.chain->element(2)).accepted);  // before the opening
  EXPECT_EQ(t.b.dice.acceptCommitment(0, t.a.chain->commitment()), "");
  EXPECT_EQ(t.b.dice.acceptCommitment(0, t.a.chain->commitment()), "");  // a repeat
  EXPECT_NE(t.b.dice.acceptCommitment(0, t.b.chain->commitment()), "");  // a second, different one
  EXPECT_NE(t.b.dice.acceptCommitment(1, t.a.chain->commitment()), "");  // for the bot's seat
  EXPECT_NE(t.b.dice.acceptKey(0, t.a.chain->element(2)), "");           // not the commitment's key
  EXPECT_TRUE(t.b.dice.commitmentsIn(2));                                // seat 0 committed: 2 may send its key
  EXPECT_FALSE(t.b.dice.commitmentsIn(0));                               // but 2 has not committed
  EXPECT_EQ(t.b.dice.acceptCommitment(2, t.b.chain->commitment()), "");
  EXPECT_TRUE(t.b.dice.commitmentsIn(0));
  EXPECT_EQ(t.b.dice.acceptKey(0, t.a.chain->key()), "");
  EXPECT_FALSE(t.b.dice.ready());
}

TEST(FairDice, ASeatThatLeavesBeforeItsKeyIsLeftOut) {
  // Seat 2 committed and left on both devices before its key: both start without it, alike.
  Table t;
  for (View* v : {&t.a, &t.b}) {
    v->dice.acceptCommitment(0, t.a.chain->commitment());
    v->dice.acceptCommitment(2, t.b.chain->commitment());
    v->dice.acceptKey(0, t.a.chain->key());
    EXPECT_FALSE(v->dice.ready());
    v->dice.seatLeft(2);
    EXPECT_TRUE(v->dice.ready());
  }
  EXPECT_EQ(t.a.dice.keyed().size(), 1u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.a.dice.botThrow(1).value, t.b.dice.botThrow(1).value);
  // Another salt (another room's plan) gives other throws.
  FairDice other;
  other.begin({false, false}, "another plan");
  FairDice same;
  same.begin({false, false}, "plan");
  int differ = 0;
  for (int i = 0; i < 20; ++i) differ += other.botThrow(0).value != same.botThrow(0).value;
  EXPECT_GT(differ, 5);
}

TEST(FairDice, FacesComeUpEvenly) {
  FairDice dice;
  dice.begin({false}, "plan");
  for (int i = 0; i < 6000; ++i) dice.botThrow(0);
  for (int face = 0; face < 6; ++face) {
    EXPECT_GT(dice.faceCounts()[0][face], 850) << face + 1;
    EXPECT_LT(dice.faceCounts()[0][face], 1150) << face + 1;
  }
}

TEST(FairDice, DigestsReadBackAndRefuseBadHex) {
  const Digest d = sha256(std::string_view("abc"));
  EXPECT_EQ(toHex(d), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digestFromHex(toHex(d)), d);
  std::string upper = toHex(d);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(digestFromHex(upper), d);
  for (std::string bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g", std::string(),
                          "g" + std::string(63, 'a'), std::string(31, 'a') + "\xff" + std::string(32, 'a'),
                          std::string(62, 'a') + "/0", std::string(62, 'a') + ":0"})
    EXPECT_FALSE(digestFromHex(bad)) << bad;
}

}  // namespace
}  // namespace td::match
