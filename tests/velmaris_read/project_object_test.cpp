// velmaris-read with the project object envelope, its payload union and the HMI document chain:
// every type is listed, and an envelope around an HMI page reads through the program.
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

TEST(VelmarisReadProjectObject, ListsEveryType) {
  expect_listed({"HmiDocument", "HmiWidget", "HmiWidgetCatalog", "HmiWindow", "TObject", "TObjectEnum",
                 "WidgetTypeDefinition"});
}

TEST(VelmarisReadProjectObject, ReadsEnvelopesAndPayloads) {
  const ReadCase cases[] = {
      {"TObjectEnum", R"({"Unknown": null})", 0, "Unknown\n", ""},
      {"TObjectEnum", R"("Folder")", 1, "", "invalid type: unit variant, expected newtype variant at line 1 column 8\n"},
      {"TObject",
       R"([1, "HmiPage", "Main", "", "hmi_page", 660, "hmi/Main", {"HmiPage": {"name": "Main", "widgets": []}}, "", null])",
       0,
       "TObject { version: 1, typ: HmiPage, name: \"Main\", description: \"\", schema: hmi_page, schema_version: 660, "
       "filename: \"hmi/Main\", object: HmiPage(HmiWindow { size: None, position: None, name: Some(\"Main\"), "
       "thumbnail: None, description: None, theme: None, widgets: [], remote_id: None, synced: None }), md5: \"\", "
       "readonly: None }\n",
       ""},
      {"HmiWidget", R"(["w", "Button", {"children": []}, [], []])", 1, "",
       "invalid length 5, expected struct HmiWidget with 6 elements at line 1 column 41\n"},
  };
  expect_reads(cases);
}

}  // namespace
}  // namespace vel::testing
