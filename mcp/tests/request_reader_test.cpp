// The HTTP/1.1 request reader: what it reads, what it refuses and with which status, fed whole
// and byte by byte (the outcome must not depend on how the bytes arrive).
#include <gtest/gtest.h>

#include "mcp/request_reader.hpp"

namespace vel::mcp {
namespace {

using Status = RequestReader::Status;

// The one Host line an HTTP/1.1 request needs. The helpers and most cases add it, so that a
// refusal comes from the fault under test and not from a missing Host.
const std::string kHost = "Host: 127.0.0.1:8080\r\n";

// Each line in `fields` brings its own CRLF; the blank line that ends the head is added here. No
// Content-Length is worked out from `body`, so a case must frame the body itself, rightly or
// wrongly.
std::string post(std::string fields, std::string body) {
  return "POST /mcp HTTP/1.1\r\n" + kHost + fields + "\r\n" + body;
}
// `te` goes into the header as it stands, and `body` is the raw chunk framing (sizes, CRLFs,
// trailer), not data to be encoded, so that a case can break any byte of either.
std::string chunked(std::string te, std::string body) { return post("Transfer-Encoding: " + te + "\r\n", body); }

struct Outcome {
  Status status;
  // Stays 0 unless the reader refused, so cases that expect Done give 0 here.
  int refusal = 0;       // the status of a refusal
  std::string body;      // of a request read whole
  // The sum of what each `read` returned; it is less than the input when the reader stops early.
  std::size_t used = 0;  // bytes taken
};

// Feeds `bytes` in pieces of `step` bytes (0: whole), as a connection would, until the reader stops.
Outcome feed(const std::string& bytes, std::size_t step, RequestLimits limits = {}) {
  // One reader takes all the pieces, so its state must carry over a cut at any place, such as
  // between a CR and its LF.
  RequestReader r(limits);
  std::size_t used = 0;
  // Head and Body are the states in which the reader wants more; anything else ends the loop, as
  // does running out of bytes, which leaves the reader in Head or Body for the caller to see.
  while (used < bytes.size() && (r.status() == Status::Head || r.status() == Status::Body)) {
    // `substr` shortens the last piece by itself: 20 bytes in steps of 7 go in as 7, 7 and 6.
    std::string_view piece = std::string_view(bytes).substr(used, step ? step : std::string::npos);
    std::size_t n = r.read(piece);
    used += n;
    if (n < piece.size()) break;  // the request has ended before the piece
  }
  // The refusal is asked for only in the Refused state. The body is copied in any state and may be
  // partial, which is why `check` compares it only when the request is Done.
  Outcome o{r.status(), r.status() == Status::Refused ? r.refusal().status : 0, r.request().body, used};
  return o;
}

// One row of a table: the input and the outcome expected of it. `body` comes last with a default,
// so that rows without one can leave it out.
struct Case {
  const char* what;
  std::string bytes;
  Status status;
  int refusal;             // when refused
  std::string body = "";   // when read
};

// Runs each case three times: whole, byte by byte, and in pieces of 7, which cut the input at
// places that are neither line ends nor single bytes. The expectations do not abort, so one
// failing row does not hide the rest.
void check(const std::vector<Case>& cases, RequestLimits limits = {}) {
  for (const auto& c : cases) {
    for (std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      Outcome o = feed(c.bytes, step, limits);
      EXPECT_EQ(o.status, c.status) << c.what << " (pieces of " << step << ")";
      EXPECT_EQ(o.refusal, c.refusal) << c.what << " (pieces of " << step << ")";
      if (c.status == Status::Done) {
        EXPECT_EQ(o.body, c.body) << c.what;
        // Nothing may be left over: bytes not taken would be read as the start of the next request
        // on the connection.
        EXPECT_EQ(o.used, c.bytes.size()) << c.what;
      }
    }
  }
}

// Lengths that repeat the same number count as one. In the chunked case the second chunk's 6 bytes
// include the leading space of " world", and its extension and the trailer stay out of the body;
// the size "A" is 10 bytes. Requests with no framing field are Done at the end of the head, with
// an empty body.
TEST(RequestReader, ReadsWellFormedRequests) {
  check({
      {"no body", "GET /mcp HTTP/1.1\r\n" + kHost + "\r\n", Status::Done, 0},
      {"a length", post("Content-Length: 5\r\n", "hello"), Status::Done, 0, "hello"},
      {"a repeated equal length", post("Content-Length: 5, 5\r\nContent-Length: 5\r\n", "hello"), Status::Done, 0,
       "hello"},
      {"empty lines before the request line", "\r\n\r\n" + post("Content-Length: 2\r\n", "{}"), Status::Done, 0, "{}"},
      {"chunks with an extension and a trailer",
       chunked("chunked", "5;name=\"v\"\r\nhello\r\n6 ; x\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n"), Status::Done, 0,
       "hello world"},
      {"chunked in any case, hex in any case", chunked("Chunked", "A\r\n0123456789\r\n0\r\n\r\n"), Status::Done, 0,
       "0123456789"},
      {"HTTP/1.0 without Host", "GET /mcp HTTP/1.0\r\n\r\n", Status::Done, 0},
      {"an absolute-form target", "GET http://127.0.0.1:8080/mcp HTTP/1.1\r\n" + kHost + "\r\n", Status::Done, 0},
      {"tabs and obs-text in a value", post("X-A: \t a\xe9 b \t\r\n", ""), Status::Done, 0},
  });
}

// The status tells two kinds apart: 400 where the end of the body cannot be told for certain, 501
// where the framing is clear, chunked being last, but another coding comes before it. Two
// Transfer-Encoding lines count as one list in their order, hence the same 501. A length that does
// not fit in 64 bits is malformed (400), while 4194305, which is 4 MiB and one byte, is a valid
// number that is too large (413).
TEST(RequestReader, RefusesAmbiguousFraming) {
  check({
      {"identity", chunked("identity", "5\r\nhello\r\n0\r\n\r\n"), Status::Refused, 400},
      {"gzip alone", chunked("gzip", ""), Status::Refused, 400},
      {"xchunked", chunked("xchunked", ""), Status::Refused, 400},
      {"chunked not last", chunked("chunked, identity", ""), Status::Refused, 400},
      {"chunked twice", chunked("chunked, chunked", ""), Status::Refused, 400},
      {"an empty coding list", chunked(" , ", ""), Status::Refused, 400},
      {"a coding before chunked", chunked("gzip, chunked", ""), Status::Refused, 501},
      {"codings over two lines", post("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", ""),
       Status::Refused, 501},
      {"xchunked with a length", post("Transfer-Encoding: xchunked\r\nContent-Length: 5\r\n", "hello"),
       Status::Refused, 400},
      {"chunked with a length", post("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "hello"),
       Status::Refused, 400},
      {"Transfer-Encoding in HTTP/1.0", "POST /mcp HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       Status::Refused, 400},
      {"lengths that differ", post("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!"), Status::Refused, 400},
      {"a length list that differs", post("Content-Length: 5, 6\r\n", "hello!"), Status::Refused, 400},
      {"a signed length", post("Content-Length: +5\r\n", "hello"), Status::Refused, 400},
      {"a length past 64 bits", post("Content-Length: 99999999999999999999\r\n", ""), Status::Refused, 400},
      {"a length over the body limit", post("Content-Length: 4194305\r\n", ""), Status::Refused, 413},
  });
}

// A reader that waited would run out of input in the Body state and fail the case. The size past
// 64 bits is 16 to the power 16, or 2^64, the first value that does not fit. In the last case
// 0x400000 is 4194304 bytes of data, and the next size line, asking for one more, is refused
// before its data comes.
TEST(RequestReader, RefusesMalformedChunksAtOnce) {
  // Each case ends right after the offending byte or line: the refusal must not wait for more.
  check({
      {"a size past 64 bits", chunked("chunked", "10000000000000000\r\n"), Status::Refused, 400},
      {"a negative size", chunked("chunked", "-5\r\n"), Status::Refused, 400},
      {"a 0x prefix", chunked("chunked", "0x5\r\n"), Status::Refused, 400},
      {"no size", chunked("chunked", ";x\r\n"), Status::Refused, 400},
      {"a bad terminator after the size", chunked("chunked", "5x\r\n"), Status::Refused, 400},
      {"a space then junk", chunked("chunked", "5 x\r\n"), Status::Refused, 400},
      {"a control character in an extension", chunked("chunked", "5;a\x01\r\n"), Status::Refused, 400},
      {"data not followed by CRLF", chunked("chunked", "5\r\nhelloX"), Status::Refused, 400},
      {"data followed by CR and junk", chunked("chunked", "5\r\nhello\rX"), Status::Refused, 400},
      {"a bare LF ending the size line", chunked("chunked", "5\n"), Status::Refused, 400},
      {"a bare CR in the size line", chunked("chunked", "5\rx"), Status::Refused, 400},
      {"a bare LF in the trailer", chunked("chunked", "0\r\nX: 1\n"), Status::Refused, 400},
      {"obs-fold in the trailer", chunked("chunked", "0\r\nX: 1\r\n 2\r\n"), Status::Refused, 400},
      {"chunks past the body limit", chunked("chunked", "400000\r\n" + std::string(0x400000, 'a') + "\r\n1\r\n"),
       Status::Refused, 413},
  });
}

// Most faults give 400; an unsupported but well-formed version gives 505, and a head that is too
// long 431. The value with a NUL is built with its length, 10, because a string made from the
// literal alone would end at the NUL and lose the rest of the line, CRLF included.
TEST(RequestReader, RefusesMalformedHeads) {
  check({
      {"HTTP/1.1 without Host", "GET /mcp HTTP/1.1\r\n\r\n", Status::Refused, 400},
      {"two Host lines", "GET /mcp HTTP/1.1\r\n" + kHost + kHost + "\r\n", Status::Refused, 400},
      {"two Host lines in HTTP/1.0", "GET /mcp HTTP/1.0\r\n" + kHost + kHost + "\r\n", Status::Refused, 400},
      {"obs-fold", post("Content-Length:\r\n 5\r\n", "hello"), Status::Refused, 400},
      {"a tab-folded line", post("X-A: 1\r\n\t2\r\n", ""), Status::Refused, 400},
      {"whitespace after the request line", "GET /mcp HTTP/1.1\r\n " + kHost + "\r\n", Status::Refused, 400},
      {"whitespace before a colon", post("Content-Length : 5\r\n", "hello"), Status::Refused, 400},
      {"no colon", post("Content-Length 5\r\n", "hello"), Status::Refused, 400},
      {"a bare LF ending a field line", "GET /mcp HTTP/1.1\n" + kHost + "\r\n", Status::Refused, 400},
      {"a bare CR in a field line", post("X-A: a\rb\r\n", ""), Status::Refused, 400},
      {"a NUL in a value", post(std::string("X-A: a\0b\r\n", 10), ""), Status::Refused, 400},
      {"no version", "GET /mcp\r\n" + kHost + "\r\n", Status::Refused, 400},
      {"two spaces", "GET  /mcp HTTP/1.1\r\n" + kHost + "\r\n", Status::Refused, 400},
      {"a lower-case version", "GET /mcp http/1.1\r\n" + kHost + "\r\n", Status::Refused, 400},
      {"a long version", "GET /mcp HTTP/1.10\r\n" + kHost + "\r\n", Status::Refused, 400},
      {"HTTP/2.0", "GET /mcp HTTP/2.0\r\n" + kHost + "\r\n", Status::Refused, 505},
      {"a control character in the target", "GET /m\x7f HTTP/1.1\r\n" + kHost + "\r\n", Status::Refused, 400},
      {"a head past its limit", post("X-A: " + std::string(16 * 1024, 'a') + "\r\n", ""), Status::Refused, 431},
  });
}

TEST(RequestReader, BoundsEndlessLinesAndSections) {
  RequestLimits limits;
  // Sends `start`, then 1 KiB pieces of 'a' with no line end. That letter is allowed wherever
  // these starts leave off, so only the length can cause the refusal.
  auto endless = [&](const std::string& start, int refusal, std::size_t bound) {
    RequestReader r(limits);
    std::string bytes = start;
    std::size_t sent = 0;
    const std::string piece(1024, 'a');
    r.read(bytes);
    // The cap of 1 MiB ends the loop for a reader that never refuses; the expectations below then
    // fail, where the test would otherwise hang.
    while (r.status() != Status::Refused && sent < (1u << 20)) {
      r.read(piece);
      sent += piece.size();
    }
    EXPECT_EQ(r.status(), Status::Refused) << start;
    EXPECT_EQ(r.refusal().status, refusal) << start;
    // `start` is not counted in `sent`. The slack of one piece is there because the refusal is
    // seen only after the whole piece in which the bound was passed.
    EXPECT_LE(sent, bound + piece.size()) << start;
  };
  endless(chunked("chunked", "5;x="), 400, limits.max_line);        // a chunk extension that never ends
  endless(chunked("chunked", "0\r\nX-T: "), 431, limits.max_line);  // a trailer line that never ends
  endless("GET /mcp HTTP/1.1\r\nX-A: ", 431, limits.max_head);      // a field line, bounded by the head
  // 2000 lines of 8 to 11 bytes, 20890 in all: each is far too short for a line limit, so only a
  // bound on the whole section can refuse them. The empty line that would end the section is never
  // sent.
  std::string many;                                         // a trailer section of short lines
  std::string blank_lines;
  for (int i = 0; i < 2000; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  for (int i = 0; i < 10000; ++i) blank_lines += "\r\n";
  // Empty lines before a request are skipped but still count towards the head limit: here 20000
  // bytes of them. A CR is skipped only with its LF, so "\r\r\n" is malformed.
  check({{"a trailer section past the head limit", chunked("chunked", "0\r\n" + many), Status::Refused, 431},
         {"empty lines past the head limit", blank_lines, Status::Refused, 431},
         {"a lone CR before the request line", "\r\r\n", Status::Refused, 400}},
        limits);
}

TEST(RequestReader, TheHeadTellsPersistenceExpectationAndFraming) {
  RequestReader r;
  r.read("POST /mcp HTTP/1.1\r\n" + kHost + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  // The head is complete and its 3 body bytes have not come: what the head says must be known at
  // this point, since a client that expects 100-continue may hold its body back until it is
  // answered.
  ASSERT_EQ(r.status(), Status::Body);
  EXPECT_TRUE(r.expects_continue());
  EXPECT_TRUE(r.keep_alive());
  EXPECT_EQ(r.content_length(), 3u);
  EXPECT_EQ(r.request().method, "POST");
  // Header names are found in any case: sent as "Expect", asked for as "expect".
  EXPECT_EQ(r.request().header("expect"), "100-continue");

  struct Persistence {
    std::string head;
    bool keep_alive;
  };
  // HTTP/1.1 keeps the connection unless told to close, and HTTP/1.0 closes it unless told to keep
  // it. The Connection value is a list matched in any case, so "te, Close" closes. An Expect in
  // HTTP/1.0 is ignored, as the last row shows.
  for (const auto& p : std::vector<Persistence>{
           {"GET / HTTP/1.1\r\n" + kHost + "\r\n", true},
           {"GET / HTTP/1.1\r\n" + kHost + "Connection: te, Close\r\n\r\n", false},
           {"GET / HTTP/1.0\r\n\r\n", false},
           {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
           {"GET / HTTP/1.0\r\nExpect: 100-continue\r\n\r\n", false}}) {
    RequestReader q;
    q.read(p.head);
    // None of these heads announces a body, so the blank line already completes the request.
    ASSERT_EQ(q.status(), Status::Done) << p.head;
    EXPECT_EQ(q.keep_alive(), p.keep_alive) << p.head;
    EXPECT_FALSE(q.expects_continue()) << p.head;
  }
}

TEST(RequestReader, StopsAtTheEndOfARequestAndAfterARefusal) {
  const std::string first = post("Content-Length: 2\r\n", "{}");
  const std::string second = "\r\nGET /mcp HTTP/1.1\r\n" + kHost + "\r\n";
  RequestReader r;
  // Both requests arrive in one buffer. The reader takes only the first, and the count it returns
  // tells the caller where the second begins.
  EXPECT_EQ(r.read(first + second), first.size());
  EXPECT_EQ(r.status(), Status::Done);
  EXPECT_EQ(r.take_request().body, "{}");
  // The reader is reset between requests: in the Done state it would not begin another.
  r.reset();
  EXPECT_EQ(r.read(second), second.size());  // the empty line between them is skipped
  EXPECT_EQ(r.status(), Status::Done);
  EXPECT_EQ(r.request().method, "GET");

  // A refused request's body is never read as a request: the reader takes nothing more.
  RequestReader s;
  const std::string smuggled = chunked("identity", "") + first;
  // It stops inside the refused request, before the well-formed one behind it; the next read then
  // takes 0 bytes, so the refusal is final.
  EXPECT_LT(s.read(smuggled), smuggled.size());
  EXPECT_EQ(s.status(), Status::Refused);
  EXPECT_EQ(s.read(first), 0u);
  EXPECT_FALSE(s.started() && s.status() == Status::Done);

  // Empty lines alone do not start a request; the first byte of a request line does.
  RequestReader blank;
  blank.read("\r\n\r\n");
  EXPECT_FALSE(blank.started());
  blank.read("G");
  EXPECT_TRUE(blank.started());
}

// The capacity a body needs before the next read, as the server reserves it in its memory
// budget: doubling, never past what the declared length or the body limit leaves, and taking the
// bytes read then never grows the body further.
TEST(RequestReader, PlansTheBodysGrowthBeforeEachRead) {
  struct Case {
    const char* what;
    std::string head;
    std::size_t arrived;  // body bytes read so far, with the capacity reserved as planned
    std::size_t want;     // the capacity for the next read of 16 KiB
  };
  // 16384 bytes, which is 4000 in hex, the chunk size written below.
  constexpr std::size_t kRead = 16 * 1024;
  const RequestLimits limits{.max_body = 1 << 20};
  // The plan doubles, then is cut: after 524288 bytes twice that is 1048576, but the declared
  // length holds it to 900000. A chunked body declares no length, so only `max_body`, 1048576
  // here, bounds it. A body of 200 gets 200 and not a whole read's worth.
  const std::vector<Case> cases = {
      {"a small body: just its length", post("Content-Length: 200\r\n", ""), 0, 200},
      {"one just past a string's inline room", post("Content-Length: 22\r\n", ""), 0, 22},
      {"a large one: a read's worth first", post("Content-Length: 900000\r\n", ""), 0, kRead},
      {"then twice what it has", post("Content-Length: 900000\r\n", ""), kRead, 2 * kRead},
      {"never past its declared length", post("Content-Length: 900000\r\n", ""), 524288, 900000},
      {"chunked: twice, never past the limit", chunked("chunked", ""), 0, kRead},
      {"chunked near the limit", chunked("chunked", ""), 600000, 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RequestReader r(limits);
    // The head comes alone, so the plan is first asked for with an empty body.
    ASSERT_EQ(r.read(c.head), c.head.size());
    ASSERT_EQ(r.status(), Status::Body);
    const bool chunks = r.chunked();
    std::size_t fed = 0;
    while (fed < c.arrived) {  // as the server feeds it: room first, then a read
      const std::size_t n = std::min(kRead, c.arrived - fed);
      r.reserve_body(r.body_capacity_for(kRead));
      // Taken after the reservation and compared after the read: a change would mean that
      // appending had reallocated the body, using memory the plan did not count.
      const std::size_t before = r.request().body.capacity();
      const std::string piece = chunks ? "4000\r\n" + std::string(n, 'a') + "\r\n" : std::string(n, 'a');
      ASSERT_EQ(r.read(piece), piece.size());
      EXPECT_EQ(r.request().body.capacity(), before) << "grown past its plan after " << fed;
      fed += n;
    }
    EXPECT_EQ(r.body_capacity_for(kRead), c.want);
    r.reserve_body(c.want);
    // The match is exact on purpose: `std::string::reserve` may give more than it is asked for,
    // and a body larger than planned would not agree with the budget.
    EXPECT_EQ(r.request().body.capacity(), c.want);
  }
}

}  // namespace
}  // namespace vel::mcp
