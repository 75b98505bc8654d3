// A JSON value read into nlohmann's tree tells the task's memory meter what its heap blocks take,
// as they are made: the count follows what the allocator really hands out.
#include <gtest/gtest.h>
#include <malloc.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/memory_meter.hpp"
#include "json/read.hpp"

namespace vel::json {
namespace {

using Json = nlohmann::json;

struct CountingMeter final : rt::MemoryMeter {
  std::size_t taken = 0;
  void take(std::size_t bytes) override { taken += bytes; }
  void give(std::size_t bytes) override { taken -= bytes; }
};

std::string list_of(const std::string& item, std::size_t count) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
  return out + "]";
}

std::string object_of(std::size_t members, std::size_t key_length) {
  std::string out = "{";
  for (std::size_t i = 0; i < members; ++i) {
    std::string key = std::to_string(i);
    key.insert(0, key_length > key.size() ? key_length - key.size() : 0, 'k');
    out += (i ? ",\"" : "\"") + key + "\":" + std::to_string(i);
  }
  return out + "}";
}

// What the allocator hands out now: blocks in its arenas and blocks mapped alone.
std::size_t in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;  // a sanitizer's allocator keeps no glibc statistics
#else
constexpr bool kOwnAllocator = true;
#endif

// For trees of a few megabytes of each shape the meter is told, within a tenth, what glibc's
// allocator holds for the tree once it is built; and nothing is told outside a meter.
TEST(TreeCost, TheMeterIsToldWhatTheTreesBlocksTake) {
  if (!kOwnAllocator) GTEST_SKIP() << "glibc's allocator is not the one in use";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty objects", list_of("{}", 200000)},
      {"short texts", list_of("\"abcdefgh\"", 200000)},
      {"long texts", list_of("\"" + std::string(100, 'x') + "\"", 20000)},
      {"numbers and nested lists", list_of("[1,2.5,true,null]", 50000)},
      {"members with short keys", object_of(100000, 6)},
      {"members with long keys", object_of(50000, 40)},
  };
  for (const Case& c : cases) {
    CountingMeter meter;
    Json value;
    const std::size_t before = in_use();
    {
      rt::MeterScope metered(&meter);
      ASSERT_FALSE(read_text(c.text, value)) << c.what;
    }
    const std::size_t held = in_use() - before;
    EXPECT_GE(meter.taken * 10, held * 9) << c.what << ": told " << meter.taken << ", held " << held;
    EXPECT_LE(meter.taken * 10, held * 11) << c.what << ": told " << meter.taken << ", held " << held;
  }
  CountingMeter unused;
  Json value;
  ASSERT_FALSE(read_text(list_of("{}", 1000), value));
  EXPECT_EQ(unused.taken, 0u);
}

// A meter that refuses stops the read before the tree takes the room; what was built is freed.
TEST(TreeCost, AMeterThatRefusesStopsTheRead) {
  struct Refusing final : rt::MemoryMeter {
    std::size_t taken = 0;
    void take(std::size_t bytes) override {
      if (taken + bytes > (1 << 20)) throw rt::NoRoom();
      taken += bytes;
    }
    void give(std::size_t) override {}
  } meter;
  Json value;
  rt::MeterScope metered(&meter);
  EXPECT_THROW((void)read_text(list_of("{}", 200000), value), rt::NoRoom);
  EXPECT_LE(meter.taken, std::size_t{1} << 20);
  EXPECT_GT(meter.taken, std::size_t{1} << 19);
}

}  // namespace
}  // namespace vel::json
