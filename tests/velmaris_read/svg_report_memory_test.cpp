// velmaris-read --xml refusing large drawings, run as a process: the report shows a window of the
// faulty line, and the memory it takes is that of the window, not of the line.  A minified drawing
// is one line, so its report must cost no more than the same drawing's written on many lines, and
// an attribute over the reader's bound no more than a few times the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "run_read.hpp"

namespace vel::testing {
namespace {

// Writes `head`, `count` times `piece` followed by `between`, and `tail` into `path` a piece at a
// time, so that this process never holds the file (its peak would pass into the child's); returns
// the file's size.
std::uint64_t write_drawing(const std::filesystem::path& path, std::string_view head, std::string_view piece,
                            std::size_t count, std::string_view between, std::string_view tail) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << head;
  for (std::size_t i = 0; i < count; ++i) f << piece << between;
  f << tail;
  f.close();
  return std::filesystem::file_size(path);
}

struct Refusal {
  int status = -1;
  std::string err;
  std::uint64_t peak = 0;  // bytes of the child's peak resident set
};

Refusal read_svg(const std::filesystem::path& file) {
  Process p({.exe = VELMARIS_READ_PATH, .args = {"--xml", "SvgType", file.string()}});
  p.close_stdin();
  Refusal r;
  r.status = p.wait(60s).value_or(-1);
  r.err = p.err();
  r.peak = static_cast<std::uint64_t>(p.peak_rss_kib()) * 1024;
  return r;
}

constexpr std::string_view k_open = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
constexpr std::string_view k_rect = "<rect width=\"1\" height=\"2\"/>";
constexpr std::string_view k_bad = "<rect width=\"x\" height=\"2\"/></svg>";
constexpr std::size_t k_rects = 350'000;  // a drawing of 9.8 MB

TEST(VelmarisReadSvgReport, AOneLineDrawingRefusedAtItsEndCostsWhatItsManyLinesCost) {
  TempDir dir;
  write_drawing(dir / "one-line.svg", k_open, k_rect, k_rects, "", k_bad);
  write_drawing(dir / "many-lines.svg", std::string(k_open) + "\n", k_rect, k_rects, "\n", std::string(k_bad) + "\n");
  const Refusal one = read_svg(dir / "one-line.svg");
  const Refusal many = read_svg(dir / "many-lines.svg");

  ASSERT_EQ(one.status, 1) << one.err;
  const std::size_t column = k_open.size() + k_rects * k_rect.size() + 7;
  EXPECT_NE(one.err.find("Error: Type Conversion Error at line 1, column " + std::to_string(column) + "\n"),
            std::string::npos) << one.err;
  // The faulty line's window ends with the line: the refused rect and the 166 characters before it.
  EXPECT_NE(one.err.find("    ..." + std::string(k_rect.substr(2)) + std::string(k_rect) + "<rect"), std::string::npos)
      << one.err;
  EXPECT_NE(one.err.find(std::string(k_bad) + "\n    " + std::string(3 + 200 - 34 + 6, ' ') + "^\n"),
            std::string::npos) << one.err;
  EXPECT_LT(one.err.size(), 2000u) << one.err;
  ASSERT_EQ(many.status, 1) << many.err;
  EXPECT_NE(many.err.find("Error: Type Conversion Error at line " + std::to_string(k_rects + 2) + ", column 7\n"),
            std::string::npos) << many.err;

  EXPECT_LE(one.peak, many.peak * 13 / 10) << "one line: " << one.peak << " bytes, many lines: " << many.peak;
}

TEST(VelmarisReadSvgReport, AnAttributeOverTheReadersBoundCostsAFewTimesItsSize) {
  TempDir dir;
  // 34 MB of one attribute value, refused by the reader's 16 MiB bound.
  const std::uint64_t size = write_drawing(dir / "attribute.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"",
                                           "1111111111", 3'400'000, "", "\"/>");
  const Refusal r = read_svg(dir / "attribute.svg");
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("attribute value too long at / (line 0, column 0)\n\n"
                                "Error: Syntax Error at line 1, column 1\n")) << r.err;
  EXPECT_NE(r.err.find("    <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::string(200 - 47, '1') + "...\n    ^\n"),
            std::string::npos) << r.err;
  EXPECT_LT(r.err.size(), 2000u) << r.err;

  EXPECT_LE(r.peak, 8 * size) << r.peak << " bytes for " << size << " bytes of input";
}

}  // namespace
}  // namespace vel::testing
