// Reading entries of library packages: compression methods, faults planted in the archive, files
// that are not packages, size caps, and the check of entry names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "library_scan/zqv_archive.hpp"
#include "library_scan/zqv_path.hpp"
#include "zip_fixture.hpp"

namespace vel::service::library_scan {
namespace {

using testing::Method;
using testing::TempDir;
using testing::ZipEntry;

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Repetitive and varied content, so every method really compresses.
std::string sample_data(std::size_t n) {
  std::string s;
  // The loop runs past n by up to one line, and the resize cuts back to exactly n. The cut may
  // fall inside a UTF-8 character, which does no harm because the tests compare bytes.
  for (std::size_t i = 0; s.size() < n; ++i) s += "<page id=\"" + std::to_string(i % 97) + "\">页面</page>\n";
  s.resize(n);
  return s;
}

// Six methods times two archive sizes give twelve packages, so each decoder is tried on both ways
// of reading an archive.
TEST(ZqvEntryTest, ReadsEveryCompressionMethodExactly) {
  TempDir dir;
  const std::string data = sample_data(200000);
  const std::pair<Method, const char*> methods[] = {
      {Method::store, "store"}, {Method::deflate, "deflate"}, {Method::zstd, "zstd"},
      {Method::bzip2, "bzip2"}, {Method::lzma, "lzma"},       {Method::xz, "xz"}};
  // A package of a few KiB is read whole at open; one padded past 64 KiB is read entry by entry.
  for (auto [method, name] : methods) {
    for (bool padded : {false, true}) {
      SCOPED_TRACE(std::string(name) + (padded ? " padded" : ""));
      auto path = dir / (std::string(name) + (padded ? "-padded" : "") + ".zqv");
      // The stored filler of 70,000 bytes alone passes 64 KiB (65,536), however small the entry
      // under test becomes when compressed.
      testing::write_zip(path,
                         {{"other.txt", padded ? std::string(70000, 'p') : "x", Method::store},
                          {"pages/main.tamro_hmi", data, method},
                          {"empty.tamro_hmi", "", method}});
      auto r = read_zqv_entry(path, "pages/main.tamro_hmi", 1 << 20);
      // The text after << is evaluated only when the assertion fails, so std::get<ZqvFailure> does
      // not throw on a successful result.
      ASSERT_TRUE(std::holds_alternative<Bytes>(r)) << std::get<ZqvFailure>(r).cause;
      EXPECT_EQ(text_of(std::get<Bytes>(r)), data);
      // (libarchive 3.6 cannot decode an LZMA entry of zero bytes; no real export is empty.)
      if (method == Method::lzma) continue;
      auto e = read_zqv_entry(path, "empty.tamro_hmi", 1 << 20);
      ASSERT_TRUE(std::holds_alternative<Bytes>(e)) << std::get<ZqvFailure>(e).cause;
      EXPECT_TRUE(std::get<Bytes>(e).empty());
    }
  }
}

// Reads an archive that comes from libarchive's writer instead of write_zip, so the reader is not
// tied to one writer's layout. It also covers a non-ASCII entry name and raw bytes that are not
// text.
TEST(ZqvEntryTest, ReadsWhatLibarchivesZipWriterWrites) {
  TempDir dir;
  auto path = dir / "a.zqv";
  testing::write_zip_with_libarchive(path, {{"manifest.json", "{}", Method::deflate},
                                            {"页面/主.tamro_hmi", sample_data(5000), Method::deflate},
                                            {"raw.bin", std::string("\0\x01\xff", 3), Method::store}});
  auto r = read_zqv_entry(path, "页面/主.tamro_hmi", 1 << 20);
  ASSERT_TRUE(std::holds_alternative<Bytes>(r)) << std::get<ZqvFailure>(r).cause;
  EXPECT_EQ(text_of(std::get<Bytes>(r)), sample_data(5000));
  auto raw = read_zqv_entry(path, "raw.bin", 1 << 20);
  ASSERT_TRUE(std::holds_alternative<Bytes>(raw));
  // The length is given because the literal begins with NUL; without it the string would end at
  // once and be empty.
  EXPECT_EQ(text_of(std::get<Bytes>(raw)), std::string("\0\x01\xff", 3));
}

// One row of the failure table: the file to make, the entry to ask for, the size cap, and the step
// at which reading has to stop.
struct FailureCase {
  const char* what;
  std::vector<ZipEntry> entries;  // empty: the file is written from `raw`
  std::string raw;
  std::string wanted;
  std::uint64_t cap;
  ZqvStep step;
};

// The step tells the kinds of failure apart: a file that does not parse as a zip stops at
// open_zip, a name without an exact match or an encrypted entry at find_entry, and bad data or an
// excessive size at read_entry.
TEST(ZqvEntryTest, FailsAtTheStepThatFails) {
  const std::string big = sample_data(4096);
  std::string corrupt = testing::build_zip({{"manifest.json", big, Method::deflate}});
  // The offset is 63: 30 bytes of fixed local header, 13 for the name "manifest.json", then 20
  // into the data. The headers stay intact, so the entry is still found and the fault shows only
  // when it is read.
  corrupt[30 + 13 + 20] ^= 0x55;  // inside the compressed data
  std::string truncated = testing::build_zip({{"manifest.json", big, Method::deflate}});
  // An end record without a comment takes 22 bytes, so cutting 30 removes it together with the
  // last 8 bytes of the central directory.
  truncated.resize(truncated.size() - 30);  // the end record is cut
  // In an entry the fourth value plants a wrong CRC and the fifth marks it as encrypted. The cap
  // row is exact to the byte: the entry holds 4096 bytes and the cap is 4095.
  const FailureCase cases[] = {
      {"missing entry", {{"a.txt", "x"}}, "", "manifest.json", 1 << 20, ZqvStep::find_entry},
      {"other case", {{"Manifest.json", "{}"}}, "", "manifest.json", 1 << 20, ZqvStep::find_entry},
      {"in a folder", {{"lib/manifest.json", "{}"}}, "", "manifest.json", 1 << 20, ZqvStep::find_entry},
      {"leading ./", {{"./manifest.json", "{}"}}, "", "manifest.json", 1 << 20, ZqvStep::find_entry},
      {"encrypted", {{"manifest.json", "{}", Method::store, false, true}}, "", "manifest.json",
       1 << 20, ZqvStep::find_entry},
      {"bad crc stored", {{"manifest.json", big, Method::store, true}}, "", "manifest.json", 1 << 20,
       ZqvStep::read_entry},
      {"bad crc zstd", {{"manifest.json", big, Method::zstd, true}}, "", "manifest.json", 1 << 20,
       ZqvStep::read_entry},
      {"declared size over cap", {{"manifest.json", big, Method::deflate}}, "", "manifest.json", 4095,
       ZqvStep::read_entry},
      {"corrupt data", {}, corrupt, "manifest.json", 1 << 20, ZqvStep::read_entry},
      {"empty archive", {}, testing::build_zip({}), "manifest.json", 1 << 20, ZqvStep::find_entry},
      {"plain text", {}, "this is not a zip archive\n", "manifest.json", 1 << 20, ZqvStep::open_zip},
      {"empty file", {}, "", "manifest.json", 1 << 20, ZqvStep::open_zip},
      {"cut end record", {}, truncated, "manifest.json", 1 << 20, ZqvStep::open_zip},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = dir / ("p" + std::to_string(n++) + ".zqv");
    // Rows without entries go to the disk byte for byte, which is how damaged archives and plain
    // text get there.
    if (c.entries.empty())
      testing::write_file(path, c.raw);
    else
      testing::write_zip(path, c.entries);
    auto r = read_zqv_entry(path, c.wanted, c.cap);
    ASSERT_TRUE(std::holds_alternative<ZqvFailure>(r));
    EXPECT_EQ(std::get<ZqvFailure>(r).step, c.step) << std::get<ZqvFailure>(r).cause;
    EXPECT_FALSE(std::get<ZqvFailure>(r).cause.empty());
  }
}

// An entry whose header understates its size is stopped by what the data yields.
TEST(ZqvEntryTest, CapsWhatTheDataActuallyYields) {
  TempDir dir;
  // One repeated letter deflates to a tiny fraction of its 1 MiB, so the archive is small while
  // its entry is large.
  const std::string data(1 << 20, 'z');
  std::string zip = testing::build_zip({{"x.tamro_hmi", data, Method::deflate}});
  // Patch the uncompressed size in the local and central headers to 16 bytes.
  auto patch = [&](std::size_t at) { zip[at] = 16; zip[at + 1] = zip[at + 2] = zip[at + 3] = 0; };
  // The uncompressed size starts at byte 22 of a local header and at byte 24 of a central one.
  // Both are changed, so the two headers agree on the false size.
  patch(22);
  std::size_t central = zip.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  patch(central + 24);
  auto path = dir / "bomb.zqv";
  testing::write_file(path, zip);
  // The declared 16 bytes pass the cap of 65,536 while the data yields 1,048,576, so the declared
  // size alone cannot cause the failure.
  auto r = read_zqv_entry(path, "x.tamro_hmi", 64 * 1024);
  ASSERT_TRUE(std::holds_alternative<ZqvFailure>(r));
  EXPECT_EQ(std::get<ZqvFailure>(r).step, ZqvStep::read_entry);
}

// The central directory's sizes must match the data exactly: one byte more or less of either size
// fails, whether the data is stored, deflated or zstd-compressed.
TEST(ZqvEntryTest, SizesThatDisagreeWithTheDataFail) {
  struct Patch {
    const char* what;
    std::size_t field;  // offset in the central header: 20 compressed size, 24 uncompressed size
    int delta;
  };
  const Patch patches[] = {{"compressed size one short", 20, -1},
                           {"compressed size one over", 20, +1},
                           {"uncompressed size one short", 24, -1},
                           {"uncompressed size one over", 24, +1}};
  const std::string data = sample_data(20000);
  TempDir dir;
  int n = 0;
  for (Method method : {Method::store, Method::deflate, Method::zstd}) {
    // Intact, the entry reads back whole.
    std::string zip = testing::build_zip({{"x.tamro_hmi", data, method}});
    auto intact = dir / ("p" + std::to_string(n++) + ".zqv");
    testing::write_file(intact, zip);
    // The unpatched archive has to read back first; otherwise the failures below could have a
    // cause other than the patched size.
    auto good = read_zqv_entry(intact, "x.tamro_hmi", 1 << 20);
    ASSERT_TRUE(std::holds_alternative<Bytes>(good)) << std::get<ZqvFailure>(good).cause;
    EXPECT_EQ(text_of(std::get<Bytes>(good)), data);

    const std::size_t central = zip.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    for (const auto& p : patches) {
      SCOPED_TRACE(std::string(p.what) + " method " + std::to_string(static_cast<int>(method)));
      // Each case patches a fresh copy, so exactly one size field is wrong at a time.
      std::string bad = zip;
      auto* at = reinterpret_cast<unsigned char*>(&bad[central + p.field]);
      // Zip fields are little-endian: an uncompressed size of 20000 (0x4E20) is stored as 20 4E 00
      // 00, and with a delta of -1 it is written back as 1F 4E 00 00. The cast makes -1 wrap, so
      // the unsigned addition subtracts one.
      std::uint32_t v = at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
      v += static_cast<std::uint32_t>(p.delta);
      for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
      auto path = dir / ("p" + std::to_string(n++) + ".zqv");
      testing::write_file(path, bad);
      auto r = read_zqv_entry(path, "x.tamro_hmi", 1 << 20);
      ASSERT_TRUE(std::holds_alternative<ZqvFailure>(r));
      EXPECT_EQ(std::get<ZqvFailure>(r).step, ZqvStep::read_entry) << std::get<ZqvFailure>(r).cause;
    }
  }
}

// What the path leads to decides: a directory, a FIFO, a device behind a link and an absent file
// all stop at open_file, while a link to a regular file is followed and read.
TEST(ZqvEntryTest, OpensOnlyRegularFiles) {
  TempDir dir;
  auto good = dir / "good.zqv";
  testing::write_zip(good, {{"manifest.json", "{}"}});
  std::filesystem::create_directory(dir / "old.zqv");
  // Asserted because without the FIFO the name would simply be absent, and the loop below would
  // pass for that other reason.
  ASSERT_EQ(::mkfifo((dir / "pipe.zqv").c_str(), 0600), 0);
  std::filesystem::create_symlink(good, dir / "link.zqv");
  // This device never reaches an end of file, so reading it whole would not finish.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.zqv");

  for (const char* name : {"old.zqv", "pipe.zqv", "zero.zqv", "missing.zqv"}) {
    SCOPED_TRACE(name);
    // A FIFO without a writer would block a plain open for reading: this returns at once.
    auto r = read_zqv_entry(dir / name, "manifest.json", 1 << 20);
    ASSERT_TRUE(std::holds_alternative<ZqvFailure>(r));
    EXPECT_EQ(std::get<ZqvFailure>(r).step, ZqvStep::open_file);
  }
  auto linked = read_zqv_entry(dir / "link.zqv", "manifest.json", 1 << 20);
  ASSERT_TRUE(std::holds_alternative<Bytes>(linked));
  EXPECT_EQ(text_of(std::get<Bytes>(linked)), "{}");
}

// Both separator forms sit in one archive with different contents, so a reader that turned
// backslashes into slashes could not return the right text for both.
TEST(ZqvEntryTest, NamesAreComparedExactlyIncludingBackslashes) {
  TempDir dir;
  auto path = dir / "a.zqv";
  testing::write_zip(path, {{"a\\b.tamro_hmi", "back"}, {"a/b.tamro_hmi", "fwd"}, {".tamro_hmi", "bare"}});
  for (auto [name, want] : {std::pair{"a\\b.tamro_hmi", "back"}, {"a/b.tamro_hmi", "fwd"},
                            {".tamro_hmi", "bare"}}) {
    auto r = read_zqv_entry(path, name, 100);
    ASSERT_TRUE(std::holds_alternative<Bytes>(r)) << name;
    EXPECT_EQ(text_of(std::get<Bytes>(r)), want);
  }
}

TEST(ZqvPathTest, AcceptsPlainRelativeNamesAndRejectsTheRest) {
  struct Case {
    std::string path;
    std::string error;  // empty: accepted
  };
  // The rows fix the order of the checks: blank, absolute, colon, then "..". So "/a/../b:" is
  // reported as absolute and "../a:b" for its colon. A backslash separates like a slash. Blanks
  // are ignored only when deciding whether the path is empty: " /x" does not start with a slash,
  // and ".. " with its trailing blank is not the component "..".
  const Case cases[] = {
      {"pages/main.tamro_hmi", ""},
      {"a\\b.tamro_hmi", ""},
      {"./a/.//b.tamro_hmi", ""},
      {"..a/b..", ""},
      {".tamro_hmi", ""},
      {" /x", ""},
      {"", "zqv 内部路径为空"},
      {"   ", "zqv 内部路径为空"},
      {"\t\n\u3000\u00a0", "zqv 内部路径为空"},
      {"/x.tamro_hmi", "zqv 内部路径必须是相对路径: /x.tamro_hmi"},
      {"\\x.tamro_hmi", "zqv 内部路径必须是相对路径: \\x.tamro_hmi"},
      {"/a/../b:", "zqv 内部路径必须是相对路径: /a/../b:"},
      {"C:/x.tamro_hmi", "zqv 内部路径禁止包含盘符/URL: C:/x.tamro_hmi"},
      {"C:x.tamro_hmi", "zqv 内部路径禁止包含盘符/URL: C:x.tamro_hmi"},
      {"http://h/x", "zqv 内部路径禁止包含盘符/URL: http://h/x"},
      {"../a:b", "zqv 内部路径禁止包含盘符/URL: ../a:b"},
      {"a/../b.tamro_hmi", "zqv 内部路径禁止包含 .. : a/../b.tamro_hmi"},
      {"..\\b.tamro_hmi", "zqv 内部路径禁止包含 .. : ..\\b.tamro_hmi"},
      {"a/..", "zqv 内部路径禁止包含 .. : a/.."},
      {" a/.. ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Status s = ensure_relative_zqv_path(c.path);
    if (c.error.empty()) {
      EXPECT_TRUE(s.ok()) << s.error().text();
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().text(), c.error);
      // The text is the whole error; no underlying cause hangs below it.
      EXPECT_TRUE(s.error().causes().empty());
    }
  }
}

}  // namespace
}  // namespace vel::service::library_scan
