// How deeply the internal general entities of a document's DTD nest when expanded: expat expands
// an entity that references another by recursion on the stack of the parse, without a bound of
// its own, so a long enough chain of declarations (tens of thousands) overflows the stack.  The
// reader collects the declarations and refuses the document at the end of its DTD when the
// deepest chain is too deep.
//
// A cycle of references is not counted around: expat refuses a recursive reference when it is
// met, and a cycle that no reference enters is harmless.
//
// Thread safety: a value used by one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel::xml::de {

class EntityNesting {
 public:
  // An internal general entity `name` with replacement text `value` (the first declaration of a
  // name binds, as in XML).
  void declare(std::string_view name, std::string_view value);
  // The most entities open at once when any declared entity is expanded (0: none declared).
  std::size_t deepest() const;

 private:
  std::unordered_map<std::string, std::size_t> index_;  // name -> entity number
  std::vector<std::vector<std::string>> references_;    // per entity, the names its text references
};

}  // namespace vel::xml::de
