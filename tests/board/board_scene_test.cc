// The board as scene data: squares, routes, protection, base spots, the fit to the screen, the square lists
// seen from the squares, and the layout of pawns that share a square.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "board/board_geometry.h"
#include "board/ludo_path_object_controller.h"
#include "board_device.h"

namespace td::board {
namespace {

using testing::Device;
using testing::DeviceSetup;

TEST(BoardGeometry, StandardLayoutKeepsTheRouteContract) {
  const BoardLayout& layout = standardLayout();
  std::string why;
  ASSERT_TRUE(layout.is_ok(&why)) << why;
  EXPECT_EQ(layout.squareCount(), 76);
  int protectedCount = 0;
  for (bool p : layout.isProtected) protectedCount += p;
  EXPECT_EQ(protectedCount, 12);
  std::set<Cell> cells;
  for (int sq = 0; sq < kSquareCount; ++sq) {
    const Cell c = squareCell(sq);
    EXPECT_TRUE(c.col >= 0 && c.col < 15 && c.row >= 0 && c.row < 15) << sq;
    cells.insert(c);
  }
  EXPECT_EQ(cells.size(), 76u) << "two squares share a cell";
  for (int c = 0; c < kCorners; ++c) {
    EXPECT_TRUE(layout.isProtected[layout.paths[c][0]]) << "start of corner " << c;
    EXPECT_TRUE(layout.isProtected[layout.paths[c][kStarOffset]]) << "star of corner " << c;
    // Each step is to a neighbouring cell (diagonally round the centre's corners), the last into the centre.
    for (int k = 0; k < kHomeIndex; ++k) {
      const Cell a = squareCell(layout.paths[c][k]), b = squareCell(layout.paths[c][k + 1]);
      EXPECT_EQ(std::max(std::abs(a.col - b.col), std::abs(a.row - b.row)), 1) << "corner " << c << " step " << k;
    }
    // The start square lies next to the corner's base.
    const Vec2 start = squarePosition(layout.paths[c][0]);
    const Vec2 base = baseSpot(c, 0);
    EXPECT_LT((start - base).length(), 6 * kCellSize) << c;
    // Every track square of another corner's route is shared: corner c + 1 starts 13 squares on.
    EXPECT_EQ(layout.paths[c][kTrackShiftPerCorner], layout.paths[(c + 1) % kCorners][0]);
  }
  // The board fits its picture.
  for (int sq = 0; sq < kSquareCount; ++sq) {
    const Vec2 p = squarePosition(sq);
    EXPECT_LE(std::abs(p.x), kBoardSize / 2 - kCellSize / 2 + 0.01f);
    EXPECT_LE(std::abs(p.y), kBoardSize / 2 - kCellSize / 2 + 0.01f);
  }
}

class BoardScene : public ::testing::Test {
 protected:
  Device dev{DeviceSetup{.ids = {"alice", "_BOT0"}, .myIndex = 0}};
  App::Scope scope{dev.app};
};

TEST_F(BoardScene, ObjectsOfTheBoard) {
  const BoardObjects& o = dev.objects;
  EXPECT_EQ(o.gameSpecific->name(), "GameSpecific");
  EXPECT_EQ(dev.app.scenes().Find("GameSpecific"), o.gameSpecific);
  EXPECT_EQ(o.squares.size(), 76u);
  for (int p = 0; p < kCorners; ++p) {
    ASSERT_EQ(o.pawns[p].size(), 4u);
    for (int k = 0; k < 4; ++k) {
      const auto* pawn = o.pawns[p][k]->GetComponent<LudoPawnController>();
      ASSERT_NE(pawn, nullptr);
      EXPECT_EQ(pawn->path.size(), 57u);
      EXPECT_EQ(pawn->currentPosition(), -1);
      EXPECT_EQ(pawn->ludoController, o.controller);
      EXPECT_EQ(o.pawns[p][k]->parent(), o.squares[0]->parent()) << "pawns and squares share one parent";
      EXPECT_EQ(pawn->initPosition, baseSpot(p, k));
      EXPECT_FALSE(o.pawns[p][k]->GetComponent<Button>()->interactable);
    }
    // The same square object stands in every route that passes it.
    EXPECT_EQ(o.pawns[p][0]->GetComponent<LudoPawnController>()->path[13],
              o.pawns[(p + 1) % 4][0]->GetComponent<LudoPawnController>()->path[0]);
  }
  // Squares are invisible places: their pictures are off once they started.
  for (SceneObject* sq : o.squares) EXPECT_FALSE(sq->GetComponent<Image>()->enabled());
  EXPECT_EQ(GameManager::Instance().miniGame.get(), static_cast<IMiniGame*>(o.controller));
}

TEST_F(BoardScene, TheBoardTakesTheScalersWidth) {
  const float s = 700.0f / 690.0f;
  EXPECT_FLOAT_EQ(dev.objects.board->rect().scale.x, s);
  EXPECT_FLOAT_EQ(dev.objects.board->rect().scale.y, s);
  EXPECT_EQ(dev.count(fmt::format("SCALE: {} - {}", 700.0f, s)), 1);
  EXPECT_EQ(dev.count(fmt::format("Width: {} - {}", 700.0f, 720.0f)), 1);
  EXPECT_EQ(dev.count(fmt::format("SS: {}", 1.0f)), 0);
}

TEST(BoardFit, ANarrowScreenShrinksTheBoardToItsWidth) {
  App app{App::Options{}};
  App::Scope scope{app};
  MemoryLogSink log{app.log()};
  SceneObject& root = app.scenes().CreateRoot("GameScene");
  BoardOptions options;
  options.canvasScale = 1.5f;      // 700 units are 1050 pixels
  options.cameraPixelWidth = 900;  // on a screen 900 pixels wide
  const BoardObjects o = buildBoard(root, options);
  app.tick(testing::kFrame);
  app.tick(testing::kFrame);
  const float pixels = kBoardSize * o.board->rect().scale.x * options.canvasScale;
  EXPECT_NEAR(pixels, 900.0f, 0.01f);
  EXPECT_FLOAT_EQ(o.board->rect().scale.x, o.board->rect().scale.y);
  EXPECT_TRUE(log.contains(fmt::format("SS: {}", 900.0f / 1050.0f)));
}

TEST_F(BoardScene, SquaresListThePawnsOfEverySeatStandingOnThem) {
  // Seat 0 (corner 0) on track square 20 and seat 1 (corner 2) on the same square.
  dev.place(0, 0, 20);
  dev.place(1, 2, 46);  // corner 2's entry 46 is track square (26 + 46) mod 52 = 20
  auto* square = dev.objects.squares[20]->GetComponent<LudoPathObjectController>();
  EXPECT_EQ(square->pawns(), (std::vector<LudoPawnController*>{&dev.pawn(0, 0), &dev.pawn(1, 2)}));
  square->RemovePawn(dev.pawn(0, 3));  // not there: nothing changes
  EXPECT_EQ(square->pawns().size(), 2u);
  square->RemovePawn(dev.pawn(0, 0));
  EXPECT_EQ(square->pawns(), (std::vector<LudoPawnController*>{&dev.pawn(1, 2)}));
  square->AddPawn(dev.pawn(0, 0));
  EXPECT_EQ(square->pawns().back(), &dev.pawn(0, 0));
}

TEST_F(BoardScene, PawnsSharingASquareSitSideBySideTheLocalPlayersOnTop) {
  const Vec2 centre = dev.objects.squares[20]->rect().anchoredPosition;
  dev.place(0, 0, 20);
  dev.pawn(0, 0).RepositionPawns(1, 20);
  EXPECT_EQ(dev.pawn(0, 0).gameObject().rect().anchoredPosition, centre);
  EXPECT_FLOAT_EQ(dev.pawn(0, 0).gameObject().rect().scale.x, dev.pawn(0, 0).initScale.x);

  // The local player's pawn arrived first, then two of the bot's: the bot's come first, latest first.
  dev.place(1, 0, 46);
  dev.place(1, 1, 46);
  dev.pawn(0, 0).RepositionPawns(3, 20);
  auto x = [&](int seat, int k) { return dev.pawn(seat, k).gameObject().rect().anchoredPosition.x - centre.x; };
  EXPECT_NEAR(x(1, 1), -20.0f / 3, 1e-4);
  EXPECT_NEAR(x(1, 0), 0, 1e-4);
  EXPECT_NEAR(x(0, 0), 20.0f / 3, 1e-4);
  for (auto [seat, k] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
    EXPECT_FLOAT_EQ(dev.pawn(seat, k).gameObject().rect().scale.x, 0.9f * dev.pawn(seat, k).initScale.x);
    EXPECT_FLOAT_EQ(dev.pawn(seat, k).gameObject().rect().anchoredPosition.y, centre.y);
  }
  SceneObject* parent = dev.pawn(0, 0).gameObject().parent();
  EXPECT_EQ(parent->children().back().get(), &dev.pawn(0, 0).gameObject()) << "the local pawn is drawn on top";
}

}  // namespace
}  // namespace td::board
