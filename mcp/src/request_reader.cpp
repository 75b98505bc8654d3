#include "mcp/request_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/text.hpp"

namespace vel::mcp {

namespace {

// tchar of RFC 9110 section 5.6.2: the characters of a method, a field name and a token.
bool is_tchar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool is_token(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); });
}

// A field value's characters (VCHAR, obs-text, SP, HTAB): no control character but the tab.
bool is_field_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c != 0x7f);
  });
}

bool is_ows(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && is_ows(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ows(s.back())) s.remove_suffix(1);
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::size_t RequestReader::read(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && (status_ == Status::Head || status_ == Status::Body)) {
    std::string_view rest = bytes.substr(used);
    switch (phase_) {
      case Phase::Head:
      case Phase::ChunkSize:
      case Phase::Trailer:
        used += read_line_phase(rest);
        break;
      case Phase::Length:
      case Phase::ChunkData: {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, rest.size()));
        request_.body.append(rest.data(), n);
        remaining_ -= n;
        body_bytes_ += n;
        used += n;
        if (remaining_ == 0) {
          if (phase_ == Phase::Length)
            finish();
          else
            phase_ = Phase::ChunkEnd;
        }
        break;
      }
      case Phase::ChunkEnd: {
        // The CRLF after a chunk's data; `line_` holds its CR once that has come.
        const char c = rest.front();
        ++used;
        ++body_bytes_;
        if (c != (line_.empty() ? '\r' : '\n')) {
          refuse(400, "Bad Request: chunk data not followed by CRLF");
        } else if (line_.empty()) {
          line_.push_back(c);
        } else {
          line_.clear();
          phase_ = Phase::ChunkSize;
        }
        break;
      }
      case Phase::Over:
        return used;
    }
  }
  return used;
}

// True when `more` bytes of the current line would take it (or its section) past its bound.
bool RequestReader::past_bound(std::size_t more) const {
  const bool line_past = line_.size() + more > limits_.max_line;
  switch (phase_) {
    case Phase::Head: return section_bytes_ + more > limits_.max_head;
    case Phase::Trailer: return line_past || section_bytes_ + more > limits_.max_head;
    default: return line_past;
  }
}

// Takes the bytes of one line (or of its beginning) and acts on the line once its LF has come.
std::size_t RequestReader::read_line_phase(std::string_view bytes) {
  const auto* lf = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
  const std::size_t take = lf ? static_cast<std::size_t>(lf - bytes.data()) + 1 : bytes.size();
  const std::string_view piece = bytes.substr(0, take);
  if (past_bound(take)) {
    if (phase_ == Phase::ChunkSize)
      refuse(400, "Bad Request: chunk line too long");
    else
      refuse(431, "Request Header Fields Too Large");
    return take;
  }
  if (phase_ == Phase::Head && !started_)
    started_ = piece.find_first_not_of("\r\n") != std::string_view::npos;
  if (phase_ == Phase::Head || phase_ == Phase::Trailer) section_bytes_ += take;
  if (phase_ != Phase::Head) body_bytes_ += take;
  // A CR may only stand right before the LF: one elsewhere (or a lone LF) ends the request now,
  // rather than leaving the line to wait for a terminator that a client of a different reading
  // of the line will never send.
  const std::size_t cr_end = lf ? take - 1 : take;  // a CR at the end of a piece may still be followed by LF
  const std::size_t cr_at = piece.substr(0, cr_end).find('\r');
  const bool cr_before_end = cr_at != std::string_view::npos && (lf ? cr_at + 2 != take : cr_at + 1 != take);
  if (cr_before_end || (!line_.empty() && line_.back() == '\r' && piece.front() != '\n')) {
    refuse(400, "Bad Request: bare CR in a line");
    return take;
  }
  if (!lf) {
    line_.append(piece);
    return take;
  }
  std::string_view line = piece;
  if (!line_.empty()) {
    line_.append(piece);
    line = line_;
  }
  line.remove_suffix(1);  // the LF
  if (line.empty() || line.back() != '\r') {
    refuse(400, "Bad Request: line ended by a bare LF");
    return take;
  }
  line.remove_suffix(1);
  line_done(line);
  line_.clear();
  return take;
}

void RequestReader::line_done(std::string_view line) {
  switch (phase_) {
    case Phase::Head:
      if (!have_request_line_) {
        if (!line.empty()) request_line(line);  // empty lines before a request line are skipped
      } else if (line.empty()) {
        head_done();
      } else {
        field_line(line, true);
      }
      return;
    case Phase::ChunkSize:
      chunk_size(line);
      return;
    case Phase::Trailer:
      if (line.empty())
        finish();
      else
        field_line(line, false);  // trailer fields are read and dropped
      return;
    default:
      return;
  }
}

void RequestReader::request_line(std::string_view line) {
  have_request_line_ = true;
  const auto sp1 = line.find(' ');
  const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return refuse(400, "Bad Request: malformed request line");
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!is_token(method)) return refuse(400, "Bad Request: malformed request line");
  if (target.empty() || !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
    return refuse(400, "Bad Request: malformed request target");
  if (version.size() != 8 || !version.starts_with("HTTP/") || version[6] != '.' ||
      !std::isdigit(static_cast<unsigned char>(version[5])) || !std::isdigit(static_cast<unsigned char>(version[7])))
    return refuse(400, "Bad Request: malformed request line");
  if (version[5] != '1') return refuse(505, "HTTP Version Not Supported");
  version_ = version[7] == '0' ? 10 : 11;
  keep_alive_ = version_ == 11;
  request_.method = std::string(method);
  request_.target = std::string(target);
}

void RequestReader::field_line(std::string_view line, bool keep) {
  if (is_ows(line.front())) return refuse(400, "Bad Request: obsolete line folding");
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
    return refuse(400, "Bad Request: malformed field line");
  const std::string_view value = trim_ows(line.substr(colon + 1));
  if (!is_field_text(value)) return refuse(400, "Bad Request: invalid character in a field value");
  if (keep) request_.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
}

void RequestReader::head_done() {
  section_bytes_ = 0;
  framing();
  if (status_ == Status::Refused) return;
  status_ = Status::Body;
  if (chunked_) {
    phase_ = Phase::ChunkSize;
  } else if (content_length_.value_or(0) > 0) {
    phase_ = Phase::Length;
    remaining_ = *content_length_;
  } else {
    finish();
  }
}

// The message rules of the head: Host, the connection's persistence, the expectation, and how
// the body is framed.
void RequestReader::framing() {
  std::size_t hosts = 0;
  bool has_te = false, has_cl = false;
  for (const auto& [name, value] : request_.headers) {
    if (text::ascii_iequals(name, "Host")) ++hosts;
    if (text::ascii_iequals(name, "Transfer-Encoding")) has_te = true;
    if (text::ascii_iequals(name, "Content-Length")) has_cl = true;
    if (text::ascii_iequals(name, "Connection")) {
      text::for_each_list_element(value, [&](std::string_view option) {
        if (text::ascii_iequals(option, "close")) keep_alive_ = false;
        if (text::ascii_iequals(option, "keep-alive") && version_ == 10) keep_alive_ = true;
      });
    }
    if (text::ascii_iequals(name, "Expect") && version_ == 11 && text::ascii_iequals(value, "100-continue"))
      expects_continue_ = true;
  }
  if (hosts > 1) return refuse(400, "Bad Request: more than one Host field");
  if (hosts == 0 && version_ == 11) return refuse(400, "Bad Request: Host field required");
  if (has_te) {
    if (version_ == 10) return refuse(400, "Bad Request: Transfer-Encoding in an HTTP/1.0 request");
    if (has_cl) return refuse(400, "Bad Request: both Transfer-Encoding and Content-Length");
    std::size_t codings = 0, chunked_at = 0, chunked_count = 0;
    for (const auto& value : request_.header_values("Transfer-Encoding")) {
      text::for_each_list_element(value, [&](std::string_view coding) {
        ++codings;
        if (text::ascii_iequals(coding, "chunked")) {
          ++chunked_count;
          chunked_at = codings;
        }
      });
    }
    if (codings == 0 || chunked_at != codings)
      return refuse(400, "Bad Request: chunked is not the final transfer coding");
    if (chunked_count > 1) return refuse(400, "Bad Request: chunked applied more than once");
    if (codings > 1) return refuse(501, "Not Implemented: a transfer coding other than chunked");
    chunked_ = true;
    return;
  }
  if (has_cl) {
    std::optional<std::uint64_t> length;
    bool bad = false;
    for (const auto& value : request_.header_values("Content-Length")) {
      text::for_each_list_element(value, [&](std::string_view digits) {
        std::uint64_t n = 0;
        for (char c : digits) {
          if (c < '0' || c > '9' || n > (UINT64_MAX - 9) / 10) {
            bad = true;
            return;
          }
          n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (length && *length != n) bad = true;
        length = n;
      });
    }
    if (bad || !length) return refuse(400, "Bad Request: invalid Content-Length");
    if (*length > limits_.max_body) return refuse(413, "Payload Too Large");
    content_length_ = length;
  }
}

void RequestReader::chunk_size(std::string_view line) {
  std::uint64_t size = 0;
  std::size_t i = 0;
  for (; i < line.size() && hex_value(line[i]) >= 0; ++i) {
    if (size >> 60) return refuse(400, "Bad Request: invalid chunk size");  // past 64 bits
    size = size << 4 | static_cast<std::uint64_t>(hex_value(line[i]));
  }
  if (i == 0) return refuse(400, "Bad Request: invalid chunk size");
  std::string_view ext = line.substr(i);
  while (!ext.empty() && is_ows(ext.front())) ext.remove_prefix(1);
  if (!ext.empty() && (ext.front() != ';' || !is_field_text(ext)))
    return refuse(400, "Bad Request: invalid chunk size");
  if (size == 0) {
    phase_ = Phase::Trailer;
    section_bytes_ = 0;
    return;
  }
  if (size > limits_.max_body - std::min(request_.body.size(), limits_.max_body))
    return refuse(413, "Payload Too Large");
  remaining_ = size;
  phase_ = Phase::ChunkData;
}

std::size_t RequestReader::body_capacity_for(std::size_t read) const {
  const std::string& body = request_.body;
  const std::uint64_t size = body.size();
  const std::uint64_t left = content_length_ ? *content_length_ - std::min(size, *content_length_)
                                             : limits_.max_body - std::min<std::uint64_t>(size, limits_.max_body);
  const std::uint64_t more = std::min<std::uint64_t>(read, left);
  if (size + more <= body.capacity()) return body.capacity();
  const std::uint64_t grown = std::max<std::uint64_t>(size + more, 2 * std::uint64_t{body.capacity()});
  return static_cast<std::size_t>(std::min(grown, size + left));
}

void RequestReader::reserve_body(std::size_t capacity) {
  std::string& body = request_.body;
  if (capacity <= body.capacity()) return;
  // The capacity asked for, exactly.  A new string has its inline room (15 bytes) already, and
  // reserve rounds a capacity under twice what a string has up to that: so a small one is made by
  // filling a string that long; a larger one is reserved, which leaves its pages untouched (out of
  // the resident memory) until the body fills them.
  std::string grown;
  if (capacity < 2 * grown.capacity()) {
    grown = std::string(capacity, '\0');
    grown.clear();
  } else {
    grown.reserve(capacity);
  }
  grown.append(body);
  body.swap(grown);
}

void RequestReader::refuse(int status, std::string reason) {
  status_ = Status::Refused;
  phase_ = Phase::Over;
  refusal_ = RequestRefusal{status, std::move(reason)};
}

void RequestReader::finish() {
  status_ = Status::Done;
  phase_ = Phase::Over;
}

}  // namespace vel::mcp
