#include "services/database/query_engine.hpp"

#include <algorithm>
#include <limits>

#include "base/log.hpp"

namespace vel::service::query {
namespace {

constexpr std::string_view kTarget = "sendraco::services::database";

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_blank(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c;
    std::size_t n;
    if (b < 0x80) {
      c = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else {
      return false;  // four-byte characters hold no white space
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!white_space(c)) return false;
    i += n;
  }
  return true;
}

std::optional<std::int64_t> json_integer(const Json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(u > max ? max : u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> json_count(const Json& v) {
  auto i = json_integer(v);
  if (!i || *i < 0) return std::nullopt;
  return i;
}

Result<Json> run_select(db::Pool& pool, const entity::Select& sel) {
  auto lease = pool.acquire();
  if (!lease) return std::move(lease).error();
  auto st = (*lease)->cached(sel.sql());
  if (!st) return std::move(st).error();
  sel.bind(**st);
  entity::RowReader reader(*sel.table, **st);
  Json out = Json::array();
  auto& arr = out.get_ref<Json::array_t&>();
  if (sel.limit) arr.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*sel.limit, 1024)));
  entity::Row row;  // one buffer for every row; to_json moves the values out
  for (;;) {
    auto more = (*st)->step();
    if (!more) return std::move(more).error();
    if (!*more) break;
    if (auto s = reader.read_into(**st, row); !s) return std::move(s).error();
    arr.push_back(entity::to_json(std::move(row)));
  }
  return out;
}

Result<Json> run_lookup(db::Pool& pool, const LookupSpec& spec, std::optional<std::int64_t> id,
                        const std::vector<const std::optional<std::string>*>& texts) {
  entity::Select sel(spec.table());
  if (spec.id_column >= 0 && id) sel.add(spec.id_column, entity::Op::Equals, *id);
  for (std::size_t i = 0; i < spec.text_columns.size() && i < texts.size(); ++i) {
    const auto& t = *texts[i];
    if (!t) continue;
    if (spec.blank != BlankText::AsAnyText && is_blank(*t)) {
      if (spec.blank == BlankText::EndsEmpty) return Json::array();
      continue;
    }
    // The pattern holds the text as given, white space included.
    sel.add(spec.text_columns[i], entity::Op::Contains, *t);
  }
  if (spec.limit_100_without_condition && sel.where.empty()) sel.limit = 100;
  return run_select(pool, sel);
}

Result<Json> run_search(db::Pool& pool, const SearchSpec& spec, const Json& filters) {
  entity::Select sel(spec.table());
  const bool is_object = filters.is_object();
  if (is_object) {
    for (const FilterKey& k : spec.keys) {
      auto it = filters.find(k.key);
      if (it == filters.end()) continue;
      const Json& v = *it;
      switch (k.kind) {
        case KeyKind::Text:
          if (!v.is_string()) break;
          if (k.blank_ends_empty && is_blank(v.get_ref<const std::string&>())) return Json::array();
          sel.add(k.column, k.op, v.get<std::string>());
          break;
        case KeyKind::Integer:
          if (auto i = json_integer(v)) sel.add(k.column, k.op, *i);
          break;
        case KeyKind::Boolean:
          if (v.is_boolean()) sel.add(k.column, k.op, v.get<bool>());
          break;
      }
    }
    if (auto it = filters.find("limit"); it != filters.end()) sel.limit = json_count(*it);
    if (spec.offset)
      if (auto it = filters.find("offset"); it != filters.end()) sel.offset = json_count(*it);
  }
  if (sel.where.empty() && is_object) {
    bool empty = false;
    if (spec.empty_rule == EmptyRule::KeyBesidesPaging) {
      for (const auto& el : filters.items())
        if (el.key() != "limit" && el.key() != "offset") empty = true;
    } else if (spec.empty_rule == EmptyRule::NoKeys) {
      empty = filters.empty();
    }
    if (empty) {
      log::debug(kTarget, spec.empty_message);
      return Json::array();
    }
  }
  return run_select(pool, sel);
}

}  // namespace vel::service::query
