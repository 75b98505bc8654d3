#include "de/event_reader.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#define XML_DTD  // the amplification limits are declared only with DTD support, which Debian builds
#include <expat.h>

namespace vel::xml::de {

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.  0x1F cannot occur
// in an XML document, so it never collides with a real name or URI.
constexpr char kSep = '\x1f';
// Events parsed ahead of the caller before expat is suspended (measured: larger batches gain
// nothing on a 30 MB drawing, smaller ones cost a resumption per few events).
constexpr std::size_t kBatch = 256;
// Bytes handed to expat per call (expat copies each chunk into its own buffer).  Expat 2.5 scans
// an unfinished token again from its start on every call, so a call that completes nothing
// doubles the next chunk: a 100 MB attribute then costs a few dozen scans, not thousands.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

constexpr float kMaxAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 8ull << 20;

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

struct EventReader::Impl {
  struct Item {
    XmlEvent event;
    TextPosition position;
  };

  Impl(std::string_view bytes, ReaderSettings s, ReaderLimits l) : input(bytes), settings(s), limits(l) {
    parser = XML_ParserCreateNS(nullptr, kSep);
    XML_SetUserData(parser, this);
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);
    XML_SetExternalEntityRefHandler(parser, on_external_entity);
    XML_SetSkippedEntityHandler(parser, on_skipped_entity);
    XML_SetXmlDeclHandler(parser, on_xml_decl);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetProcessingInstructionHandler(parser, on_pi);
    XML_SetNamespaceDeclHandler(parser, on_ns_start, on_ns_end);
    if (!settings.cdata_to_characters) XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    if (!settings.ignore_comments) XML_SetCommentHandler(parser, on_comment);
  }
  ~Impl() { XML_ParserFree(parser); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  static Impl& self(void* p) { return *static_cast<Impl*>(p); }

  TextPosition here() const {
    return {static_cast<std::uint64_t>(XML_GetCurrentLineNumber(parser)) - 1,
            static_cast<std::uint64_t>(XML_GetCurrentColumnNumber(parser))};
  }

  // ---- events ----

  void push(XmlEvent e, TextPosition pos) {
    if (!started) {
      started = true;
      queue.push_back({StartDocument{}, {}});
    }
    queue.push_back({std::move(e), pos});
    if (queue.size() - head >= kBatch && !stop_requested) {
      stop_requested = true;
      XML_StopParser(parser, XML_TRUE);
    }
  }

  void fail(ReaderError::Kind kind, std::string message) {
    if (failed) return;
    failed = true;
    error = ReaderError{kind, std::move(message), here()};
    XML_StopParser(parser, XML_FALSE);
  }

  // Turns the joined character data into one event.
  void flush_text() {
    if (text.empty()) return;
    std::string t = std::move(text);
    text.clear();
    const auto first = std::find_if_not(t.begin(), t.end(), is_xml_space);
    if (first == t.end()) {
      if (settings.trim_whitespace) return;
      if (settings.whitespace_to_characters) push(Characters{std::move(t)}, text_pos);
      else push(Whitespace{std::move(t)}, text_pos);
      return;
    }
    if (settings.trim_whitespace) {
      const auto last = std::find_if_not(t.rbegin(), t.rend(), is_xml_space).base();
      t.erase(last, t.end());
      t.erase(t.begin(), t.begin() + (first - t.begin()));
    }
    push(Characters{std::move(t)}, text_pos);
  }

  std::shared_ptr<const std::string> intern(std::string_view uri) {
    auto it = namespaces.find(uri);
    if (it != namespaces.end()) return it->second;
    auto s = std::make_shared<const std::string>(uri);
    namespaces.emplace(std::string_view(*s), s);
    return s;
  }

  // Splits expat's "uri<sep>local<sep>prefix" (or a bare local name).
  QName qname(const XML_Char* raw) {
    std::string_view n(raw);
    const std::size_t s1 = n.find(kSep);
    QName q;
    if (s1 == std::string_view::npos) {
      q.local_name.assign(n);
      return q;
    }
    q.namespace_uri = intern(n.substr(0, s1));
    const std::string_view rest = n.substr(s1 + 1);
    const std::size_t s2 = rest.find(kSep);
    if (s2 == std::string_view::npos) {
      q.local_name.assign(rest);
    } else {
      q.local_name.assign(rest.substr(0, s2));
      q.prefix.emplace(rest.substr(s2 + 1));
    }
    return q;
  }

  std::shared_ptr<const NamespaceBindings> bindings_snapshot() {
    if (!snapshot) snapshot = std::make_shared<const NamespaceBindings>(bindings);
    return snapshot;
  }

  static void XMLCALL on_xml_decl(void* p, const XML_Char* version, const XML_Char* encoding, int standalone) {
    Impl& r = self(p);
    if (r.failed || r.started) return;
    StartDocument d;
    if (version) d.version = version;
    if (encoding) d.encoding = encoding;
    if (standalone >= 0) d.standalone = standalone == 1;
    r.started = true;
    r.push(std::move(d), r.here());
  }

  static void XMLCALL on_start(void* p, const XML_Char* name, const XML_Char** atts) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    if (r.depth >= r.limits.max_depth) return r.fail(ReaderError::Kind::Limit, "nesting depth limit exceeded");
    std::size_t count = 0;
    for (; atts[2 * count]; ++count) {
      if (count >= r.limits.max_attributes) return r.fail(ReaderError::Kind::Limit, "too many attributes");
      if (std::strlen(atts[2 * count + 1]) > r.limits.max_attribute_value)
        return r.fail(ReaderError::Kind::Limit, "attribute value too long");
    }
    ++r.depth;
    StartElement e;
    e.name = r.qname(name);
    e.attributes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) e.attributes.push_back(Attribute{r.qname(atts[2 * i]), atts[2 * i + 1]});
    e.namespaces = r.bindings_snapshot();
    r.push(std::move(e), r.here());
  }

  static void XMLCALL on_end(void* p, const XML_Char* name) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    --r.depth;
    r.push(EndElement{r.qname(name)}, r.here());
  }

  static void XMLCALL on_text(void* p, const XML_Char* s, int len) {
    Impl& r = self(p);
    if (r.failed || r.depth == 0) return;  // whitespace outside the root element is ignored
    std::string& buf = r.in_cdata ? r.cdata : r.text;
    if (buf.size() + static_cast<std::size_t>(len) > r.limits.max_text)
      return r.fail(ReaderError::Kind::Limit, "text too long");
    if (buf.empty() && !r.in_cdata) r.text_pos = r.here();
    buf.append(s, static_cast<std::size_t>(len));
  }

  static void XMLCALL on_cdata_start(void* p) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    r.in_cdata = true;
    r.cdata_pos = r.here();
  }

  static void XMLCALL on_cdata_end(void* p) {
    Impl& r = self(p);
    if (r.failed) return;
    r.in_cdata = false;
    r.push(CData{std::exchange(r.cdata, std::string())}, r.cdata_pos);
  }

  static void XMLCALL on_comment(void* p, const XML_Char* data) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    const std::size_t n = std::strlen(data);
    if (n > r.limits.max_text) return r.fail(ReaderError::Kind::Limit, "text too long");
    r.push(Comment{std::string(data, n)}, r.here());
  }

  static void XMLCALL on_pi(void* p, const XML_Char* target, const XML_Char* data) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    const std::size_t n = std::strlen(data);
    if (n > r.limits.max_text) return r.fail(ReaderError::Kind::Limit, "text too long");
    ProcessingInstruction pi{target, std::nullopt};
    if (n) pi.data.emplace(data, n);
    r.push(std::move(pi), r.here());
  }

  static void XMLCALL on_ns_start(void* p, const XML_Char* prefix, const XML_Char* uri) {
    Impl& r = self(p);
    r.bindings.emplace_back(prefix ? prefix : "", uri ? uri : "");
    r.snapshot.reset();
  }

  static void XMLCALL on_ns_end(void* p, const XML_Char*) {
    Impl& r = self(p);
    if (!r.bindings.empty()) r.bindings.pop_back();
    r.snapshot.reset();
  }

  // External entities are never loaded: refusing makes expat fail with its "error in processing
  // external entity reference".
  static int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
    return XML_STATUS_ERROR;
  }

  // Expat skips undeclared entities when the document has an external DTD subset that it did not
  // read; they stay a failure here.
  static void XMLCALL on_skipped_entity(void* p, const XML_Char*, int is_parameter_entity) {
    if (is_parameter_entity) return;
    self(p).fail(ReaderError::Kind::Syntax, XML_ErrorString(XML_ERROR_UNDEFINED_ENTITY));
  }

  // ---- driving expat ----

  // Parses until at least one event is queued, the document ends or a failure is met.
  void pump() {
    queue.clear();
    head = 0;
    while (queue.empty() && !failed && !finished) {
      stop_requested = false;
      XML_Status st;
      if (suspended) {
        st = XML_ResumeParser(parser);
      } else {
        const std::size_t n = std::min(chunk, input.size() - fed);
        const bool last = fed + n == input.size();
        st = XML_Parse(parser, input.data() + fed, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        fed += n;
        final_sent = last;
      }
      if (failed) break;
      if (st == XML_STATUS_ERROR) {
        const XML_Error code = XML_GetErrorCode(parser);
        const bool truncated = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                               code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION;
        failed = true;
        error = ReaderError{ReaderError::Kind::Syntax, truncated ? "Unexpected EOF" : XML_ErrorString(code), here()};
        break;
      }
      suspended = st == XML_STATUS_SUSPENDED;
      chunk = queue.empty() && !suspended ? std::min(chunk * 2, kMaxChunk) : kChunk;
      if (!suspended && final_sent) {
        flush_text();
        end_position = here();
        push(EndDocument{}, end_position);
        finished = true;
      }
    }
  }

  XML_Parser parser = nullptr;
  std::string owned;
  std::string_view input;
  std::size_t fed = 0;
  std::size_t chunk = kChunk;
  bool final_sent = false;
  bool suspended = false;
  bool stop_requested = false;
  bool finished = false;
  bool failed = false;
  bool started = false;
  ReaderSettings settings;
  ReaderLimits limits;
  ReaderError error;

  std::vector<Item> queue;
  std::size_t head = 0;
  TextPosition current;
  TextPosition end_position;

  std::uint64_t depth = 0;
  std::string text;
  TextPosition text_pos;
  bool in_cdata = false;
  std::string cdata;
  TextPosition cdata_pos;

  NamespaceBindings bindings;
  std::shared_ptr<const NamespaceBindings> snapshot;
  std::unordered_map<std::string_view, std::shared_ptr<const std::string>> namespaces;
};

EventReader::EventReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EventReader::EventReader(std::string_view bytes, ReaderSettings settings, ReaderLimits limits)
    : impl_(std::make_unique<Impl>(bytes, settings, limits)) {}

EventReader EventReader::over_text(std::string text, ReaderSettings settings, ReaderLimits limits) {
  auto impl = std::make_unique<Impl>(std::string_view(), settings, limits);
  impl->owned = std::move(text);
  impl->input = impl->owned;
  return EventReader(std::move(impl));
}

EventReader::EventReader(EventReader&&) noexcept = default;
EventReader& EventReader::operator=(EventReader&&) noexcept = default;
EventReader::~EventReader() = default;

bool EventReader::next(XmlEvent& out) {
  Impl& r = *impl_;
  if (r.head == r.queue.size()) {
    if (!r.failed && !r.finished) r.pump();
    if (r.head == r.queue.size()) {
      if (r.failed) return false;
      out = EndDocument{};
      r.current = r.end_position;
      return true;
    }
  }
  Impl::Item& item = r.queue[r.head++];
  out = std::move(item.event);
  r.current = item.position;
  return true;
}

const ReaderError& EventReader::error() const { return impl_->error; }

TextPosition EventReader::position() const { return impl_->current; }

}  // namespace vel::xml::de
