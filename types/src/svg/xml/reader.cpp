#include "svg/xml/reader.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"
#include "svg/xml/tables.hpp"

namespace vel::types::svg::xml {

namespace {

// The edit distance of two short names (insertions, deletions, substitutions, transpositions of
// neighbours), capped at 3.
std::size_t distance(std::string_view a, std::string_view b) {
  if (a.size() > b.size() + 3 || b.size() > a.size() + 3) return 3;
  std::vector<std::size_t> prev2(b.size() + 1), prev(b.size() + 1), cur(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cur[j] = std::min(cur[j], prev2[j - 2] + 1);
    }
    prev2.swap(prev);
    prev.swap(cur);
  }
  return std::min<std::size_t>(prev[b.size()], 3);
}

}  // namespace

// ---- reader ----------------------------------------------------------------------------------------

void Reader::begin_document(const de::StartElement& root) { unqualified_svg_ = !root.name.namespace_uri; }

Ns Reader::element_ns(const de::QName& name) {
  if (!name.namespace_uri) return unqualified_svg_ ? Ns::svg : Ns::none;
  return attribute_ns(name);
}

Ns Reader::attribute_ns(const de::QName& name) {
  const std::string* uri = name.namespace_uri.get();
  if (!uri) return Ns::none;
  // The reader shares one copy of each namespace URI between the names of a document.
  if (uri != cached_uri_) {
    cached_uri_ = uri;
    cached_ns_ = namespace_of(*uri);
  }
  return cached_ns_;
}

bool Reader::fail(Fault fault, std::string message) {
  if (failure_) return false;
  Failure f;
  f.fault = fault;
  f.text = de_.fmt_err(message);
  f.message = std::move(message);
  f.at = de_.position();
  f.path = de_.element_path();
  failure_ = std::move(f);
  return false;
}

bool Reader::fail_value(const de::Attribute& a, std::string_view expected) {
  std::string m = "invalid value ";
  // Only the start of a long value: the message names it, the drawing holds it.
  constexpr std::size_t k_shown = 80;
  const std::string_view v(a.value);
  text::append_debug_quoted(m, v.size() > k_shown ? v.substr(0, k_shown) : v);
  if (v.size() > k_shown) m += "...";
  m += " for attribute `";
  m += a.name.written();
  m += "`, expected ";
  m += expected;
  fail(Fault::value, std::move(m));
  if (failure_) failure_->attribute = a.name.written();
  return false;
}

bool Reader::fail_missing(const de::StartElement& element, const FieldForm& field, const RecordForm& form) {
  std::string meant, meant_value;
  std::size_t best = 3;
  for (const de::Attribute& a : element.attributes) {
    const Ns ns = attribute_ns(a.name);
    if (ns != field.name.ns || form.find_attribute(ns, a.name.local_name) >= 0) continue;
    const std::size_t d = distance(a.name.local_name, field.name.local);
    if (d < best && d < field.name.local.size()) {
      best = d;
      meant = a.name.written();
      meant_value = a.value;
    }
  }
  fail(Fault::missing_attribute, "missing attribute `" + field.written + "`");
  if (failure_) {
    failure_->attribute = field.written;
    failure_->meant = std::move(meant);
    failure_->meant_value = std::move(meant_value);
  }
  return false;
}

bool Reader::fail_reader(const Error& e) {
  if (failure_) return false;
  Failure f;
  f.text = e.text();
  const de::ReaderError& re = de_.reader_error();
  if (!re.message.empty()) {
    f.fault = Fault::syntax;
    f.message = re.message;
    f.at = re.position;
  } else {
    f.fault = Fault::structure;
    f.message = e.text();
    f.at = de_.position();
  }
  f.path = de_.element_path();
  failure_ = std::move(f);
  return false;
}

bool Reader::skip_element() {
  if (auto r = de_.skip_element(); !r) return fail_reader(r.error());
  return true;
}

bool Reader::read_text_content(std::string* text) {
  if (!text) return skip_element();
  auto r = de_.read_text();
  if (!r) return fail_reader(r.error());
  *text += *r;
  return true;
}

}  // namespace vel::types::svg::xml
