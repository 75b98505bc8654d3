// velmaris-read with the HMI instance-data records, the value sources, the property kinds and the
// IEC 61499 system objects: every type is listed, and reads through the program keep the rules of
// each record (lower-case JSON names printed capitalised, the parent key each record declares).
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

TEST(VelmarisReadHmiIec61499, ListsEveryType) {
  expect_listed({"BatchWrite", "BehaviorBinding", "CommLink", "CommSegment", "DeploymentMapping",
                 "FbGroup", "FunctionBlockInstance", "HmiAlarmSeverity", "HmiAlarmStatusSettings",
                 "HmiAttributeScope", "HmiBehavior", "HmiBehaviorType", "HmiDataToValueSettings", "HmiDataToValueType",
                 "HmiGetAttributeValueSettings", "HmiGetValueAction", "HmiGetValueSettings",
                 "HmiProperty", "HmiPropertyType", "HmiRpcSettings", "HmiTelemetryValueSettings", "HmiTheme",
                 "IecResource", "PbLcdRotation", "Position", "PropertyValue", "Size",
                 "StateMapping", "SubApplication", "WriteAction"});
}

TEST(VelmarisReadHmiIec61499, ReadsAndPrintsWithTheRecordsRules) {
  const ReadCase cases[] = {
      {"WriteAction", R"("toggle")", 0, "Toggle\n", ""},
      {"WriteAction", R"("Toggle")", 1, "",
       "unknown variant `Toggle`, expected one of `set`, `toggle`, `increment` at line 1 column 8\n"},
      {"HmiPropertyType", R"({"number": {"min": 0, "max": null}})", 0,
       "Number { min: Some(0.0), max: None, step: None }\n", ""},
      {"HmiPropertyType", R"({"custom": "gauge"})", 0, "Custom(\"gauge\")\n", ""},
      {"Size", "[1, -2.5]", 0, "Size { width: 1.0, height: -2.5 }\n", ""},
      {"CommLink",
       R"({"name": "l", "schema_type": "configuration", "filename": "f", "parent_file_name": "p", )"
       R"("parent_save_name": "ignored", "plugin": "x", "segment_name": "s", "comm_resource": "r"})",
       0,
       "CommLink { name: \"l\", schema_type: configuration, filename: \"f\", parent_schema_type: None, "
       "parent_file_name: Some(\"p\"), plugin: \"x\", segment_name: \"s\", comm_resource: \"r\", "
       "comment: None }\n",
       ""},
  };
  expect_reads(cases);
}

}  // namespace
}  // namespace vel::testing
