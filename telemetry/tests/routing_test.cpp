// Log routing: the error log file, the level and span-target filters, the span bridge and the log
// bridge, driven through the routing subscriber with real exporters and an in-process collector.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_collector.hpp"
#include "lib/routing.hpp"
#include "protobuf_reader.hpp"
#include "test_support.hpp"

namespace vel::telemetry {
namespace {

using namespace std::chrono_literals;
using testing::FakeCollector;
using testing::hex;
using testing::pb_attributes;
using testing::PbMessage;
using testing::read_all;
using testing::lines_of;
using testing::TempDir;

// The routing subscriber with all three layers over a fake collector, active while it lives.
struct RoutedFixture {
  // Members are destroyed in reverse order, so the router, the providers and the writer are
  // released while the collector and the directory they work with still exist. Keep these two
  // first.
  TempDir dir;
  FakeCollector collector;
  std::shared_ptr<ErrorLogWriter> writer;
  std::shared_ptr<otel::sdk::SdkTracerProvider> tracer;
  std::shared_ptr<otel::sdk::SdkLoggerProvider> logger;
  std::shared_ptr<RoutingSubscriber> router = std::make_shared<RoutingSubscriber>();
  std::shared_ptr<log::Subscriber> previous;

  explicit RoutedFixture(RoutingFlags flags = {}, bool with_logger = true) {
    // The result is dereferenced unchecked: the fixture relies on the temporary directory being
    // writable.
    writer = *ErrorLogWriter::open((dir.path / "errors.log").string());
    auto res = otel::sdk::Resource::for_service("velmaris");
    tracer = std::make_shared<otel::sdk::SdkTracerProvider>(
        res, *otel::sdk::HttpExporter::create(collector.url("/v1/traces"), {}, "traces"));
    if (with_logger)
      logger = std::make_shared<otel::sdk::SdkLoggerProvider>(
          res, *otel::sdk::HttpExporter::create(collector.url("/v1/logs"), {}, "logs"));
    RoutingSubscriber::Layers l;
    // Without a logger the error log layer is left out too, so the tracer is then the only layer
    // set.
    if (with_logger) l.error_log = writer;
    l.tracer = tracer;
    l.logger = logger;
    // Log levels and span hiding are governed separately: two flags shape the level filter, and
    // the third goes straight to the router.
    l.level_filter = make_level_filter(flags.suppress_network_logs, flags.suppress_otlp_debug);
    l.hide_network_spans = flags.suppress_network_spans;
    router->set_layers(std::move(l));
    // Installed last, when the layers are complete. The subscriber it displaces is kept so that
    // the destructor can put it back for the next test.
    previous = log::set_test_subscriber(router);
  }
  ~RoutedFixture() { log::set_test_subscriber(previous); }

  std::string error_file() {
    // Lines pass through the writer's queue, so the file is complete only after a flush.
    EXPECT_TRUE(writer->flush(5s));
    return read_all(dir.path / "errors.log");
  }
  std::vector<PbMessage> exported_spans() {
    EXPECT_TRUE(tracer->force_flush(5s));
    std::vector<PbMessage> out;
    // An OTLP trace request nests as resource spans (field 1), scope spans (2), spans (2). Only
    // the first resource entry of a request is read, which is enough for a fixture with a single
    // resource. Spans come out in the order they were sent, and tests index into that order.
    for (auto& r : collector.requests_to("/v1/traces"))
      for (auto& ss : PbMessage::parse(r.body).message(1).messages(2))
        for (auto& s : ss.messages(2)) out.push_back(s);
    return out;
  }
  std::vector<PbMessage> exported_logs() {
    EXPECT_TRUE(logger->force_flush(5s));
    std::vector<PbMessage> out;
    // Log requests nest by the same numbers as trace requests: resource logs 1, scope logs 2,
    // records 2.
    for (auto& r : collector.requests_to("/v1/logs"))
      for (auto& sl : PbMessage::parse(r.body).message(1).messages(2))
        for (auto& l : sl.messages(2)) out.push_back(l);
    return out;
  }
};

std::vector<std::string> bodies(const std::vector<PbMessage>& logs) {
  std::vector<std::string> out;
  // Field 5 of an OTLP log record is its body, whose field 1 is the string form.
  for (auto& l : logs) out.push_back(l.message(5).str(1));
  return out;
}

TEST(ErrorLog, ReceivesWarnAndErrorOnlyWhileTheLogExportGetsEverything) {
  RoutedFixture f;
  {
    // The INFO span encloses the WARN span, so all four lines are raised inside both. That lets
    // the file checks below show that the outer one is left out of the context.
    log::ScopedSpan info_span(log::Level::Info, "service::app", "startup", {{"step", 9}});
    log::ScopedSpan warn_span(log::Level::Warn, "service::app", "risky", {{"id", 7}});
    log::debug("service::app", "debug line");
    log::info("service::app", "info line");
    log::warn("service::app", "warn line", {{"attempt", 2}});
    log::error("service::app", "error line");
  }
  auto lines = lines_of(f.error_file());
  ASSERT_EQ(lines.size(), 2u);
  // A line carries the level, the enclosing span with its fields in braces, the target, the
  // message and then the event's own fields.
  EXPECT_NE(lines[0].find(" WARN risky{id=7}: service::app: warn line attempt=2"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("ERROR risky{id=7}: service::app: error line"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[0].find("startup"), std::string::npos);  // an INFO span is not shown
  // The same four events reach the log export unfiltered and in the order they were raised, DEBUG
  // included, since "service::app" is not a filtered target.
  EXPECT_EQ(bodies(f.exported_logs()),
            (std::vector<std::string>{"debug line", "info line", "warn line", "error line"}));
}

TEST(ErrorLog, AppendsToAnExistingFile) {
  TempDir dir;
  // The inner block closes the stream, so the old line is on disk before the writer opens the
  // file.
  auto path = dir.path / "observe-errors.log";
  { std::ofstream(path) << "old line\n"; }
  auto w = ErrorLogWriter::open(path.string());
  ASSERT_TRUE(w.ok());
  (*w)->push("new line");
  ASSERT_TRUE((*w)->flush(5s));
  EXPECT_EQ(read_all(path), "old line\nnew line\n");
}

TEST(ErrorLog, OpenFailsNamingThePathWithTheSystemError) {
  // Both the empty path and the missing folder end in the same system error, and the path is
  // quoted even when it is empty.
  for (std::string path : {"", "/nonexistent-dir-vel/x.log"}) {
    auto w = ErrorLogWriter::open(path);
    ASSERT_FALSE(w.ok()) << path;
    EXPECT_EQ(w.error().text(), "\"" + path + "\": No such file or directory");
  }
}

TEST(ErrorLog, DropsLinesBeyondItsQueue) {
  TempDir dir;
  // With room for four lines, how many of the 10000 pushes are refused depends on how fast the
  // queue drains. The test therefore checks the balance rather than a fixed figure: accepted and
  // dropped add up to 10000, and the file holds as many lines as were accepted.
  auto w = *ErrorLogWriter::open((dir.path / "e.log").string(), 4);
  int accepted = 0;
  for (int i = 0; i < 10000; ++i) accepted += w->push("line " + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(w->dropped(), static_cast<std::uint64_t>(10000 - accepted));
  ASSERT_TRUE(w->flush(5s));
  EXPECT_EQ(lines_of(read_all(dir.path / "e.log")).size(), static_cast<std::size_t>(accepted));
}

TEST(LevelFilter, NetworkAndSdkDirectives) {
  struct Case {
    bool network, otlp;
    log::Level level;
    std::string target;
    bool allowed;
  };
  using L = log::Level;
  // Columns are network flag, SDK flag, level, target and verdict. With its flag set, a network
  // target is refused even at ERROR, while an SDK target loses DEBUG but keeps INFO. A bare root
  // such as "http_client" matches as well as one followed by "::".
  const std::vector<Case> cases = {
      {true, true, L::Trace, "service::app", true},
      {true, true, L::Error, "http1::client", false},
      {true, true, L::Info, "http_client", false},
      {true, true, L::Info, "http2::codec", false},
      {true, true, L::Info, "http_util::pool", false},
      {true, true, L::Debug, "opentelemetry_sdk::exporter", false},
      {true, true, L::Info, "opentelemetry_sdk::exporter", true},
      {true, true, L::Info, "http1x", true},  // another library whose name only starts alike
      {false, true, L::Trace, "http1::client", true},
      {false, true, L::Debug, "opentelemetry_sdk", false},
      {false, false, L::Debug, "opentelemetry_sdk", true},
      {true, false, L::Info, "http_client::pool", false},
  };
  for (const auto& c : cases) {
    auto f = make_level_filter(c.network, c.otlp);
    EXPECT_EQ(f.allows(c.level, c.target), c.allowed) << c.target << " " << c.network << c.otlp;
  }
}

TEST(SpanTargetFilter, HidesNetworkRootsFollowedByTheSeparator) {
  struct Case {
    std::string target;
    bool suppress;
    bool hidden;
  };
  // Unlike the level filter, a bare root is not hidden: "vel::rt" stays and "vel::rt::task" goes.
  // The separator also keeps "tlsx::y" from matching the "tls" root.
  const std::vector<Case> cases = {
      {"vel::rt::task", true, true}, {"vel::rt", true, false},     {"vel::rt::task", false, false},
      {"http2::frame", true, true},  {"tls::handshake", true, true}, {"dns_resolver::x", true, true},
      {"service::app", true, false}, {"tlsx::y", true, false},      {"runtime::io", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(span_target_hidden(c.target, c.suppress), c.hidden) << c.target << " " << c.suppress;
}

TEST(SpanBridge, LogSpansBecomeExportedSpansWithRemoteParentsEventsAndStatus) {
  RoutedFixture f;
  std::string tool_trace, tool_span_id;
  {
    log::Span tool(log::Level::Info, "service::mcp_server", "mcp.tool", {{"tool", "search_pous"}});
    // The remote parent arrives after the span opened, before it is entered.
    tool.set_remote_parent(*otel::parse_traceparent("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01"));
    // The guard makes the tool span current, so what follows is recorded under it. It is declared
    // before the inner span, which therefore closes first; that is why the inner span is at index
    // 0 of the export and the tool span at index 1.
    auto entered = tool.enter();
    log::info("service::mcp_server", "calling", {{"limit", 10}});
    // These two fields steer the export instead of being plain attributes: the first replaces the
    // span's name, the second sets its status.
    log::ScopedSpan db(log::Level::Info, "service::database", "search_pous",
                       {{"otel.name", "db search"}, {"otel.status_code", "ERROR"}});
    log::warn("service::database", "slow query");
  }
  auto spans = f.exported_spans();
  ASSERT_EQ(spans.size(), 2u);
  const PbMessage& db = spans[0];
  const PbMessage& tool = spans[1];
  // Field numbers of an OTLP span used here: 1 trace id, 2 span id, 4 parent span id, 5 name, 9
  // attributes, 11 events, 15 status.
  EXPECT_EQ(tool.str(5), "mcp.tool");
  EXPECT_EQ(hex(tool.str(1)), "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(hex(tool.str(4)), "00f067aa0ba902b7");
  EXPECT_EQ(pb_attributes(tool, 9)["tool"], "search_pous");
  auto events = tool.messages(11);
  // An event belongs to the innermost entered span, so the "slow query" warning counts for the
  // inner span and not for this one.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].str(2), "calling");
  auto ev_attrs = pb_attributes(events[0], 3);
  EXPECT_EQ(ev_attrs["level"], "INFO");
  EXPECT_EQ(ev_attrs["target"], "service::mcp_server");
  EXPECT_EQ(ev_attrs["limit"], "10");
  EXPECT_EQ(db.str(5), "db search");
  // The inner span inherits the remote trace id, but its parent is the local tool span rather than
  // the remote one.
  EXPECT_EQ(db.str(1), tool.str(1));
  EXPECT_EQ(db.str(4), tool.str(2));
  // Field 3 of the status is its code, and 2 stands for error.
  EXPECT_EQ(*db.message(15).num(3), 2u);
  EXPECT_EQ(pb_attributes(db, 9).count("otel.name"), 0u);
  EXPECT_EQ(db.messages(11).size(), 1u);
  // The log records raised inside the spans carry their trace context.
  auto logs = f.exported_logs();
  ASSERT_EQ(logs.size(), 2u);
  // In an OTLP log record, field 9 is the trace id and field 10 the span id.
  EXPECT_EQ(hex(logs[0].str(9)), "4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(logs[0].str(10), tool.str(2));
  EXPECT_EQ(logs[1].str(10), db.str(2));
}

TEST(SpanBridge, NetworkSpansAreHiddenWhenSuppressed) {
  for (bool suppress : {true, false}) {
    // Only the third flag varies. The fixture lives for one pass, so each pass has its own
    // collector and sees no spans from the other.
    RoutedFixture f(RoutingFlags{true, true, suppress});
    { log::ScopedSpan s(log::Level::Info, "vel::rt::io", "poll"); }
    { log::ScopedSpan s(log::Level::Info, "vel::rt", "root-only"); }
    std::vector<std::string> names;
    for (auto& s : f.exported_spans()) names.push_back(s.str(5));
    if (suppress)
      EXPECT_EQ(names, std::vector<std::string>{"root-only"});
    else
      EXPECT_EQ(names, (std::vector<std::string>{"poll", "root-only"}));
  }
}

TEST(SpanBridge, NetworkEventsStayOutOfExportsButWarningsReachTheFile) {
  RoutedFixture f;
  {
    log::ScopedSpan s(log::Level::Info, "service::app", "work");
    log::info("http1::client", "connection reset");
    log::warn("http1::client", "connection refused");
  }
  auto spans = f.exported_spans();
  ASSERT_EQ(spans.size(), 1u);
  // Neither network event is attached to the span, not even the warning: the level filter covers
  // span events as well as log records. The error file is not behind that filter, so the warning
  // still arrives there.
  EXPECT_TRUE(spans[0].messages(11).empty());
  EXPECT_TRUE(f.exported_logs().empty());
  auto lines = lines_of(f.error_file());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("http1::client: connection refused"), std::string::npos);
}

TEST(SpanBridge, WithoutALoggerTheLevelFilterGuardsTheSpanExport) {
  // The three spans differ in target and level: a network target, an SDK target at DEBUG, and an
  // ordinary one that must survive.
  RoutedFixture f(RoutingFlags{}, /*with_logger=*/false);
  { log::ScopedSpan s(log::Level::Info, "http_client::pool", "checkout"); }
  { log::ScopedSpan s(log::Level::Debug, "opentelemetry_sdk::x", "internal"); }
  { log::ScopedSpan s(log::Level::Info, "service::app", "kept"); }
  auto spans = f.exported_spans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].str(5), "kept");
}

TEST(SpanBridge, UnsampledRemoteParentsAreNotExported) {
  RoutedFixture f;
  {
    // The span is never entered; it is closed by leaving the block. The trailing 00 in the
    // parent's header clears the sampled flag, and the span follows that decision.
    log::Span tool(log::Level::Info, "service::mcp_server", "mcp.tool");
    tool.set_remote_parent(*otel::parse_traceparent("00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-00"));
  }
  { log::ScopedSpan s(log::Level::Info, "service::app", "sampled root"); }
  // The second span has no remote parent and acts as a control: its arrival shows that the export
  // works, so the absence of the first is due to sampling.
  auto spans = f.exported_spans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].str(5), "sampled root");
}

}  // namespace
}  // namespace vel::telemetry
