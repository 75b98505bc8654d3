// One small fixture per record of the shared-types utilities, read and printed by velmaris-read.
#include <gtest/gtest.h>

#include "process.hpp"

namespace vel::testing {
namespace {

// Feeds one JSON text per table row to a fresh run of the reader program and compares its exit
// status and printed text with the row. The type name goes in as the sole argument and the JSON
// through standard input, so a new record needs only a new row.
TEST(SharedTypesRead, EveryRecordReadsAndPrints) {
  struct Case {
    const char* type;
    const char* input;
    // Expected exit status: 0 when the input is read and printed, 1 when it is rejected.
    int status;
    const char* output;  // standard output on success, standard error otherwise
  };
  // Rows cover objects read by key and arrays read by position. Optional fields left out print as
  // None, while a missing required one is an error placed where the object ends: in
  // {"code":"X","message":"m"} the closing brace is column 26. The last row shows that a repeated
  // key is accepted.
  const Case cases[] = {
      {"TamroError", R"({"code":"RTE-IO-001","severity":"high","message":"插件运行失败","details":"共享内存未初始化"})", 0,
       R"(TamroError { code: ErrorCode("RTE-IO-001"), severity: high, message: "插件运行失败", )"
       R"(details: Some("共享内存未初始化"), source: None, timestamp: None, context: {} })"},
      {"TamroError", R"({"code":"X","message":"m"})", 1, "missing field `severity` at line 1 column 26"},
      {"ErrorDefinition", R"(["IDE-IO-001","文件读写失败","high",true])", 0,
       R"(ErrorDefinition { code: ErrorCode("IDE-IO-001"), summary: "文件读写失败", severity: high, retryable: true })"},
      {"ErrorMeta", R"({"module":"lib","context":{"id":1}})", 0,
       R"(ErrorMeta { module: Some("lib"), operation: None, context: {"id": Number(1)} })"},
      {"ErrorSeverity", R"("critical")", 0, "critical"},
      {"TamroDeviceIdentity",
       R"({"vendor":"V","product":"TAMRO-PLC","serialNumber":"1","firmwareVersion":"1.0","deviceName":"d",)"
       R"("deviceType":1,"status":0})",
       0,
       R"(TamroDeviceIdentity { vendor: "V", product: "TAMRO-PLC", serialNumber: "1", firmwareVersion: "1.0", )"
       R"(deviceName: "d", deviceType: 1, status: 0, deviceModel: None, capabilities: None, runningStatus: None, )"
       R"(cpuUsage: None, memoryUsage: None, uptime: None, httpApiPort: None, mcpPort: None })"},
      {"TamroEnvelope", R"({"type":"plc.command","version":"1.0","source":"tamro-ide","ts":"t","payload":[1]})", 0,
       R"(TamroEnvelope { type: "plc.command", version: "1.0", correlationId: None, source: "tamro-ide", ts: "t", )"
       R"(payload: Array [Number(1)] })"},
      {"SharedMemorySegment", R"({"name":"io area","size":4096,"role":"Writer"})", 0,
       "SharedMemorySegment { name: io area, size: 4096, role: Writer, persistence_path: None }"},
      {"SharedMemoryRole", R"("ReaderWriter")", 0, "ReaderWriter"},
      {"PluginState", R"({"Paused":null})", 0, "Paused"},
      {"PluginRunMode", R"("process_isolated")", 0, "process_isolated"},
      {"DiagnosticInfo", R"(["a.st",3,7,40,2,"missing semicolon","m","f"])", 0,
       R"(DiagnosticInfo { file_name: "a.st", line: 3, column: 7, offset: 40, severity: 2, )"
       R"(spelling: "missing semicolon", message: "m", full_message: "f" })"},
      {"TamroMbMaster", R"([1,100,10,"",false,false,false,false,false,[{"i_func":3},[]],null])", 0,
       R"(TamroMbMaster { i_unit_number: 1, i_response_timeout: 100, i_time_between_frames: 10, transmission: "", )"
       R"(extended_channel_config: false, optimization_on: false, ascii_supported: false, )"
       R"(autorestartcommunication: false, use_extended_function_codes: false, )"
       R"(reqs: [TamroMbRequest, TamroMbRequest], master: None })"},
      {"TamroMbRequest", R"({"i_slave_id":1,"i_slave_id":2})", 0, "TamroMbRequest"},
  };
  for (const auto& c : cases) {
    // A process per row keeps one record's outcome from affecting the next.
    Process p({.exe = VELMARIS_READ_PATH, .args = {c.type}});
    p.write_stdin(c.input);
    // The inputs carry no final newline, so closing the pipe is what marks their end; it has to
    // come before the wait.
    p.close_stdin();
    // An empty result from the bounded wait becomes -1, which no row expects, so it fails the
    // check instead of passing for an exit status.
    EXPECT_EQ(p.wait(30s).value_or(-1), c.status) << c.type;
    // The whole stream is compared, so extra text fails too; the newline that ends the output is
    // added here and kept out of the table.
    EXPECT_EQ(c.status == 0 ? p.out() : p.err(), std::string(c.output) + "\n") << c.type;
  }
}

}  // namespace
}  // namespace vel::testing
