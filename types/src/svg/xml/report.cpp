#include "svg/xml/report.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "xml/diagnostic/position_tracker.hpp"
#include "xml/diagnostic/system.hpp"

namespace vel::types::svg::xml {

namespace dg = vel::xml::diagnostic;

namespace {

dg::ErrorKind kind_of(Fault f) {
  switch (f) {
    case Fault::syntax: return dg::ErrorKind::SyntaxError;
    case Fault::structure: return dg::ErrorKind::StructureMismatch;
    case Fault::value: return dg::ErrorKind::TypeConversionError;
    case Fault::missing_attribute: return dg::ErrorKind::AttributeError;
    case Fault::unexpected_element: return dg::ErrorKind::UnexpectedElement;
    case Fault::wrong_namespace: return dg::ErrorKind::NamespaceError;
  }
  return dg::ErrorKind::SyntaxError;
}

// A line as it may be shown: valid UTF-8, control characters other than tab as U+FFFD, at most
// `max` characters around byte `caret` (cut ends marked "..."); `caret` becomes the number of
// characters before it in the result.  The line is walked, not decoded into memory: once to count
// its characters and the caret's, then up to the window's last character, so that a drawing of one
// long line costs the window, not the line.
std::string shown(std::string_view line, std::size_t& caret, std::size_t max) {
  std::size_t count = 0;  // characters of the line
  std::size_t at = 0;     // characters that start before the caret: the caret's character
  for (std::size_t i = 0; i < line.size(); ++count) {
    at += i < caret;
    i += text::decode_utf8(line, i).len;
  }
  max = std::max<std::size_t>(max, 20);
  std::size_t first = at > max / 3 ? at - max / 3 : 0;
  const std::size_t last = std::min(count, first + max);
  if (last - first < max && last == count) first = last > max ? last - max : 0;
  std::string out;
  std::size_t column = 0;
  if (first > 0) {
    out += "...";
    column += 3;
  }
  std::size_t i = 0;  // the byte where character n starts
  for (std::size_t n = 0; n < first; ++n) i += text::decode_utf8(line, i).len;
  for (std::size_t n = first; n < last; ++n) {
    const text::Utf8Char c = text::decode_utf8(line, i);
    if (n == at) caret = column;
    const bool control = (c.cp < 0x20 && c.cp != '\t') || (c.cp >= 0x7F && c.cp <= 0x9F);
    if (control || c.cp == 0xFFFD) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(line.substr(i, c.len));
    }
    i += c.len;
    ++column;
  }
  if (at >= last) caret = column;
  if (last < count) out += "...";
  return out;
}

// The spaces (and tabs where the line has them) that put a caret under character `caret`.
std::string caret_line(std::string_view line, std::size_t caret) {
  std::string pad;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size() && column < caret;) {
    const text::Utf8Char c = text::decode_utf8(line, i);
    pad += c.cp == '\t' ? '\t' : ' ';
    i += c.len;
    ++column;
  }
  return pad + "^";
}

// The byte offset of character `column` (from 0) of the line that starts at byte `start`, or of the
// line's end when it is shorter.  The XML reader counts a line's characters, a multi-byte one as
// one; the diagnostics count bytes.
std::size_t column_offset(std::string_view source, std::size_t start, std::uint64_t column) {
  std::size_t i = start;
  for (std::uint64_t n = 0; n < column && i < source.size() && source[i] != '\n'; ++n)
    i += text::decode_utf8(source, i).len;
  return i;
}

// Where attribute `name` (as written) stands in the start tag that begins at `tag`, or npos.
std::size_t attribute_offset(std::string_view source, std::size_t tag, std::string_view name) {
  const std::size_t end = source.find('>', tag);
  const std::string_view start_tag = source.substr(tag, end == std::string_view::npos ? end : end - tag);
  for (std::size_t at = start_tag.find(name); at != std::string_view::npos; at = start_tag.find(name, at + 1)) {
    const char before = at > 0 ? start_tag[at - 1] : '<';
    if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
    std::size_t i = at + name.size();
    while (i < start_tag.size() && (start_tag[i] == ' ' || start_tag[i] == '\t' || start_tag[i] == '\n' ||
                                    start_tag[i] == '\r'))
      ++i;
    if (i < start_tag.size() && start_tag[i] == '=') return tag + at;
  }
  return std::string_view::npos;
}

std::vector<dg::Suggestion> own_suggestions(const Failure& f, dg::Locale locale) {
  const bool en = locale == dg::Locale::English;
  std::vector<dg::Suggestion> s;
  if (f.fault == Fault::missing_attribute) {
    if (!f.meant.empty()) {
      s.push_back(dg::Suggestion{en ? "Did you mean `" + f.attribute + "`? Rename the attribute `" + f.meant + "`."
                                    : "是否应为 `" + f.attribute + "`？请将属性 `" + f.meant + "` 改名。",
                                 f.attribute + "=" + text::debug_quoted(f.meant_value),
                                 dg::SuggestionKind::ChangeAttribute});
    } else {
      s.push_back(dg::Suggestion{en ? "Add the attribute `" + f.attribute + "` to the element"
                                    : "为该元素添加属性 `" + f.attribute + "`",
                                 std::nullopt, dg::SuggestionKind::ChangeAttribute});
    }
  }
  return s;
}

dg::DiagnosticError diagnose_with(const dg::DiagnosticSystem& system, const Failure& failure,
                                  std::string_view source) {
  const dg::DiagnosticConfig& config = system.config();
  const dg::PositionTracker tracker{std::string(source)};
  const auto& starts = tracker.line_starts();

  const std::size_t row = std::min<std::size_t>(failure.at.row, starts.size() - 1);
  std::size_t offset = column_offset(source, starts[row], failure.at.column);
  if (!failure.attribute.empty() && failure.fault == Fault::value) {
    const std::size_t a = attribute_offset(source, offset, failure.attribute);
    if (a != std::string_view::npos) offset = a;
  }
  const std::size_t line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  dg::XmlPosition position{line, offset - starts[line - 1] + 1, offset};

  dg::XmlContext context;
  context.element_path = failure.path;
  const std::size_t max = static_cast<std::size_t>(config.max_snippet_length);
  const std::uint64_t radius = std::max<std::uint64_t>(1, config.max_context_lines / 2);
  for (std::string_view t : tracker.centred_context_views(position, radius)) {
    std::size_t none = 0;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    context.surrounding_lines.push_back(shown(t, none, max));
  }
  if (const auto text = tracker.line_content_view(line)) {
    std::size_t caret = static_cast<std::size_t>(position.column - 1);
    const std::string s = shown(*text, caret, max);
    // The formatter indents the snippet's first line by four spaces; the caret line follows suit.
    context.content_snippet = s + "\n    " + caret_line(s, caret);
  }

  dg::DiagnosticError e = system.create_error(kind_of(failure.fault), position, std::move(context), failure.message);
  if (config.enabled && config.include_suggestions) {
    std::vector<dg::Suggestion> own = own_suggestions(failure, config.locale);
    e.suggestions.insert(e.suggestions.begin(), own.begin(), own.end());
    e.sort_suggestions_by_priority();
    if (e.suggestions.size() > config.max_suggestions) e.suggestions.resize(config.max_suggestions);
  }
  return e;
}

}  // namespace

dg::DiagnosticError diagnose(const Failure& failure, std::string_view source) {
  return diagnose_with(dg::create_diagnostic_system(), failure, source);
}

std::string report(const Failure& failure, std::string_view source, bool terminal) {
  const dg::DiagnosticSystem system = dg::create_diagnostic_system();
  const dg::DiagnosticError e = diagnose_with(system, failure, source);
  std::string text = failure.text;
  if (!system.config().enabled) return text;
  text += "\n\n";
  text += terminal && system.config().color_output ? system.formatter().format_with_colors(e)
                                                    : system.formatter().format_error(e);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace vel::types::svg::xml
