#include "xml/de/event_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "de/entity_nesting.hpp"
#include "de/parse_stack.hpp"
#include "de/position_counter.hpp"

#define XML_DTD  // the amplification limits are declared only with DTD support, which Debian builds
#include <expat.h>

namespace vel::xml::de {

namespace {

// Separates namespace URI, local name and prefix in the names expat reports.  0x1F cannot occur
// in an XML document, so it never collides with a real name or URI.
constexpr char kSep = '\x1f';
// Events parsed ahead of the caller before the parse switches back to it (`ParseStack`), in
// every input: the queue stays in the cache, and fewer of the events inside an element that the
// caller skips are built in full before it says so (`skip_open_element`).  Measured on a 32 MB
// drawing: 64 and 256 alike, 1024 slower.  Against a batch of 4096 for inputs up to 256 KiB
// (what suited a parse that was suspended, and then counted lines and columns, at each batch):
// Tango's 20 largest icons read 6% faster, all of them 2%.  16 against 64: the attribute lists
// in use stay in the first-level cache (a simulated 48 KiB one misses a sixth less), and Tango's
// icons read about 1% faster; a switch costs 15 ns.
constexpr std::size_t kBatch = 16;
// Queued events kept for the next reader on the thread (`Storage`): a batch and the few that the
// end of the document adds.
constexpr std::size_t kKeptQueue = kBatch + 8;
// Attribute lists given back by the caller and kept for later start elements: two batches' worth,
// since a batch is parsed before the caller is done with the elements of the one before.
constexpr std::size_t kSpareLists = 2 * kBatch;
// The largest open-element stack and attribute count whose storage the next reader on the thread
// inherits (`Storage`): a small document then grows none of its working lists.
constexpr std::size_t kKeptDepth = 64;
// Expat takes the input in one call, which switches back to the caller at each batch; its length
// is an int, so a larger input goes in pieces of this size (expat scans a token that a piece cuts
// again from its start).
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

constexpr float kMaxAmplification = 100.0f;
// Entities open at once in an expansion.  Expat recurses for each on the parse's stack (8 MiB),
// a few hundred bytes a level: a chain of 50,000 declarations overflows it, 30,000 do not.
constexpr std::size_t kMaxEntityNesting = 10000;
constexpr unsigned long long kAmplificationThreshold = 8ull << 20;

// XML white space: ' ', '\t', '\n' and '\r', by one comparison and one bit test.
bool is_space(char c) {
  constexpr std::uint64_t kSpaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (kSpaces >> u & 1) != 0;
}

bool all_space(std::string_view t) {
  for (char c : t)
    if (!is_space(c)) return false;
  return true;
}

// The text without the XML white space at its ends (empty when it is all white space).
std::string_view trimmed(std::string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && is_space(t[b])) ++b;
  while (e > b && is_space(t[e - 1])) --e;
  return t.substr(b, e - b);
}

// True when `v` is the version number of an XML declaration: "1." and one or more digits.
// Expat takes any text there.
bool is_version_num(std::string_view v) {
  return v.size() > 2 && v.starts_with("1.") &&
         std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sets `s` to the `n` bytes at `p`, which never overlap it: append takes the short way that
// assign, which must allow for overlap, does not.
void put(std::string& s, const char* p, std::size_t n) {
  s.clear();
  s.append(p, n);
}

}  // namespace

struct EventReader::Impl {
  struct Item {
    Item(std::uint64_t at, std::uint64_t in) : offset(at), open(in) {}  // no zero fill of the event
    XmlEvent event;
    std::uint64_t offset;  // of the event's first byte in the input
    std::uint64_t open;    // number of the innermost element open after the event (0: none)
  };

  Impl(std::string_view bytes, ReaderSettings s, ReaderLimits l)
      : input(bytes), settings(s), limits(l), counter(bytes) {
    parser = XML_ParserCreateNS(nullptr, kSep);
    XML_SetUserData(parser, this);
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);
    XML_SetExternalEntityRefHandler(parser, on_external_entity);
    XML_SetSkippedEntityHandler(parser, on_skipped_entity);
    XML_SetEntityDeclHandler(parser, on_entity_decl);
    XML_SetEndDoctypeDeclHandler(parser, on_doctype_end);
    XML_SetXmlDeclHandler(parser, on_xml_decl);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetProcessingInstructionHandler(parser, on_pi);
    XML_SetNamespaceDeclHandler(parser, on_ns_start, on_ns_end);
    if (!settings.cdata_to_characters) XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    if (!settings.ignore_comments) XML_SetCommentHandler(parser, on_comment);
    Storage& kept = storage();
    queue = std::move(kept.queue);
    spare = std::move(kept.spare);
    open_names = std::move(kept.open_names);
    open_numbers = std::move(kept.open_numbers);
    value_lengths = std::move(kept.value_lengths);
    kept.queue = {};
    kept.spare = {};
    kept.open_names = {};
    kept.open_numbers = {};
    kept.value_lengths = {};
    queue.reserve(kKeptQueue);
  }
  ~Impl() {
    XML_ParserFree(parser);
    queue.clear();
    open_names.clear();
    open_numbers.clear();
    Storage& kept = storage();
    if (kept.queue.capacity() < queue.capacity() && queue.capacity() <= kKeptQueue) kept.queue = std::move(queue);
    // The lists go back whole (the store is empty after a reader took them): built up again one
    // by one, the store would grow from nothing at every document.
    if (kept.spare.empty()) {
      if (spare.size() > kSpareLists) spare.resize(kSpareLists);
      kept.spare = std::move(spare);
    }
    while (!spare.empty() && kept.spare.size() < kSpareLists) {
      kept.spare.push_back(std::move(spare.back()));
      spare.pop_back();
    }
    keep(kept.open_names, open_names);
    keep(kept.open_numbers, open_numbers);
    keep(kept.value_lengths, value_lengths);
  }
  // Queued events, attribute lists and working lists kept for the next reader on the thread.
  struct Storage {
    std::vector<Item> queue;
    std::vector<std::vector<Attribute>> spare;
    std::vector<QName> open_names;
    std::vector<std::uint64_t> open_numbers;
    std::vector<std::size_t> value_lengths;
  };
  // Hands the empty list `mine` to the thread's store when its storage is larger than the kept one
  // and not too large to keep.
  template <class T>
  static void keep(std::vector<T>& kept, std::vector<T>& mine) {
    if (kept.capacity() < mine.capacity() && mine.capacity() <= kKeptDepth) kept = std::move(mine);
  }
  static Storage& storage() {
    thread_local Storage s;
    return s;
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  static Impl& self(void* p) { return *static_cast<Impl*>(p); }

  // The byte offset in the input of the event being reported, or of the failure met.  Rows and
  // columns are worked out only when asked for (`position_of`): expat's own line and column,
  // asked at every event, cost a sixth of its parse.
  std::uint64_t here() const {
    const XML_Index i = XML_GetCurrentByteIndex(parser);
    return i < 0 ? 0 : static_cast<std::uint64_t>(i);
  }

  TextPosition position_of(std::uint64_t offset) {
    if (offset != known_offset) {
      known_offset = offset;
      known_position = counter.at(offset);
    }
    return known_position;
  }

  // ---- events ----

  // A new queued event at `pos`, to be filled in place.  When a batch is queued already, the
  // parse first switches back to the caller, which takes the batch and resumes it for the next:
  // every queued event is whole then, and the handler that asks holds nothing it owns.
  XmlEvent& slot(std::uint64_t pos) {
    if (queue.size() >= kBatch && parsing) stack->yield();
    if (!started) {
      started = true;
      queue.emplace_back(0, 0).event.emplace<StartDocument>();
    }
    return queue.emplace_back(pos, open_numbers.empty() ? 0 : open_numbers.back()).event;
  }

  void fail(ReaderError::Kind kind, std::string message) {
    if (failed) return;
    failed = true;
    fail_at(kind, std::move(message), here());
    XML_StopParser(parser, XML_FALSE);
  }

  // The failure at byte `offset`.  The position of the last event handed out is counted first:
  // a caller asks for both, and counting runs forward.
  void fail_at(ReaderError::Kind kind, std::string message, std::uint64_t offset) {
    position_of(current);
    error = ReaderError{kind, std::move(message), counter.at(offset)};
  }

  // Turns the joined character data into one event.  The buffer keeps its capacity for the next.
  void flush_text() {
    if (text.empty()) return;
    const std::string_view core = trimmed(text);
    if (!core.empty()) {
      slot(text_pos).emplace<Characters>().text.assign(settings.trim_whitespace ? core : std::string_view(text));
    } else if (!settings.trim_whitespace) {
      if (settings.whitespace_to_characters) slot(text_pos).emplace<Characters>().text = text;
      else slot(text_pos).emplace<Whitespace>().text = text;
    }
    text.clear();
  }

  // The shared copy of the namespace URI `uri`.  Names alternate between a few namespaces (an
  // editor's elements in SVG's, their attributes in the editor's own): the first ones of the
  // document are compared directly, which is cheaper than hashing the URI, and only the URIs
  // after them go into the map (a drawing of Tango's then allocates no map at all).
  const std::shared_ptr<const std::string>& namespace_named(std::string_view uri) {
    for (std::size_t i = 0; i < recent_count; ++i) {
      const std::string& ns = *recent[i];
      if (ns.size() == uri.size() && std::memcmp(ns.data(), uri.data(), uri.size()) == 0) return recent[i];
    }
    if (recent_count < recent.size()) return recent[recent_count++] = std::make_shared<const std::string>(uri);
    auto it = namespaces.find(uri);
    if (it != namespaces.end()) return it->second;
    auto s = std::make_shared<const std::string>(uri);
    return namespaces.emplace(std::string_view(*s), std::move(s)).first->second;
  }

  // Splits expat's "uri<sep>local<sep>prefix" (or a bare local name) into `q`.
  void set_name(QName& q, const XML_Char* raw) {
    const std::size_t len = std::strlen(raw);
    const char* end = raw + len;
    const auto* sep = static_cast<const char*>(std::memchr(raw, kSep, len));
    if (!sep) {
      put(q.local_name, raw, len);
      q.namespace_uri.reset();
      q.prefix.reset();
      return;
    }
    q.namespace_uri = namespace_named(std::string_view(raw, static_cast<std::size_t>(sep - raw)));
    const char* local = sep + 1;
    sep = static_cast<const char*>(std::memchr(local, kSep, static_cast<std::size_t>(end - local)));
    put(q.local_name, local, static_cast<std::size_t>((sep ? sep : end) - local));
    if (!sep) q.prefix.reset();
    else if (q.prefix) put(*q.prefix, sep + 1, static_cast<std::size_t>(end - sep - 1));
    else q.prefix.emplace(sep + 1, end);
  }

  std::shared_ptr<const NamespaceBindings> bindings_snapshot() {
    if (!snapshot) snapshot = std::make_shared<const NamespaceBindings>(bindings);
    return snapshot;
  }

  // Where the version number of the declaration being reported begins: after the declaration's
  // first quote, which opens it (version comes first).  What stands before it is ASCII, in UTF-8
  // or UTF-16, whose zero bytes are skipped; the counter counts the rows and columns up to it.
  TextPosition version_position() {
    std::size_t i = here();
    while (i < input.size() && input[i] != '"' && input[i] != '\'') ++i;
    TextPosition at = counter.at(counter.unit_start(i));
    if (i < input.size()) ++at.column;
    return at;
  }

  static void XMLCALL on_xml_decl(void* p, const XML_Char* version, const XML_Char* encoding, int standalone) {
    Impl& r = self(p);
    if (encoding) r.counter.declared_encoding(encoding);
    if (r.failed || r.started) return;
    // A version that is not "1." and digits fails as expat fails a declaration's other bad
    // values: with its message, at the value.
    if (version && !is_version_num(version)) {
      r.fail(ReaderError::Kind::Syntax, XML_ErrorString(XML_ERROR_XML_DECL));
      r.error.position = r.version_position();
      return;
    }
    r.started = true;
    StartDocument& d = r.slot(r.here()).emplace<StartDocument>();
    if (version) d.version = version;
    if (encoding) d.encoding = encoding;
    if (standalone >= 0) d.standalone = standalone == 1;
  }

  static void XMLCALL on_start(void* p, const XML_Char* name, const XML_Char** atts) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    if (r.depth >= r.limits.max_depth) return r.fail(ReaderError::Kind::Limit, "nesting depth limit exceeded");
    r.value_lengths.clear();
    for (std::size_t i = 0; atts[i]; i += 2) {
      if (r.value_lengths.size() >= r.limits.max_attributes) return r.fail(ReaderError::Kind::Limit, "too many attributes");
      const std::size_t n = std::strlen(atts[i + 1]);
      if (n > r.limits.max_attribute_value) return r.fail(ReaderError::Kind::Limit, "attribute value too long");
      r.value_lengths.push_back(n);
    }
    ++r.depth;
    r.open_numbers.push_back(++r.starts);
    StartElement& e = r.slot(r.here()).emplace<StartElement>();
    r.set_name(e.name, name);
    r.open_names.push_back(e.name);
    if (r.light) return;  // inside an element the caller skips: the name is all it looks at
    // A list given back keeps its storage and the texts' capacity: an element of an editor's
    // drawing carries a dozen attributes, a list of them more than malloc keeps at hand.
    if (!r.spare.empty()) {
      e.attributes = std::move(r.spare.back());
      r.spare.pop_back();
    }
    e.attributes.resize(r.value_lengths.size());
    for (std::size_t i = 0; i < e.attributes.size(); ++i) {
      r.set_name(e.attributes[i].name, atts[2 * i]);
      put(e.attributes[i].value, atts[2 * i + 1], r.value_lengths[i]);
    }
    e.namespaces = r.bindings_snapshot();
  }

  static void XMLCALL on_end(void* p, const XML_Char*) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    --r.depth;
    if (r.open_numbers.back() == r.light) r.light = 0;
    r.open_numbers.pop_back();
    // Expat has checked that the end tag matches the start tag: its name is the open one's.
    r.slot(r.here()).emplace<EndElement>().name = std::move(r.open_names.back());
    r.open_names.pop_back();
  }

  static void XMLCALL on_text(void* p, const XML_Char* s, int len) {
    Impl& r = self(p);
    if (r.failed || r.depth == 0) return;  // whitespace outside the root element is ignored
    const std::string_view chunk(s, static_cast<std::size_t>(len));
    std::string& buf = r.in_cdata ? r.cdata : r.text;
    if (buf.size() + chunk.size() > r.limits.max_text) return r.fail(ReaderError::Kind::Limit, "text too long");
    if (buf.empty() && !r.in_cdata) {
      // Whitespace that starts a text is trimmed away: indentation never reaches the buffer.
      if (r.settings.trim_whitespace && all_space(chunk)) return;
      r.text_pos = r.here();
    }
    buf += chunk;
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
    std::swap(r.slot(r.cdata_pos).emplace<CData>().text, r.cdata);
  }

  static void XMLCALL on_comment(void* p, const XML_Char* data) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    const std::size_t n = std::strlen(data);
    if (n > r.limits.max_text) return r.fail(ReaderError::Kind::Limit, "text too long");
    r.slot(r.here()).emplace<Comment>().text.assign(data, n);
  }

  static void XMLCALL on_pi(void* p, const XML_Char* target, const XML_Char* data) {
    Impl& r = self(p);
    if (r.failed) return;
    r.flush_text();
    const std::size_t n = std::strlen(data);
    if (n > r.limits.max_text) return r.fail(ReaderError::Kind::Limit, "text too long");
    ProcessingInstruction& pi = r.slot(r.here()).emplace<ProcessingInstruction>();
    pi.name = target;
    if (n) pi.data.emplace(data, n);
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

  static void XMLCALL on_entity_decl(void* p, const XML_Char* name, int is_parameter_entity, const XML_Char* value,
                                     int value_length, const XML_Char*, const XML_Char*, const XML_Char*,
                                     const XML_Char*) {
    if (is_parameter_entity || !value) return;
    Impl& r = self(p);
    if (!r.entities) r.entities = std::make_unique<EntityNesting>();
    r.entities->declare(name, std::string_view(value, static_cast<std::size_t>(value_length)));
  }

  // The DTD is whole: its entities are refused if expanding them could nest too deeply.
  static void XMLCALL on_doctype_end(void* p) {
    Impl& r = self(p);
    if (!r.entities) return;
    const std::size_t deepest = r.entities->deepest();
    r.entities.reset();
    if (deepest > kMaxEntityNesting) r.fail(ReaderError::Kind::Limit, "entity nesting depth limit exceeded");
  }

  // ---- driving expat ----

  // The parse, on its own stack: the whole input through expat, in pieces if it is large.  The
  // handlers switch back to the caller at each batch (`slot`).
  static void parse(void* p) noexcept {
    Impl& r = self(p);
    r.parsing = true;
    for (bool last = false; !last;) {
      const std::size_t n = std::min(kMaxPiece, r.input.size() - r.fed);
      last = r.fed + n == r.input.size();
      r.status = XML_Parse(r.parser, r.input.data() + r.fed, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
      r.fed += n;
      if (r.status != XML_STATUS_OK) break;
    }
    r.parsing = false;
  }

  // Parses until a batch of events is queued, the document ends or a failure is met.
  void pump() {
    queue.clear();
    head = 0;
    if (!stack) stack.emplace(parse, this);
    stack->resume();
    if (failed || !stack->done()) return;
    if (status == XML_STATUS_ERROR) {
      const XML_Error code = XML_GetErrorCode(parser);
      const bool truncated = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                             code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION;
      failed = true;
      fail_at(ReaderError::Kind::Syntax, truncated ? "Unexpected EOF" : XML_ErrorString(code), here());
      return;
    }
    flush_text();
    end_position = here();
    slot(end_position).emplace<EndDocument>();
    finished = true;
  }

  XML_Parser parser = nullptr;
  std::string owned;
  std::string_view input;
  std::size_t fed = 0;
  bool parsing = false;        // the handlers run on the parse's stack
  XML_Status status = XML_STATUS_OK;  // of the parse, once it has returned
  bool finished = false;
  bool failed = false;
  bool started = false;
  ReaderSettings settings;
  ReaderLimits limits;
  ReaderError error;
  PositionCounter counter;
  std::uint64_t known_offset = 0;  // the last offset whose position was counted, and that position
  TextPosition known_position;

  std::vector<Item> queue;
  std::size_t head = 0;
  std::uint64_t current = 0;  // offset of the last event handed out
  std::uint64_t end_position = 0;
  XmlEvent end_event;  // handed out after the end of the document

  std::uint64_t depth = 0;
  std::string text;
  std::uint64_t text_pos = 0;
  bool in_cdata = false;
  std::string cdata;
  std::uint64_t cdata_pos = 0;

  NamespaceBindings bindings;
  std::shared_ptr<const NamespaceBindings> snapshot;
  std::unordered_map<std::string_view, std::shared_ptr<const std::string>> namespaces;
  std::array<std::shared_ptr<const std::string>, 8> recent;  // the document's first namespaces
  std::size_t recent_count = 0;
  std::vector<QName> open_names;  // of the open elements, innermost last
  std::vector<std::uint64_t> open_numbers;  // their numbers: the count of start elements at each
  std::uint64_t starts = 0;
  std::uint64_t current_open = 0;  // the number the last event handed out carries (Item::open)
  std::uint64_t light = 0;  // the open element whose contents are reported by name only (0: none)
  std::unique_ptr<EntityNesting> entities;  // the DTD's entities, until it ends
  std::vector<std::size_t> value_lengths;  // of the attributes of the element being started
  std::vector<std::vector<Attribute>> spare;  // attribute lists given back (recycle)
  // The parse's stack, from the first `pump`; released after ~Impl has freed the parser, which
  // abandons a parse still switched out.
  std::optional<ParseStack> stack;
};

EventReader::EventReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EventReader::EventReader(std::string_view bytes, ReaderSettings settings, ReaderLimits limits)
    : impl_(std::make_unique<Impl>(bytes, settings, limits)) {}

EventReader EventReader::over_text(std::string text, ReaderSettings settings, ReaderLimits limits) {
  auto impl = std::make_unique<Impl>(std::string_view(), settings, limits);
  impl->owned = std::move(text);
  impl->input = impl->owned;
  impl->counter = PositionCounter(impl->input);
  return EventReader(std::move(impl));
}

EventReader::EventReader(EventReader&&) noexcept = default;
EventReader& EventReader::operator=(EventReader&&) noexcept = default;
EventReader::~EventReader() = default;

XmlEvent* EventReader::next() {
  Impl& r = *impl_;
  // The event handed out before is the caller's no longer: freed now, while it is in the cache,
  // rather than with the whole queue, and a start element's attribute list, unless the caller
  // moved it out, taken back before the next batch is parsed, which then fills it while it is
  // still in the cache.
  if (r.head > 0) {
    XmlEvent& done = r.queue[r.head - 1].event;
    if (auto* s = std::get_if<StartElement>(&done)) recycle(std::move(s->attributes));
    done.emplace<EndDocument>();
  }
  if (r.head == r.queue.size()) {
    if (!r.failed && !r.finished) r.pump();
    if (r.head == r.queue.size()) {
      if (r.failed) return nullptr;
      r.current = r.end_position;
      r.current_open = 0;
      r.end_event.emplace<EndDocument>();
      return &r.end_event;
    }
  }
  Impl::Item& item = r.queue[r.head++];
  r.current = item.offset;
  r.current_open = item.open;
  return &item.event;
}

void EventReader::skip_open_element() {
  Impl& r = *impl_;
  if (r.light || r.current_open == 0) return;
  // Still open in the parser, or its end is queued already (then so is all it holds).
  for (auto it = r.open_numbers.rbegin(); it != r.open_numbers.rend() && *it >= r.current_open; ++it) {
    if (*it == r.current_open) {
      r.light = r.current_open;
      return;
    }
  }
}

void EventReader::recycle(std::vector<Attribute>&& attributes) {
  if (attributes.capacity() == 0 || impl_->spare.size() >= kSpareLists) return;
  impl_->spare.push_back(std::move(attributes));
}

const ReaderError& EventReader::error() const { return impl_->error; }

TextPosition EventReader::position() const { return impl_->position_of(impl_->current); }

}  // namespace vel::xml::de
