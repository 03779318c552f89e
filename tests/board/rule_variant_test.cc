// The table of rule variants (board/rule_variant.h): every row is found by its mode and its command-line name,
// its names are distinct from every other row's, and the mode numbers a room may carry are exactly the rows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/rule_variant.h"

namespace td::board {
namespace {

TEST(RuleVariantTable, EveryRowIsFoundByItsModeAndItsCommandLineName) {
  ASSERT_GT(kRuleVariantCount, 0);
  for (const RuleVariantRow& row : kRuleVariants) {
    const std::string what(row.name);
    ASSERT_EQ(findVariant(row.mode), &row) << what;
    EXPECT_EQ(modeFromCommandLine(row.commandLine), row.mode) << what;
    EXPECT_TRUE(isModeValue(static_cast<int>(row.mode))) << what;
    EXPECT_TRUE(variantOf(row.mode) == row.rules) << what;
    // A seat must be able to finish: at least one pawn, at most the four it has.
    EXPECT_GE(row.rules.pawnsToFinish, 1) << what;
    EXPECT_LE(row.rules.pawnsToFinish, 4) << what;
  }
  std::vector<MyGameMode> inOrder;
  for (const RuleVariantRow& row : kRuleVariants) inOrder.push_back(row.mode);
  EXPECT_EQ(allModes(), inOrder);
}

// Names that two rows shared would make two variants meet in one public room, or one toggle or --mode value
// stand for two variants.
TEST(RuleVariantTable, NamesAreNonEmptyAndDistinct) {
  struct Column {
    const char* what;
    std::string_view RuleVariantRow::*field;
    const char* forbidden;  // characters that would break where the name is used
  };
  const Column columns[] = {{"name", &RuleVariantRow::name, ""},
                            {"command-line name", &RuleVariantRow::commandLine, " |,"},  // the usage and error texts
                            {"toggle name", &RuleVariantRow::toggleName, "/"}};          // object paths
  for (const Column& c : columns) {
    std::set<std::string_view> seen;
    for (const RuleVariantRow& row : kRuleVariants) {
      const std::string_view text = row.*c.field;
      EXPECT_FALSE(text.empty()) << c.what << " of " << row.name;
      EXPECT_EQ(text.find_first_of(c.forbidden), std::string_view::npos) << c.what << " \"" << text << "\"";
      EXPECT_TRUE(seen.insert(text).second) << c.what << " \"" << text << "\" twice";
    }
  }
  // The command-line value "all" stands for every variant, so no variant may be called so.
  EXPECT_EQ(modeFromCommandLine("all"), std::nullopt);
}

TEST(RuleVariantTable, ValuesOutsideTheTableAreNoVariant) {
  for (long long value : {-1LL, static_cast<long long>(kRuleVariantCount), 1000LL}) {
    EXPECT_FALSE(isModeValue(value)) << value;
    EXPECT_EQ(findVariant(static_cast<MyGameMode>(value)), nullptr) << value;
  }
  // An unknown mode plays by the plain rules.
  EXPECT_TRUE(variantOf(static_cast<MyGameMode>(kRuleVariantCount)) == Variant{});
  // Only the exact command-line name is taken.
  EXPECT_EQ(modeFromCommandLine(""), std::nullopt);
  for (const RuleVariantRow& row : kRuleVariants) {
    const std::string name(row.commandLine);
    for (const std::string& text : {" " + name, name + " ", name + name, name.substr(1)})
      EXPECT_EQ(modeFromCommandLine(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace td::board
