// The renderer draws a small scene headless: pictures where their transforms put them (with rotation and
// scale down the tree), the filled part of timers and bars, texts and colour emoji, nothing of inactive
// objects. The frame is also written to a PNG for a person to look at.
#include <gtest/gtest.h>

#include "platform/render/art_names.h"
#include "render_fixture.h"

namespace td {
namespace {

using testing::Rgb;

// Compares channel by channel with the limit included: at the default tolerance a wanted 32
// accepts 20 to 44.
bool near(Rgb c, Rgb want, int tolerance = 12) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}
::testing::AssertionResult colourIs(Rgb c, Rgb want, int tolerance = 12) {
  if (near(c, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << c.r << "," << c.g << "," << c.b << ") is not (" << want.r << ","
                                       << want.g << "," << want.b << ")";
}

// The same grey as the 0x202020 that SetUp gives the root image (0x20 is 32), so a pixel of this
// colour means nothing was drawn over the canvas there. Change both together.
constexpr Rgb kBack{32, 32, 32};

// Member order matters: root is created through app, so app must come first, and out is destroyed
// before the App it drew. At half size a canvas point (x, y) falls on pixel (180 + x/2, 320 -
// y/2), so (-200, 400) is read at (80, 120).
class RendererTest : public ::testing::Test {
 protected:
  App app{App::Options{}};
  App::Scope scope{app};
  testing::SurfaceRenderer out{360, 640};  // half the reference canvas
  SceneObject& root = app.scenes().CreateRoot("Canvas");

  void SetUp() override {
    // The root covers the whole canvas, so each draw also paints over the previous frame. Tests
    // that draw twice rely on this to see emptied areas as kBack.
    root.rect().size = kCanvasSize;
    root.AddComponent<Image>(nullptr, Color::rgb(0x202020));
  }
};

TEST_F(RendererTest, PicturesLandWhereTheirTransformsPutThem) {
  // Covers x from -250 to -150 and y from 350 to 450. The probes below sit 45 units from the
  // centre, just inside a corner, and 60 units to the right, just outside.
  testing::addImage(root, "Red", {-200, 400}, {100, 100}, Color::rgb(0xFF0000));
  // A parent turned a quarter counter-clockwise carries its child from its right to above it.
  SceneObject& arm = root.AddChild("Arm");
  arm.rect().anchoredPosition = {200, 400};
  arm.rect().rotation = 90;
  // The offset (100, 0) turned by 90 degrees becomes (0, 100), which puts the tip at (200, 500).
  // The probe at (300, 400) is where it would lie if the parent's rotation were ignored.
  testing::addImage(arm, "Tip", {100, 0}, {40, 40}, Color::rgb(0x00FF00));
  // Scale applies to the size and to the children's offsets.
  SceneObject& big = root.AddChild("Big");
  big.rect().anchoredPosition = {-200, 0};
  big.rect().scale = {2, 2, 1};
  testing::addImage(big, "Blue", {20, 0}, {50, 50}, Color::rgb(0x0000FF));
  // Inactive objects draw nothing, nor do their children.
  SceneObject& hidden = testing::addImage(root, "Hidden", {200, 0}, {120, 120}, Color::rgb(0xFF00FF));
  testing::addImage(hidden, "HiddenChild", {0, 0}, {60, 60}, Color::rgb(0xFFFF00));
  // Only the parent is switched off. Both rectangles are centred on (200, 0), so the one probe
  // there would show magenta or yellow if either were still drawn.
  hidden.SetActive(false);
  out.draw(app);

  EXPECT_TRUE(colourIs(out.at({-200, 400}), {255, 0, 0}));
  EXPECT_TRUE(colourIs(out.at({-200 + 45, 400 - 45}), {255, 0, 0}));
  EXPECT_TRUE(colourIs(out.at({-200 + 60, 400}), kBack));
  EXPECT_TRUE(colourIs(out.at({200, 500}), {0, 255, 0}));
  EXPECT_TRUE(colourIs(out.at({300, 400}), kBack));
  // Blue: centre at -200 + 2 * 20 = -160, 100 wide.
  EXPECT_TRUE(colourIs(out.at({-160, 0}), {0, 0, 255}));
  // 45 units from the centre lies inside the doubled half width of 50 but outside the unscaled 25,
  // so this fails if the scale moves the child without enlarging it.
  EXPECT_TRUE(colourIs(out.at({-160 + 45, 45}), {0, 0, 255}));
  EXPECT_TRUE(colourIs(out.at({-160 + 58, 0}), kBack));
  EXPECT_TRUE(colourIs(out.at({200, 0}), kBack));
}

TEST_F(RendererTest, FillAmountDrawsOnlyTheFilledPart) {
  SceneObject& timer = testing::addImage(root, "Timer", {0, 200}, {200, 200}, Color::rgb(0x0000FF));
  Image& ring = *timer.GetComponent<Image>();
  ring.filled = true;
  ring.fillMethod = FillMethod::Radial360;
  // The square spans x from -100 to 100 and y from 100 to 300, so a quarter fill covers exactly
  // its top right quadrant. The probe at (10, 290) hugs the twelve o'clock edge to catch a wrong
  // starting angle.
  ring.fillAmount = 0.25f;  // twelve to three o'clock
  SceneObject& bar = testing::addImage(root, "Bar", {0, -300}, {400, 40}, Color::rgb(0xFFFFFF));
  Image& barImage = *bar.GetComponent<Image>();
  barImage.filled = true;
  barImage.fillMethod = FillMethod::Horizontal;
  // The bar runs from -200 to 200 and fills from the left, so half of it ends at x = 0, between
  // the two probes at -100 and 100.
  barImage.fillAmount = 0.5f;
  SceneObject& column = testing::addImage(root, "Column", {-300, -300}, {40, 200}, Color::rgb(0xFFFF00));
  Image& columnImage = *column.GetComponent<Image>();
  columnImage.filled = true;
  columnImage.fillMethod = FillMethod::Vertical;
  // The column runs from y = -400 to -200. 30 % of 200 is 60, so the fill ends at -340: the probe
  // at -370 is inside it and the one at -300 is above it.
  columnImage.fillAmount = 0.3f;
  out.draw(app);

  const Rgb blue{0, 0, 255};
  EXPECT_TRUE(colourIs(out.at({50, 250}), blue));        // top right: filled
  EXPECT_TRUE(colourIs(out.at({10, 290}), blue));
  EXPECT_TRUE(colourIs(out.at({-50, 250}), kBack));      // top left: the last quarter, empty
  EXPECT_TRUE(colourIs(out.at({50, 150}), kBack));       // bottom right: empty
  EXPECT_TRUE(colourIs(out.at({-50, 150}), kBack));
  EXPECT_TRUE(colourIs(out.at({-100, -300}), {255, 255, 255}));
  EXPECT_TRUE(colourIs(out.at({100, -300}), kBack));
  EXPECT_TRUE(colourIs(out.at({-300, -370}), {255, 255, 0}));  // the bottom 30 %
  EXPECT_TRUE(colourIs(out.at({-300, -300}), kBack));

  // Three quarters run clockwise to nine o'clock, adding both lower quadrants and leaving only the
  // top left empty. This pins the direction, which the quarter fill alone shows for one quadrant.
  ring.fillAmount = 0.75f;
  out.draw(app);
  EXPECT_TRUE(colourIs(out.at({50, 150}), blue));
  EXPECT_TRUE(colourIs(out.at({-50, 150}), blue));
  EXPECT_TRUE(colourIs(out.at({-50, 250}), kBack));
  // An amount of zero must draw nothing at all, rather than a full picture or a sliver. The point
  // probed was blue in the frame before.
  ring.fillAmount = 0;
  out.draw(app);
  EXPECT_TRUE(colourIs(out.at({50, 250}), kBack));
}

// Steps two canvas units at a time, which is one pixel at the fixture's half size, so a 600 by 100
// area gives 300 * 50 = 15000 samples. The area must lie on the canvas, because atPixel indexes
// the surface directly. The predicate is a plain function pointer, so only lambdas without
// captures fit.
int countPixels(testing::SurfaceRenderer& out, Vec2 centre, Vec2 size, bool (*pred)(Rgb)) {
  int n = 0;
  for (float y = centre.y - size.y / 2; y < centre.y + size.y / 2; y += 2)
    for (float x = centre.x - size.x / 2; x < centre.x + size.x / 2; x += 2) n += pred(out.at({x, y}));
  return n;
}

TEST_F(RendererTest, TextsAndColourEmojiAreDrawnInsideTheirRectangle) {
  // Without fonts the counts below would say nothing about drawing, so stop here and show the font
  // error instead.
  ASSERT_TRUE(out.fonts().ok()) << out.fonts().error();
  SceneObject& label = root.AddChild("Label");
  label.rect().anchoredPosition = {0, -100};
  label.rect().size = {600, 100};
  label.AddComponent<Text>("Tumbledash", 60).color = Color::rgb(0xFFFFFF);
  SceneObject& emoji = root.AddChild("Emoji");
  emoji.rect().anchoredPosition = {0, -250};
  emoji.rect().size = {200, 100};
  emoji.AddComponent<Text>("\xF0\x9F\x98\x80", 60);  // grinning face
  SceneObject& empty = root.AddChild("Empty");
  empty.rect().anchoredPosition = {0, 400};
  empty.rect().size = {400, 100};
  empty.AddComponent<Text>("", 60);
  out.draw(app);

  auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  // Low blue keeps white or grey pixels from counting, so the emoji passes only if it is drawn in
  // its own colours and not as a plain white glyph.
  auto yellow = [](Rgb c) { return c.r > 200 && c.g > 140 && c.b < 100; };
  EXPECT_GT(countPixels(out, {0, -100}, {600, 100}, white), 150);
  // This area spans y from -30 to 70, while the label's rectangle ends at -50.
  EXPECT_EQ(countPixels(out, {0, 20}, {600, 100}, white), 0);  // nothing spills above
  EXPECT_GT(countPixels(out, {0, -250}, {200, 100}, yellow), 150);
  EXPECT_EQ(countPixels(out, {0, 400}, {400, 100}, white), 0);
}

TEST_F(RendererTest, NamedArtIsTintedAndAnUnknownNameIsLoggedOnce) {
  MemoryLogSink log(app.log());
  // The tint is multiplied into the picture, so the white parts of the disc come out as the tint
  // itself, 255, 128, 0.
  testing::addImage(root, "Disc", {0, 300}, {160, 160}, Color::rgb(0xFF8000), art::picture(art::kCircle));
  testing::addImage(root, "Nope", {0, 0}, {60, 60}, Color::rgb(0xFFFFFF), art::picture("no_such_picture"));
  out.draw(app);
  // The second frame meets the unknown name again. It is what makes the count of one below prove
  // that the message is not repeated each frame.
  out.draw(app);
  EXPECT_TRUE(colourIs(out.at({0, 300}), {255, 128, 0}, 16));
  // 75 units off centre on both axes is about 106 away, beyond the radius of 80 but within the
  // square's half side of 80.
  EXPECT_TRUE(colourIs(out.at({75, 375}), kBack));  // outside the disc, inside its square
  EXPECT_EQ(log.count("Renderer: no picture named 'no_such_picture'"), 1);
}

TEST_F(RendererTest, DownloadedPixelsAreDrawn) {
  auto sprite = std::make_shared<Sprite>();
  sprite->width = 2;
  sprite->height = 2;
  // Each word holds red in its highest byte and alpha in its lowest, and rows run from the top
  // down, so the first two words are the upper row.
  sprite->rgba = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};  // red green / blue white
  testing::addImage(root, "Photo", {0, 0}, {400, 400}, Color::rgb(0xFFFFFF), sprite);
  out.draw(app);
  // The probes lie 150 units out, well inside their 200-unit quarters, because colours may blend
  // near the seams of so strongly enlarged a picture. The wider tolerance allows for the rest.
  EXPECT_TRUE(colourIs(out.at({-150, 150}), {255, 0, 0}, 30));
  EXPECT_TRUE(colourIs(out.at({150, 150}), {0, 255, 0}, 30));
  EXPECT_TRUE(colourIs(out.at({-150, -150}), {0, 0, 255}, 30));
  EXPECT_TRUE(colourIs(out.at({150, -150}), {255, 255, 255}, 30));
}

TEST_F(RendererTest, ARollingDieTumblesWhileItsAnimatorPlays) {
  SceneObject& die = testing::addImage(root, "Die", {0, 0}, {200, 200}, Color::rgb(0xFFFFFF), art::picture(art::kDiceRolling));
  Animator& anim = die.AddComponent<Animator>();
  anim.addState("RollDiceAnimation", 1.0f);
  // Samples a 13 by 13 grid and folds each pixel into one number. The different weights for red,
  // green and blue make a shift between channels show up as well as a change in brightness.
  auto frame = [&] {
    out.draw(app);
    std::vector<int> px;
    for (float y = -90; y <= 90; y += 15)
      for (float x = -90; x <= 90; x += 15) px.push_back(out.at({x, y}).r + out.at({x, y}).g * 3 + out.at({x, y}).b * 7);
    return px;
  };
  const auto resting = frame();
  app.tick(0.1);
  EXPECT_EQ(frame(), resting);  // not playing: one still picture
  anim.Play("RollDiceAnimation");
  // The state lasts one second, so the two frames, taken 0.1 and 0.2 seconds in, both fall while
  // it is still playing.
  app.tick(0.1);
  const auto a = frame();
  app.tick(0.1);
  const auto b = frame();
  EXPECT_NE(a, b);
}

// A scene with most kinds of picture, for a person to look at: the PNG goes to the artifact folder.
TEST_F(RendererTest, ShowcaseSceneIsWrittenToPng) {
  // A surface of its own at 720 by 1280 gives one pixel per canvas unit, so the picture is sharper
  // than the fixture's half-size one.
  testing::SurfaceRenderer full(720, 1280);
  root.GetComponent<Image>()->sprite = art::picture(art::kBackgroundGame);
  // The fixture's dark grey would darken the background picture, since the colour is a tint. White
  // leaves the art as it is.
  root.GetComponent<Image>()->color = Color::rgb(0xFFFFFF);
  SceneObject& board = root.AddChild("Board");
  board.rect().anchoredPosition = {0, 120};
  board.rect().size = {690, 690};
  testing::addImage(board, "Picture", {0, 0}, {690, 690}, Color::rgb(0xFFFFFF), art::picture(art::kBoard));
  // White pins tinted with their corner's colour, as the match does.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k)
      testing::addImage(board, "Pawn", art::baseSpot(c, k, 690), {42, 42}, art::seatColor(art::cornerColour(c)),
                        art::picture(art::tintablePawnName(c)));
  testing::addImage(board, "Moved", art::cellCentre(art::trackCell(3), 690), {42, 42}, Color::rgb(0xFFFFFF), art::pawnPicture(2));
  // Added after the pawn on the same cell, so it is drawn over it: later siblings lie above
  // earlier ones.
  testing::addImage(board, "Glow", art::cellCentre(art::trackCell(3), 690), {54, 54}, Color::rgb(0xFFFFFF), art::picture(art::kPawnHighlight));
  testing::addImage(board, "Joint", art::cellCentre(art::trackCell(16), 690), {42, 42}, art::seatColor(1), art::picture(art::tintablePawnPairName(1)));
  SceneObject& lock = testing::addImage(board, "Lock", art::cellCentre(art::homeColumnCell(3, 2), 690), {46, 230}, Color::rgb(0xFFFFFF), art::picture(art::kHomeLock));
  // Same final position as a quarter turn counter-clockwise, so the 46 by 230 lock lies on its
  // side, 230 wide.
  lock.rect().rotation = -270;
  SceneObject& logo = testing::addImage(root, "Logo", {0, 545}, {460, 110}, Color::rgb(0xFFFFFF), art::picture(art::kLogo));
  SceneObject& logoText = logo.AddChild("Text");
  logoText.rect().size = {400, 80};
  logoText.AddComponent<Text>("Tumbledash", 52).bold = true;
  SceneObject& prize = testing::addImage(root, "Prize", {-250, -262}, {170, 50}, Color::rgb(0xFFFFFF), art::picture(art::kPrizeFirst));
  SceneObject& prizeText = prize.AddChild("Text");
  prizeText.rect().anchoredPosition = {20, 0};
  prizeText.rect().size = {120, 44};
  prizeText.AddComponent<Text>("1 800", 28).bold = true;
  SceneObject& sw = testing::addImage(root, "Switch", {250, -262}, {100, 50}, Color::rgb(0xFFFFFF), art::picture(art::kToggle));
  sw.AddComponent<Toggle>();
  SceneObject& field = testing::addImage(root, "Field", {0, -262}, {240, 56}, Color::rgb(0xFFFFFF), art::picture(art::kInputField));
  field.AddComponent<InputField>().placeholder = "Nickname";
  SceneObject& panel = testing::addImage(root, "Panel", {-190, -400}, {300, 150}, Color::rgb(0xFFFFFF), art::picture(art::kPanel));
  testing::addImage(panel, "Avatar", {-85, 0}, {110, 110}, Color::rgb(0xFFFFFF), art::avatarPicture(2));
  SceneObject& ring = testing::addImage(panel, "Ring", {-85, 0}, {130, 130}, art::seatColor(3), art::picture(art::kTimerRing));
  ring.GetComponent<Image>()->filled = true;
  ring.GetComponent<Image>()->fillAmount = 0.65f;
  SceneObject& name = panel.AddChild("Name");
  name.rect().anchoredPosition = {60, 20};
  name.rect().size = {160, 50};
  name.AddComponent<Text>("Guest 4711", 28).color = Color::rgb(0x263238);
  SceneObject& coins = panel.AddChild("Coins");
  coins.rect().anchoredPosition = {60, -30};
  coins.rect().size = {160, 40};
  coins.AddComponent<Text>("\xF0\x9F\x92\xB0 2 500", 26).color = Color::rgb(0x2E7D32);
  SceneObject& back = testing::addImage(root, "DiceBack", {150, -400}, {120, 120}, art::seatColor(0), art::picture(art::kDiceBack));
  testing::addImage(back, "Dice", {0, 0}, {96, 96}, Color::rgb(0xFFFFFF), art::diceFacePicture(5));
  SceneObject& arrow = testing::addImage(root, "Arrow", {150, -300}, {60, 60}, Color::rgb(0xFFFFFF), art::picture(art::kArrow));
  arrow.rect().rotation = 0;
  SceneObject& button = testing::addImage(root, "Play", {0, -540}, {360, 90}, Color::rgb(0xFFFFFF), art::picture(art::kButtonGreen));
  SceneObject& caption = button.AddChild("Caption");
  caption.rect().size = {340, 80};
  caption.AddComponent<Text>("PLAY \xF0\x9F\x8E\xB2", 40).bold = true;
  SceneObject& tilted = testing::addImage(root, "Crown", {300, -520}, {70, 70}, Color::rgb(0xFFFFFF), art::picture(art::kCrown));
  // Positive angles turn counter-clockwise, so this leans the crown to the right.
  tilted.rect().rotation = -20;
  full.draw(app);
  const auto path = testing::artifactDir() / "render_showcase.png";
  // Stop if saving failed, because file_size throws when the file is missing. The size check only
  // catches a nearly empty picture; no pixels are compared here.
  ASSERT_TRUE(full.save(path));
  EXPECT_TRUE(std::filesystem::file_size(path) > 10000);
}

}  // namespace
}  // namespace td
