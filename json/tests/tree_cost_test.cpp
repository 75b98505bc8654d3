// The measure of a JSON tree against the heap its reader really takes: trees of every shape built
// by the reader's own walk under an allocator that counts the blocks alive as glibc sizes them,
// and the most alive at once; and the measure refuses what the reader refuses.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/read.hpp"
#include "json/tree_cost.hpp"

namespace vel::json {
namespace {

using Json = nlohmann::json;

// The blocks the counted trees hold, as glibc sizes them, and the most held at once.
struct CountedHeap {
  static inline std::size_t live = 0;
  static inline std::size_t peak = 0;
  // The block glibc gave `p` for `bytes`: mapped alone (what can be used of it is then 16 bytes
  // short of its whole pages, not 8 short of a step of 16), or in an arena, where a block holds
  // the request and 8 bytes of size in steps of 16, at least 32.  (An arena block cut from a free
  // one may get 16 bytes more when the rest would be too small to keep; that is not counted.)
  static std::size_t block(void* p, std::size_t bytes) {
    const std::size_t usable = malloc_usable_size(p);
    if ((usable + 8) % 16 != 0) return usable + 16;
    return std::max<std::size_t>(32, (bytes + 8 + 15) / 16 * 16);
  }
};

template <class T>
struct Counted {
  using value_type = T;
  Counted() = default;
  template <class U>
  Counted(const Counted<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::malloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    CountedHeap::live += CountedHeap::block(p, n * sizeof(T));
    CountedHeap::peak = std::max(CountedHeap::peak, CountedHeap::live);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    CountedHeap::live -= CountedHeap::block(p, n * sizeof(T));
    std::free(p);
  }
  friend bool operator==(const Counted&, const Counted&) { return true; }
};

using CountedString = std::basic_string<char, std::char_traits<char>, Counted<char>>;
using CountedJson =
    nlohmann::basic_json<std::map, std::vector, CountedString, bool, std::int64_t, std::uint64_t, double, Counted>;

// The counted tree is made of the blocks of nlohmann's own: the measure of one is that of the other.
static_assert(sizeof(CountedJson) == sizeof(Json));
static_assert(sizeof(CountedJson::string_t) == sizeof(Json::string_t));
static_assert(sizeof(CountedJson::array_t) == sizeof(Json::array_t));
static_assert(sizeof(CountedJson::object_t) == sizeof(Json::object_t));
static_assert(sizeof(CountedJson::object_t::value_type) == sizeof(Json::object_t::value_type));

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

std::string nested(std::size_t depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string repeated(const std::string& part, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

// What reading `text` into a counted tree held at most, and once read.
struct Held {
  std::size_t peak = 0;
  std::size_t last = 0;
};
Held read_counted(const std::string& text) {
  CountedJson tree;
  const std::size_t before = CountedHeap::live;
  CountedHeap::peak = before;
  TextSource s(text);
  const bool read = detail::read_json_tree(s, tree) && s.finish();
  EXPECT_TRUE(read) << s.error().display();
  return {CountedHeap::peak - before, CountedHeap::live - before};
}

// What the allocator hands out now: blocks in its arenas and blocks mapped alone.
std::size_t in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocator = false;  // a sanitizer's allocator sizes blocks its own way
#else
constexpr bool kGlibcAllocator = true;
#endif

// For trees of each shape, of up to 48 MiB, the measure is the most the tree held at once while
// it was built (an array's old and new elements' blocks both held as it grows), never short of it
// and at most 1% over it; the counted tree, once read, holds what glibc's statistics show the
// reader's nlohmann tree holds.
TEST(TreeMeasure, IsTheMostTheTreeHoldsWhileItIsBuilt) {
  if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator is not the one in use";
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string mix = R"({"id":7,"name":"a name of some length","tags":["x","y"],)"
                          R"("more":{"a":[1.5,null,true,-3],"b":{},"c":"\u00e9t\u00e9"}})";
  const Case cases[] = {
      {"numbers", list_of("0", 2'000'000)},
      {"empty objects", list_of("{}", 200'000)},
      {"empty lists", list_of("[]", 200'000)},
      {"lists of short lists", list_of("[[1,2],[3,4,5],[]]", 50'000)},
      {"lists of long lists", list_of(list_of("1", 1000), 500)},
      {"a list deep in lists", nested(100, list_of("2", 100'000))},
      {"members with short keys", object_of(100'000, 6)},
      {"members with long keys", object_of(50'000, 40)},
      {"texts of 20 bytes", list_of(quoted(std::string(20, 't')), 100'000)},
      {"long texts", list_of(quoted(std::string(100, 'x')), 20'000)},
      {"escaped texts", list_of(quoted(repeated("\\u00e9", 30)), 20'000)},
      {"one text of a megabyte", quoted(std::string(1 << 20, 'm'))},
      {"objects of lists and texts", list_of(mix, 20'000)},
      {"a value alone", "12"},
      {"one short list", "[0,1,2]"},
  };
  for (const Case& c : cases) {
    std::size_t measured = 0;
    ASSERT_FALSE(measure_tree(c.text, measured)) << c.what;
    const Held held = read_counted(c.text);
    EXPECT_GE(measured, held.peak) << c.what << ": measured " << measured << ", peak " << held.peak;
    EXPECT_LE(measured, held.peak + held.peak / 100) << c.what << ": measured " << measured << ", peak " << held.peak;

    Json tree;
    const std::size_t before = in_use();
    ASSERT_FALSE(read_text(c.text, tree)) << c.what;
    const std::size_t after = in_use();
    // glibc counts a block its thread keeps for reuse as in use, and an arena block cut from a
    // free one may be 16 bytes larger than asked: the two differ by at most a thousandth.
    const std::size_t glibc = after > before ? after - before : 0;
    EXPECT_LE(std::max(glibc, held.last) - std::min(glibc, held.last), held.last / 1000 + 4096)
        << c.what << ": glibc " << glibc << ", counted " << held.last;
  }
}

// A repeated key's earlier value is counted as if still held, though the tree frees it when the
// key comes again: the measure is that of distinct keys, above the peak, never below it.
TEST(TreeMeasure, CountsARepeatedKeysEarlierValuesAsHeld) {
  if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator is not the one in use";
  const std::string list = list_of("1", 10'000);
  const std::string repeated_key = "{\"a\":" + list + ",\"a\":" + list + ",\"b\":" + list + "}";
  const std::string distinct_keys = "{\"a\":" + list + ",\"c\":" + list + ",\"b\":" + list + "}";
  std::size_t measured = 0, distinct = 0;
  ASSERT_FALSE(measure_tree(repeated_key, measured));
  ASSERT_FALSE(measure_tree(distinct_keys, distinct));
  EXPECT_EQ(measured, distinct);
  const Held held = read_counted(repeated_key);
  EXPECT_GE(measured, held.peak);
  EXPECT_LT(held.peak, read_counted(distinct_keys).peak);
}

// Freeing a tree in place frees every block of it, of every shape, and takes none of the tree's
// kind meanwhile (what it takes for its path, and what nlohmann's destructor takes for its
// list, are in std::allocator's blocks: mcp/tests/json_rpc_test.cpp counts those).
TEST(TreeFree, FreesEveryBlockInPlace) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"200,000 numbers in a member of a member", R"({"params":{"arguments":{"pad":)" + list_of("0", 200'000) + "}}}"},
      {"100,000 `{}`", list_of("{}", 100'000)},
      {"lists in lists", list_of(list_of("[1,[2,[3]]]", 100), 1000)},
      {"an object of 50,000 members", object_of(50'000, 20)},
      {"as deep as the reader reads", nested(100, "[1,2]")},
      {"a scalar", "7"},
      {"a long text", quoted(repeated("x", 100'000))},
  };
  for (const Case& c : cases) {
    const std::size_t before = CountedHeap::live;
    CountedJson tree;
    TextSource s(c.text);
    ASSERT_TRUE(detail::read_json_tree(s, tree) && s.finish()) << c.what;
    const std::size_t held = CountedHeap::live;
    CountedHeap::peak = held;
    free_tree(tree);
    EXPECT_TRUE(tree.is_null()) << c.what;
    EXPECT_EQ(CountedHeap::live, before) << c.what;
    EXPECT_EQ(CountedHeap::peak, held) << c.what;
  }
}

// A body of 4 MB, two million numbers, peaks at half again its tree: the elements' final block,
// 32 MiB, and the 16 MiB one it grew from.
TEST(TreeMeasure, CountsTheBlockAListGrowsFrom) {
  std::size_t measured = 0;
  ASSERT_FALSE(measure_tree(list_of("0", 2'000'000), measured));
  const std::size_t mib = std::size_t{1} << 20;
  EXPECT_GE(measured, 48 * mib);
  EXPECT_LE(measured, 48 * mib + 3 * 4096);
}

// A text that is not one well-formed value is refused by the measure as the reader refuses it,
// with the same words at the same place; a value at the deepest nesting allowed is measured.
TEST(TreeMeasure, RefusesWhatTheReaderRefuses) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,,}", "key must be a string at line 1 column 8"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"[\"\xff\"]", "invalid unicode code point at line 1 column 3"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1] 2", "trailing characters at line 1 column 5"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"{\"k\":[{},{]}", "key must be a string at line 1 column 11"},
      {"[{\"a\":[1,{\"b\":\"\\x\"}]}]", "invalid escape at line 1 column 17"},
      {nested(128, ""), "recursion limit exceeded at line 1 column 128"},
      {repeated("{\"a\":", 128) + "1" + std::string(128, '}'), "recursion limit exceeded at line 1 column 636"},
  };
  for (const Case& c : cases) {
    Json value;
    const auto read = read_text(c.text, value);
    std::size_t measured = 0;
    const auto measure = measure_tree(c.text, measured);
    ASSERT_TRUE(read) << c.text.substr(0, 20);
    ASSERT_TRUE(measure) << c.text.substr(0, 20);
    EXPECT_EQ(read->display(), c.error) << c.text.substr(0, 20);
    EXPECT_EQ(measure->display(), c.error) << c.text.substr(0, 20);
  }
  std::size_t deepest = 0;
  EXPECT_FALSE(measure_tree(nested(127, "1"), deepest));
  EXPECT_GT(deepest, 127 * TreeCosts<Json>::array());
}

}  // namespace
}  // namespace vel::json
