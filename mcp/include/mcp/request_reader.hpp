// An HTTP/1.1 request reader without I/O: the bytes a connection receives in, one request (or
// the refusal of its framing) out.  The server feeds it what it reads; tests and the fuzz target
// feed it bytes directly.
//
// It reads only what RFC 9112 lets a server read unambiguously, so that no byte of one request
// can be taken for another (request smuggling):
//   - the request line (`method SP target SP HTTP/x.y`) and the field lines end in CRLF; a bare
//     CR or LF anywhere in them, or in the chunk framing, is refused at once;
//   - empty lines before a request line are skipped (section 2.2);
//   - a field line that starts with a space or tab (obs-fold, or whitespace after the request
//     line) is refused, as is whitespace between a field name and its colon;
//   - HTTP/1.1 needs exactly one Host field, and no request may have two (section 3.2);
//   - the body is framed by `Transfer-Encoding: chunked` alone, else by Content-Length, else it
//     is empty.  A Transfer-Encoding whose final coding is not chunked, one with Content-Length,
//     one in an HTTP/1.0 request, or chunked applied twice is refused with 400; another coding
//     before chunked (which this server does not decode) with 501 (section 6.1, 6.3);
//   - a chunk-size line with its extensions, and each trailer line, are at most `max_line`
//     bytes; the request line and fields, and the trailer section, at most `max_head`; the body
//     at most `max_body` (413).
// After a refusal the reader takes no more bytes: the connection is closed once it is answered,
// so nothing after the refused request is ever read as a request.
//
// Memory is bounded by the limits: the reader keeps the head it has parsed, at most one
// unfinished line and the body; the body's growth can be planned (`body_capacity_for`).
//
// Thread safety: none; one reader belongs to one connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/http_types.hpp"

namespace vel::mcp {

// The reader's bounds; the MCP endpoint's are `HttpSettings::request`.
struct RequestLimits {
  // The request line with its fields, and a chunked body's trailer section: an MCP client's
  // fields are a few hundred bytes.
  std::size_t max_head = 16 * 1024;
  // A chunk-size line with its extensions, and each trailer line: a size is at most 16 hex
  // digits, and MCP clients send no extensions.
  std::size_t max_line = 4 * 1024;
  // Largest request body read; larger ones get 413.  A tool call's arguments are a few hundred
  // bytes, so 4 MiB leaves room for any honest client.
  std::size_t max_body = 4 * 1024 * 1024;
};

// Why a request was refused: the status (400, 413, 431, 501, 505) and a text for the client.
struct RequestRefusal {
  int status = 400;
  std::string reason;
};

class RequestReader {
 public:
  enum class Status {
    Head,     // the request line and fields are not complete
    Body,     // the head is complete (see `request()`), its body is not
    Done,     // the whole request has been read
    Refused,  // the request cannot be read (see `refusal()`); the connection is to be closed
  };

  explicit RequestReader(RequestLimits limits = {}) : limits_(limits) {}

  // Reads from `bytes` what belongs to the current request and returns how many bytes it took.
  // It stops at the end of the request (what follows belongs to the next one) and at a refusal;
  // otherwise it takes everything.
  std::size_t read(std::string_view bytes);

  Status status() const { return status_; }
  // True once a byte of a request other than the empty lines before it has been read.
  bool started() const { return started_; }
  // The request so far: method, target and fields from `Body` on, the body too at `Done`.
  const HttpRequest& request() const { return request_; }
  HttpRequest take_request() { return std::move(request_); }
  const RequestRefusal& refusal() const { return refusal_; }

  // Of the head, from `Body` on:
  unsigned version() const { return version_; }  // 10 or 11
  bool keep_alive() const { return keep_alive_; }
  bool expects_continue() const { return expects_continue_; }
  std::optional<std::uint64_t> content_length() const { return content_length_; }
  bool chunked() const { return chunked_; }
  // Bytes of the body taken so far, the chunk framing included.
  std::uint64_t body_bytes() const { return body_bytes_; }

  // The capacity the body needs so that the next `read` bytes given to the reader do not grow it:
  // its capacity when that is enough, else twice it (at least what those bytes need), never more
  // than the rest of a declared length, or the body limit, leaves room for.  The server reserves
  // it against its memory budget before it reads, so that a body grows only by what was granted.
  std::size_t body_capacity_for(std::size_t read) const;
  // Gives the body `capacity` (exactly, when it is more than it has).
  void reserve_body(std::size_t capacity);

  // Starts over for the next request on the same connection.
  void reset() { *this = RequestReader(limits_); }

 private:
  enum class Phase { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, Over };

  std::size_t read_line_phase(std::string_view bytes);
  void line_done(std::string_view line);
  void request_line(std::string_view line);
  void field_line(std::string_view line, bool keep);
  void head_done();
  void framing();
  void chunk_size(std::string_view line);
  void refuse(int status, std::string reason);
  void finish();
  bool past_bound(std::size_t more) const;

  RequestLimits limits_;
  Status status_ = Status::Head;
  Phase phase_ = Phase::Head;
  bool started_ = false;
  bool have_request_line_ = false;
  HttpRequest request_;
  RequestRefusal refusal_;
  std::string line_;              // the unfinished line
  std::size_t section_bytes_ = 0; // of the head, or of the trailer section
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool expects_continue_ = false;
  std::optional<std::uint64_t> content_length_;
  bool chunked_ = false;
  std::uint64_t remaining_ = 0;   // of the body (Length) or of the chunk (ChunkData)
  std::uint64_t body_bytes_ = 0;
};

}  // namespace vel::mcp
