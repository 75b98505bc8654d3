/*
 * Supplies the default text forms of the two row queries. Each awaits its virtual JSON
 * counterpart, then dumps the rows compactly and escapes that text without adding the surrounding
 * quotes; an error passes through in place of the text.
 */
#include "services/database/interface.hpp"

#include "json/dump.hpp"
#include "json/write.hpp"

namespace vel::service {

namespace {
Result<std::string> dumped(Result<Json> rows) {
  if (!rows) return std::move(rows).error();
  std::string out;
  json::append_escaped(out, json::dump_compact(*rows));
  return out;
}
}  // namespace

rt::Task<Result<std::string>> DatabaseServiceInterface::get_pou_escaped(OptId pou_id, OptText name) {
  auto rows = co_await get_pou(pou_id, std::move(name));
  co_return dumped(std::move(rows));
}

rt::Task<Result<std::string>> DatabaseServiceInterface::search_pous_escaped(Json filters) {
  auto rows = co_await search_pous(std::move(filters));
  co_return dumped(std::move(rows));
}

}  // namespace vel::service
