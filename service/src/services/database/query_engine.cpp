/*
 * Turns one row of the operation tables plus the caller's arguments into a select, and runs a
 * select into JSON rows or into escaped JSON text. A nullopt select passes from the builders to
 * the runners, which then give an empty array without taking a connection. Both runners share one
 * stepping loop, so the first error ends either of them and the rows gathered so far are dropped.
 */
#include "services/database/query_engine.hpp"

#include <algorithm>
#include <limits>

#include "base/log.hpp"
#include "base/memory_meter.hpp"
#include "json/dump.hpp"
#include "base/text.hpp"

namespace vel::service::query {
namespace {

constexpr std::string_view kTarget = "sendraco::services::database";

}  // namespace

void push_counted(Json::array_t& rows, Json&& value) {
  rt::meter_check();
  rows.push_back(std::move(value));
}

std::optional<std::int64_t> json_integer(const Json& v) {
  // nlohmann's is_number_integer also holds for unsigned values, so this case must come first:
  // 2^63 would otherwise wrap negative instead of becoming 2^63 - 1.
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

namespace {

// Steps through the select's rows, handing each to `row` with the reader; the first error ends it.
template <class F>
Status each_row(db::Pool& pool, const entity::Select& sel, F&& row) {
  // Locals are destroyed in reverse order, so the lease outlasts the statement handle and the
  // reader on every return path.
  auto lease = pool.acquire();
  if (!lease) return std::move(lease).error();
  auto st = (*lease)->cached(sel.sql());
  if (!st) return std::move(st).error();
  sel.bind(**st);
  entity::RowReader reader(*sel.table, **st);
  for (;;) {
    auto more = (*st)->step();
    if (!more) return std::move(more).error();
    if (!*more) return {};
    if (auto s = row(reader, **st); !s) return s;
  }
}

}  // namespace

Result<Json> run_select(db::Pool& pool, const std::optional<entity::Select>& sel) {
  Json out = Json::array();
  if (!sel) return out;
  auto& arr = out.get_ref<Json::array_t&>();
  // The limit comes from the caller, so the space reserved up front stops at 1024 rows; a limit of
  // 5000 still returns up to 5000 as the array grows. The cast needs a limit that is not negative,
  // which json_count ensures.
  if (sel->limit) arr.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*sel->limit, 1024)));
  auto s = each_row(pool, *sel, [&](const entity::RowReader& reader, const db::Statement& st) -> Status {
    auto row = reader.read_json(st);
    if (!row) return std::move(row).error();
    push_counted(arr, std::move(*row));
    return {};
  });
  if (!s) return std::move(s).error();
  return out;
}

Result<std::string> run_select_escaped(db::Pool& pool, const std::optional<entity::Select>& sel) {
  std::string out = "[";
  if (sel) {
    auto s = each_row(pool, *sel, [&](const entity::RowReader& reader, const db::Statement& st) -> Status {
      rt::meter_check();  // a step of the making: it stops here when its meter says so
      // More than the opening bracket means a row is already there, so two rows give [row,row]
      // with no trailing comma.
      if (out.size() > 1) out += ',';
      return reader.append_json_escaped(st, out);
    });
    if (!s) return std::move(s).error();
  }
  out += ']';
  return out;
}

std::optional<entity::Select> lookup_select(const LookupSpec& spec, std::optional<std::int64_t> id,
                                            const std::vector<const std::optional<std::string>*>& texts) {
  entity::Select sel(spec.table());
  if (spec.id_column >= 0 && id) sel.add(spec.id_column, entity::Op::Equals, *id);
  for (std::size_t i = 0; i < spec.text_columns.size() && i < texts.size(); ++i) {
    const auto& t = *texts[i];
    if (!t) continue;
    if (spec.blank != BlankText::AsAnyText && text::only_white_space(*t)) {
      // Drops the whole select, including an id condition added above.
      if (spec.blank == BlankText::EndsEmpty) return std::nullopt;
      continue;
    }
    // The pattern holds the text as given, white space included.
    sel.add(spec.text_columns[i], entity::Op::Contains, *t);
  }
  if (spec.limit_100_without_condition && sel.where.empty()) sel.limit = 100;
  return sel;
}

std::optional<entity::Select> search_select(const SearchSpec& spec, const Json& filters) {
  entity::Select sel(spec.table());
  const bool is_object = filters.is_object();
  if (is_object) {
    // Walks the table's keys, not the caller's, so unknown keys are ignored. A value of the wrong
    // kind adds no condition: {"pou_type": 5} leaves the select unfiltered.
    for (const FilterKey& k : spec.keys) {
      auto it = filters.find(k.key);
      if (it == filters.end()) continue;
      const Json& v = *it;
      switch (k.kind) {
        case KeyKind::Text:
          if (!v.is_string()) break;
          if (k.blank_ends_empty && text::only_white_space(v.get_ref<const std::string&>())) return std::nullopt;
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
  // Reached when no key gave a condition. Under KeyBesidesPaging {"x": 1} ends empty while {} and
  // {"limit": 5} run; under NoKeys only {} ends empty. Filters that are not an object always run.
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
      return std::nullopt;
    }
  }
  return sel;
}

}  // namespace vel::service::query
