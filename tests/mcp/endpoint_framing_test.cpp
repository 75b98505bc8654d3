// How the built service's MCP endpoint reads the framing of HTTP/1.1 requests (RFC 9112), as a
// child process on loopback: bodies whose length is declared in conflicting or unknown ways (a
// request hidden in such a body must never be answered), malformed and endless chunked framing,
// the request-target's and the Host field's forms, and the well-formed requests that must still
// be served.  Every refusal of a request's framing is one reply and then the service closes the
// connection; a request framed rightly but refused (403) leaves it open for the next.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "endpoint_support.hpp"

namespace vel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A reply expected: its status, and text that its head or body holds.
struct Answer {
  int status;
  std::string holds = {};
};

struct Row {
  std::string name;
  std::vector<std::string> pieces;  // sent one after another, a moment apart
  std::vector<Answer> answers;      // in order
  bool closes;                      // the service closes the connection after the answers
};

using EndpointFraming = ServiceSuite;

// The text of requests to the service on `port`.
struct Requests {
  std::uint16_t port;

  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }
  static std::string json() { return "Content-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"; }
  // A request line and the usual header fields, then `fields` and the empty line.
  std::string head(const std::string& fields, const std::string& line = "POST /mcp HTTP/1.1") const {
    return line + "\r\n" + host() + json() + fields + "\r\n";
  }
  std::string init(int id = 1) const { return post(port, initialize_message(id)); }
  // One chunk of `data`, with the extension `ext` (from its ";").
  static std::string chunk(const std::string& data, const std::string& ext = "") {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", data.size());
    return size + ext + "\r\n" + data + "\r\n";
  }
  static std::string chunked(const std::string& body) { return chunk(body) + "0\r\n\r\n"; }
};

std::vector<Row> rows(std::uint16_t port) {
  const Requests q{port};
  const std::string p = std::to_string(port);
  const std::string init = initialize_message(1);
  const std::string hidden = q.init(9);  // a whole request, hidden in the body of the one before it
  const std::string te = "Transfer-Encoding: chunked\r\n";
  const std::string length = "Content-Length: " + std::to_string(init.size()) + "\r\n";
  const Answer ok{200, "Mcp-Session-Id"};
  std::vector<Row> r;

  // A body that the framing does not delimit, or delimits two ways.
  for (const char* coding : {"identity", "gzip", "xchunked", "chunked, identity"})
    r.push_back({std::string("coding ") + coding + " without a length",
                 {q.head("Transfer-Encoding: " + std::string(coding) + "\r\n") + hidden}, {{400}}, true});
  r.push_back({"unknown coding with a length", {q.head("Transfer-Encoding: xchunked\r\nContent-Length: 0\r\n") + hidden},
               {{400}}, true});
  r.push_back({"chunked with a length", {q.head(te + "Content-Length: 5\r\n") + "0\r\n\r\n" + hidden}, {{400}}, true});
  r.push_back({"chunked after another coding", {q.head("Transfer-Encoding: gzip, chunked\r\n") + "0\r\n\r\n" + hidden},
               {{501}}, true});
  for (const char* coding : {"chunked", "identity"})
    r.push_back({std::string("HTTP/1.0 with the coding ") + coding,
                 {q.head("Transfer-Encoding: " + std::string(coding) + "\r\n", "POST /mcp HTTP/1.0") +
                  Requests::chunked(init) + hidden},
                 {{400}},
                 true});

  // Chunk framing that is wrong at once: nothing that follows could mend it.
  for (const char* framing : {"10000000000000000\r\n", "-5\r\n", "0x5\r\n", "5x\r\n", "5\r\nhelloXY", "5\nhello\r\n0\r\n\r\n"}) {
    std::string shown = framing;
    for (std::size_t at; (at = shown.find_first_of("\r\n")) != std::string::npos;)
      shown.replace(at, 1, shown[at] == '\r' ? "\\r" : "\\n");
    r.push_back({"chunk framing " + shown, {q.head(te), framing}, {{400}}, true});
  }

  // The request-target's and the Host field's forms.
  r.push_back({"absolute-form target", {q.head(length, "POST http://127.0.0.1:" + p + "/mcp HTTP/1.1") + init}, {ok},
               false});
  r.push_back({"absolute-form target of another host",
               {q.head(length, "POST http://example.com:" + p + "/mcp HTTP/1.1") + init}, {{403}}, false});
  r.push_back({"no Host", {"POST /mcp HTTP/1.1\r\n" + Requests::json() + length + "\r\n" + init}, {{400}}, true});
  r.push_back({"two Host fields", {q.head(q.host() + length) + init}, {{400}}, true});
  r.push_back({"empty line before the request", {"\r\n" + q.init()}, {ok}, false});
  r.push_back({"empty line between pipelined requests", {q.init(1) + "\r\n" + q.init(2)},
               {{200, "\"id\":1"}, {200, "\"id\":2"}}, false});
  r.push_back({"obs-fold in Content-Length", {q.head("Content-Length:\r\n " + std::to_string(init.size()) + "\r\n") + init},
               {{400}}, true});
  r.push_back({"space before the first field",
               {"POST /mcp HTTP/1.1\r\n " + q.host() + Requests::json() + length + "\r\n" + init}, {{400}}, true});
  r.push_back({"obs-fold in another field", {q.head("User-Agent: endpoint-test\r\n\tfolded\r\n" + length) + init},
               {{400}}, true});
  r.push_back({"bare LF after a field",
               {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\n" + Requests::json() + length + "\r\n" + init}, {{400}},
               true});

  // Well-formed requests, served, the connection kept for the next one.
  r.push_back({"chunked body with an extension and a trailer",
               {q.head(te), Requests::chunk(init.substr(0, 40)) + Requests::chunk(init.substr(40, 50), ";note=\"one two\""),
                Requests::chunk(init.substr(90)), "0\r\nX-Checked: yes\r\n\r\n"},
               {ok},
               false});
  r.push_back({"two pipelined requests in one write", {q.init(1) + q.init(2)}, {{200, "\"id\":1"}, {200, "\"id\":2"}},
               false});
  const std::string whole = q.init();
  r.push_back({"request in several writes", {whole.substr(0, 20), whole.substr(20, 60), whole.substr(80, 90),
                                             whole.substr(170)},
               {ok},
               false});
  return r;
}

// Each row on a fresh connection: its pieces, its answers in order, then the close, or a next
// request that is served on the same connection.
TEST_F(EndpointFraming, EachRequestIsAnsweredAsItsFramingSays) {
  ASSERT_NE(svc->port, 0) << svc->proc->err();
  const Requests q{svc->port};
  for (const Row& row : rows(svc->port)) {
    SCOPED_TRACE(row.name);
    Connection c(svc->port, std::chrono::seconds(5));
    ASSERT_TRUE(c.ok());
    bool sent = true;
    for (std::size_t i = 0; i < row.pieces.size() && sent; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      sent = c.send(row.pieces[i]);
    }
    EXPECT_TRUE(sent);
    bool session = false;
    std::string seen;  // the statuses and the end, for the summary line
    for (const Answer& want : row.answers) {
      const auto t0 = Clock::now();
      Reply got = c.reply();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
      seen += std::to_string(got.status) + " (" + std::to_string(ms) + " ms) ";
      EXPECT_EQ(got.status, want.status) << got.head << got.body << " after " << ms << " ms";
      EXPECT_NE((got.head + got.body).find(want.holds), std::string::npos) << got.head << got.body;
      session = session || got.header("Mcp-Session-Id");
      if (got.status == 0) break;
    }
    if (row.closes) {
      EXPECT_FALSE(session) << "a refused request's connection carried a session";
      const auto after = c.after();
      std::ostringstream end;
      end << after;
      seen += end.str();
      EXPECT_EQ(after, Connection::After::Closes);
      if (after == Connection::After::SendsMore) {
        Reply more = c.reply();
        EXPECT_FALSE(more.header("Mcp-Session-Id")) << "a hidden request was answered: " << more.head;
        ADD_FAILURE() << "answered after the refusal: " << more.head << more.body;
      }
    } else {
      EXPECT_TRUE(c.send(q.init(7)));
      Reply next = c.reply();
      seen += "next " + std::to_string(next.status);
      EXPECT_EQ(next.status, 200) << "the next request on the connection: " << next.head;
    }
    std::printf("%-48s %s\n", row.name.c_str(), seen.c_str());
  }
}

// Streams `endless` (a part of a request that never ends) to the service after `start`, in pieces,
// until the service answers or closes, or 1 GiB has gone.
struct Flow {
  Reply reply;
  std::size_t sent = 0;           // bytes of `endless` sent when the answer could be read
  Connection::After after{};      // what the service did after its answer
  std::size_t rss_growth = 0;     // the service's resident memory, at its most during the flow, over before
  std::size_t peak_growth = 0;    // the service's peak resident memory, after the flow over before
};

Flow stream_endless(const Service& svc, const std::string& start, char endless) {
  Flow f;
  const auto before = memory_of(svc.pid());
  EXPECT_TRUE(before);
  if (!before) return f;
  std::size_t rss = before->rss;
  Connection c(svc.port, std::chrono::seconds(5));
  EXPECT_TRUE(c.ok());
  if (!c.ok() || !c.send(start)) return f;
  const std::string piece(16384, endless);
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  for (std::size_t i = 0; f.sent < (std::size_t{1} << 30) && Clock::now() < give_up; ++i) {
    // Through the first 2 MiB each piece waits a moment for the answer, so that the count is
    // what the service read before it answered, not what the socket buffers took meanwhile.
    pollfd p{c.fd(), POLLIN, 0};
    if (::poll(&p, 1, f.sent < (std::size_t{2} << 20) ? 10 : 0) != 0) break;  // an answer or the close
    if (!c.send(piece)) break;
    f.sent += piece.size();
    if (i % 16 == 0)
      if (auto m = memory_of(svc.pid())) rss = std::max(rss, m->rss);
  }
  f.reply = c.reply();
  f.after = c.after();
  if (auto m = memory_of(svc.pid())) {
    f.rss_growth = std::max(rss, m->rss) - before->rss;
    f.peak_growth = m->peak - before->peak;
  }
  return f;
}

// A line of chunk framing that never ends is refused early, and reading it does not grow the
// service's memory with it.
TEST_F(EndpointFraming, EndlessChunkLinesAreRefusedEarly) {
  ASSERT_NE(svc->port, 0) << svc->proc->err();
  const Requests q{svc->port};
  struct Case {
    const char* what;
    std::string start;
    int status;
  };
  const std::vector<Case> cases = {
      {"chunk extension", q.head("Transfer-Encoding: chunked\r\n") + "5;x=", 400},
      {"trailer field", q.head("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n0\r\nX-Trailer: ", 431},
  };
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Flow f = stream_endless(*svc, k.start, 'a');
    std::printf("%s: answered %d after %zu bytes; memory grew by %zu bytes (peak by %zu)\n", k.what, f.reply.status,
                f.sent, f.rss_growth, f.peak_growth);
    EXPECT_EQ(f.reply.status, k.status) << f.reply.head;
    EXPECT_LT(f.sent, kMiB);
    EXPECT_EQ(f.after, Connection::After::Closes);
    EXPECT_LT(f.rss_growth, 24'000'000u);
    EXPECT_LT(f.peak_growth, 24'000'000u);
  }
  EXPECT_TRUE(svc->proc->running()) << svc->proc->err();
}

}  // namespace
}  // namespace vel::testing
