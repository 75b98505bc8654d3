#include "svg/xml/tables.hpp"

#include <algorithm>

namespace vel::types::svg::xml {

namespace {

// The order of the name tables: namespace, then length, then text (NameIndex).
bool name_less(Ns a_ns, std::string_view a, Ns b_ns, std::string_view b) {
  if (a_ns != b_ns) return a_ns < b_ns;
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

template <class E>
bool entry_less(const E& a, const E& b) {
  return name_less(a.ns, a.local, b.ns, b.local);
}

// The index of a sorted table: the runs follow the table's order, so each begins where the first
// entry of its run or of a later one stands.
template <class E>
NameIndex index_of(const std::vector<E>& sorted) {
  NameIndex index;
  const std::size_t runs = k_namespace_count * NameIndex::kLengths;
  index.starts.resize(runs + 1);
  std::size_t i = 0;
  for (std::size_t run = 0; run < runs; ++run) {
    while (i < sorted.size() && NameIndex::run(sorted[i].ns, sorted[i].local.size()) < run) ++i;
    index.starts[run] = static_cast<std::uint16_t>(i);
  }
  index.starts[runs] = static_cast<std::uint16_t>(sorted.size());
  return index;
}

template <class E>
std::pair<const E*, const E*> name_range(const std::vector<E>& sorted, const NameIndex& index, Ns ns,
                                         std::string_view local) {
  const std::size_t run = NameIndex::run(ns, local.size());
  const E* first = sorted.data() + index.starts[run];
  const E* last = sorted.data() + index.starts[run + 1];
  // Within a run the names differ in their texts only, but for the longest run's lengths.
  const E* lo = first;
  while (lo != last && std::string_view(lo->local) != local) ++lo;
  const E* hi = lo;
  while (hi != last && std::string_view(hi->local) == local) ++hi;
  return {lo, hi};
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------------

int RecordForm::find_attribute(Ns ns, std::string_view local) const {
  const auto [lo, hi] = name_range(attributes, attribute_index, ns, local);
  return lo == hi ? -1 : lo->field;
}

std::pair<const ChildEntry*, const ChildEntry*> RecordForm::find_children(Ns ns, std::string_view local) const {
  return name_range(children, child_index, ns, local);
}

void RecordForm::sort() {
  std::sort(attributes.begin(), attributes.end(), entry_less<AttributeEntry>);
  // A record-typed field (variant -1) comes before the union variants of the same name.
  std::stable_sort(children.begin(), children.end(), [](const ChildEntry& a, const ChildEntry& b) {
    if (a.ns != b.ns || a.local != b.local) return entry_less(a, b);
    return (a.variant < 0) > (b.variant < 0);
  });
  attribute_index = index_of(attributes);
  child_index = index_of(children);
}

int UnionForm::find_variant(Ns ns, std::string_view local) const {
  const auto [lo, hi] = name_range(variants, variant_index, ns, local);
  return lo == hi ? -1 : lo->variant;
}

void UnionForm::sort() {
  std::sort(variants.begin(), variants.end(), entry_less<ChildEntry>);
  variant_index = index_of(variants);
}

}  // namespace vel::types::svg::xml
