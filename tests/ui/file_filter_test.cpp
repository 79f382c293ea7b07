/*
 * Checks that a filter string of descriptions and patterns parted by `|` becomes a list of
 * entries, and that entries without a pattern throw.
 */
#include "ui/toolkit/file_filter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarnik::ui {
namespace {

TEST(ParseFileFilter, SplitsDescriptionsAndPatterns) {
  EXPECT_EQ(ParseFileFilter("All Files (*.*)|*.*|BSP Map Files (*.bsp)|*.bsp"),
            (std::vector<FileFilterEntry>{{"All Files (*.*)", {"*.*"}}, {"BSP Map Files (*.bsp)", {"*.bsp"}}}));
  // `;` parts the patterns within one entry, whose case is kept.
  EXPECT_EQ(ParseFileFilter("Maps|*.bsp;*.BSP"), (std::vector<FileFilterEntry>{{"Maps", {"*.bsp", "*.BSP"}}}));
  EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST(ParseFileFilter, RefusesEntriesWithoutPatterns) {
  for (const char* filter : {"Maps", "Maps|*.bsp|Other", "Maps|", "|"}) {
    EXPECT_THROW(ParseFileFilter(filter), std::invalid_argument) << filter;
  }
}

}  // namespace
}  // namespace zarnik::ui
