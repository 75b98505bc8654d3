// velmaris-read with the project object envelope and its payload union: both are listed, and an
// envelope reads through the program.
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

TEST(VelmarisReadProjectObject, ListsEveryType) { expect_listed({"TObject", "TObjectEnum"}); }

TEST(VelmarisReadProjectObject, ReadsEnvelopesAndPayloads) {
  const ReadCase cases[] = {
      {"TObjectEnum", R"({"Unknown": null})", 0, "Unknown\n", ""},
      {"TObjectEnum", R"("Folder")", 1, "", "invalid type: unit variant, expected newtype variant at line 1 column 8\n"},
      {"TObject", R"([1, "Folder", "lib", "", "folder", 1, "lib", {"Folder": {"x": 1}}, "", true])", 0,
       "TObject { version: 1, typ: Folder, name: \"lib\", description: \"\", schema: folder, schema_version: 1, "
       "filename: \"lib\", object: Folder(TFolder), md5: \"\", readonly: Some(true) }\n",
       ""},
  };
  expect_reads(cases);
}

}  // namespace
}  // namespace vel::testing
