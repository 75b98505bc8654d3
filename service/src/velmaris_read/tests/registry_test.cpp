// The registration table: names unique and sorted, lookups exact, entries read through their
// family's reader.
#include "velmaris_read/registry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vel::service {
namespace {

TEST(ReadRegistry, NamesAreUniqueSortedAndEveryEntryReadsJson) {
  const auto all = read_registry();
  ASSERT_FALSE(all.empty());
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(all[i].name.empty());
    EXPECT_TRUE(seen.insert(all[i].name).second) << "registered twice: " << all[i].name;
    if (i > 0) {
      // Strictly less, so equal neighbours fail too. find_read_entry's binary search depends on
      // this order.
      EXPECT_LT(all[i - 1].name, all[i].name);
    }
    EXPECT_NE(all[i].read_json, nullptr) << all[i].name;
  }
}

TEST(ReadRegistry, FindsByExactNameOnly) {
  struct Case {
    const char* name;
    bool known;
  };
  // The misses differ from a real name only by case or a trailing blank, or are empty or unknown.
  const Case cases[] = {{"OtelCarrier", true}, {"TamroLibrary", true}, {"PlugInType", true},
                        {"otelcarrier", false}, {"OtelCarrier ", false}, {"", false}, {"Nope", false}};
  for (const auto& c : cases) EXPECT_EQ(find_read_entry(c.name) != nullptr, c.known) << c.name;
}

TEST(ReadRegistry, EntryReadsAndPrintsOrReportsTheReaderError) {
  const auto* e = find_read_entry("OtelCarrier");
  ASSERT_NE(e, nullptr);
  // The unknown key "x" is skipped without an error, and the absent tracestate prints as None.
  auto ok = e->read_json(R"({"traceparent": "00-ab", "x": [1]})");
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text, R"(OtelCarrier { traceparent: Some("00-ab"), tracestate: None })");
  // The position counts from 1: on the second line two blanks, the quoted key of 12 characters,
  // the colon and a blank fill columns 1 to 16, so the 5 stands at column 17.
  auto bad = e->read_json("{\n  \"tracestate\": 5}");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text, "invalid type: integer `5`, expected a string at line 2 column 17");
}

}  // namespace
}  // namespace vel::service
