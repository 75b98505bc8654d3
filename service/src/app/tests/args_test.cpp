#include "app/args.hpp"

#include <gtest/gtest.h>

namespace vel::app {
namespace {

ParseOutcome parse(std::vector<std::string> rest) {
  rest.insert(rest.begin(), "/opt/velmaris/velmaris");
  return parse_args(rest);
}

TEST(Args, AcceptedCommandLines) {
  struct Case {
    std::vector<std::string> argv;
    Args expected;
  } cases[] = {
      {{}, Args{}},
      {{"--port", "0"}, Args{.port = 0}},
      {{"--port=65535"}, Args{.port = 65535}},
      {{"--port", "+80"}, Args{.port = 80}},
      {{"--port", "00080"}, Args{.port = 80}},
      {{"--url", "localhost", "--port", "4000"}, Args{.url = "localhost", .port = 4000}},
      {{"--url="}, Args{.url = ""}},
      {{"--url", "-"}, Args{.url = "-"}},
      {{"--url=a=b"}, Args{.url = "a=b"}},
      {{"--http", "8080", "--prefix", "/x", "--debug"},
       Args{.http = 8080, .prefix = "/x", .debug = true}},
      {{"--debug", "--url", "127.0.0.1", "--http=0", "--prefix=", "--port", "1"},
       Args{.http = 0, .url = "127.0.0.1", .port = 1, .prefix = "", .debug = true}},
      {{"--"}, Args{}},
  };
  for (const auto& c : cases) {
    auto r = parse(c.argv);
    ASSERT_TRUE(r.args.has_value()) << testing::PrintToString(c.argv) << r.err;
    EXPECT_EQ(*r.args, c.expected) << testing::PrintToString(c.argv);
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
  }
}

TEST(Args, RejectedCommandLinesExitWithTwoAndWriteOnlyToStandardError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--port="},
      {"--http", "99999"},
      {"--port"},
      {"--url"},
      {"--url", "--debug"},
      {"--url", "a", "--url", "b"},
      {"--debug", "--debug"},
      {"--debug=true"},
      {"--verbose"},
      {"-p", "80"},
      {"positional"},
      {"--", "x"},
      {"--URL", "x"},
      {"--url", std::string("\xff\xfe", 2)},
  };
  for (const auto& argv : cases) {
    auto r = parse(argv);
    EXPECT_FALSE(r.args.has_value()) << testing::PrintToString(argv);
    EXPECT_EQ(r.exit_code, 2) << testing::PrintToString(argv);
    EXPECT_TRUE(r.out.empty()) << testing::PrintToString(argv);
    EXPECT_NE(r.err.find("Usage: tamro-system"), std::string::npos) << r.err;
  }
}

TEST(Args, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const char* flag : {"--version", "-V"}) {
    auto r = parse({flag});
    EXPECT_FALSE(r.args.has_value());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "tamro-system 0.660.447\n");
    EXPECT_TRUE(r.err.empty());
  }
  for (const char* flag : {"--help", "-h"}) {
    auto r = parse({"--port", "1", flag});
    EXPECT_FALSE(r.args.has_value());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, help_text());
    for (const char* opt : {"--http <HTTP>", "--url <URL>", "--port <PORT>", "--prefix <PREFIX>",
                            "--debug", "--help", "--version"})
      EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
  }
  // Left to right: an error before the request wins, a request before an error wins.
  EXPECT_EQ(parse({"--bogus", "--help"}).exit_code, 2);
  EXPECT_EQ(parse({"--version", "--bogus"}).exit_code, 0);
}

}  // namespace
}  // namespace vel::app
