// velmaris-read with the records of the IEC project model: every type is listed, and a read
// through the program applies the family's nesting rule unasked.
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

// The listing test looks for the type names, and the read test feeds small documents to the
// program and compares status and both output streams. Both leave running the program to the
// shared helpers. The reads concentrate on edge cases: overflow, repeated and undeclared keys,
// absent fields, nesting depth, and records held inside unions.
TEST(VelmarisReadProjectModel, ListsEveryType) {
  expect_listed({"Derived", "EnumType", "EnumValue", "InstanceTree", "InstanceType",
                 "InstanceVariable", "PaVarList", "PbValue", "PdGatewayMsg", "PdObjectGateway",
                 "PfAccessType", "PfAccessVariableType", "PfConfigVariableType", "PfDeviceConnector",
                 "PfElement", "PfParameter", "PfPouInstance", "PfValue", "PfVarListAccess",
                 "PfVarListConfig", "PfVarListGlobal", "PouIL", "PouLanguage", "PouLanguageEnum",
                 "PouStructText", "StructMember", "StructType", "SubrangeSigned", "TConfiguration",
                 "TDataType", "TDataTypeEnum", "TPouType", "TProject", "TResource", "TTask",
                 "TVarCat", "TVariable", "TaskType", "TmAddData", "WatchDog"});
}

TEST(VelmarisReadProjectModel, ReadsAndPrintsWithTheFamilyRules) {
  // One array more than the record's own level leaves room for. The prefix {"x": takes 5
  // characters, so the 127th bracket, which opens level 128, stands at the reported column 132.
  const std::string skipped_127 = std::string(127, '[') + std::string(127, ']');
  // 1e39 is beyond a 32-bit float's largest value, about 3.4e38, and reads as inf instead of
  // failing. PbValue takes the key "v" twice and prints only its name. The TResource row has
  // "tasks" but no "task", and the error comes at the closing brace, column 54, once no more keys
  // can follow.
  const ReadCase cases[] = {
      {"TDataTypeEnum", R"({"Real":1e39})", 0, "Real(inf)\n", ""},
      {"TDataTypeEnum", R"("Bool")", 1, "", "invalid type: unit variant, expected newtype variant at line 1 column 6\n"},
      {"PbValue", R"({"v":1,"v":2})", 0, "PbValue\n", ""},
      {"WatchDog", R"([true,500])", 0, "WatchDog { enabled: Some(true), timeout: Some(500) }\n", ""},
      {"WatchDog", R"({"x":)" + skipped_127 + "}", 1, "", "recursion limit exceeded at line 1 column 132\n"},
      // The project's family counts skipped levels: its own object and 127 skipped arrays are 128.
      {"TProject", R"({"x":)" + skipped_127 + "}", 1, "", "recursion limit exceeded at line 1 column 132\n"},
      {"TResource", R"({"name":"R","tasks":[],"global_vars":[],"add_data":[]})", 1, "",
       "missing field `task` at line 1 column 54\n"},
      {"PdObjectGateway",
       R"({"monitor_list":[],"control_list":[],"server":{"Aliyun":["plant-7","s3cret","mqtt://a:1883",5]}})", 0,
       R"(PdObjectGateway { monitor_list: [], control_list: [], server: Some(Aliyun(ServerAliyun { username: "plant-7", )"
       R"(password: <redacted>, url: "mqtt://a:1883", wait_time: 5 })) })"
       "\n",
       ""},
      {"Msg",
       R"({"text":"vars","from":"velmaris","to":"quessaril","msg":{"VariableList":[)"
       R"(["x","VarGlobal",{},null,null,"%MW0",{"Word":7},null,null,0,1]]}})",
       0,
       R"(Msg { text: "vars", from: velmaris, to: quessaril, msg: VariableList([TVariable { name: "x", )"
       R"(io_type: VarGlobal, init_value: Some(PbValue), retain: None, constant: None, location: "%MW0", )"
       R"(var_type: Word(7), documentation: None, persistent: None, order_num: 0, line: 1 }]) })"
       "\n",
       ""},
  };
  // Each row is a separate run of the program, so nothing carries over from one read to the next.
  expect_reads(cases);
}

}  // namespace
}  // namespace vel::testing
