// velmaris-read with the device, field-bus and gateway records: every type is listed, and one small
// document per top-level record reads and prints (passwords as the placeholder), or fails with the
// reader's positioned error.
#include <gtest/gtest.h>

#include "run_read.hpp"

namespace vel::testing {
namespace {

// Both tests start the built program anew for each run and compare what it prints, so they cover
// the command line as well as the readers. The first asks for the list of type names; the second
// walks a table, passing each row's type as the argument and its document on standard input. A
// row's expected status decides whether its text is compared with standard output or with standard
// error. The rows are independent, so one can be added or moved without touching the others.
TEST(VelmarisReadDeviceRecords, ListsEveryType) {
  const ToolRun r = run_tool({"--list"});
  // If the listing itself failed, stop here instead of reporting each name as missing.
  ASSERT_EQ(r.status, 0);
  for (const char* name :
       {"AuthenticationType", "ByteOrder", "DataPoint", "ExternalDeviceProtocol", "ExternalDeviceRequest",
        "ExternalDeviceRequestType", "ExternalDeviceType", "FbSerial", "OpcUaAuthentication", "OpcUaClient",
        "OpcUaNode", "OpcUaServer", "OpcUaServerStatus", "PbEthernet", "PbPlc", "PbSerialMode", "PbState",
        "RegisterType", "SOEM", "SOES", "Server", "ServerAliyun", "ServerThingsBoard", "SoftwareVersion",
        "TamroDevice", "TamroMbDataType", "TamroMbInterface", "TamroMbInterfaceConfig", "TamroMbMasterConfig",
        "TamroMbMasterTcp", "TamroMbMasterTcpConfig", "TamroMbRegion", "TamroMbRegionType", "TamroMbRequestConfig",
        "TamroMbRtu", "TamroMbSlaveConfig", "TypedLocation", "external_device_request::DataType"}) {
    // The line breaks on both sides make this a whole-line match: "Server" is not satisfied by
    // "ServerAliyun". The one put before the output lets the very first line match too.
    EXPECT_NE(("\n" + r.out).find("\n" + std::string(name) + "\n"), std::string::npos) << name;
  }
}

// Records are given both as objects, matched by key, and as arrays, matched by field order. Some
// rows leave fields out to pin down what is then printed: the TamroMbSlaveConfig array has 9
// values for 10 fields and prints "ports: []", and the TamroDevice object prints None for its
// absent names. Others pin down ranges: a port of 70000 and an rx_timeout of 4294967296, one more
// than 32 bits hold, are both accepted.
TEST(VelmarisReadDeviceRecords, ReadsOneDocumentPerRecord) {
  // The short OpcUaServer array holds 9 values, yet its error says length 10. The tenth field,
  // status, may be left out, as the object row before it shows; the eleventh, nodes, may not, so
  // the count stops at 10. Column 88 is the array's closing bracket. In the Aliyun row client_id
  // is read without being printed, and PbEthernet accepts unrelated content and prints its bare
  // name.
  const struct {
    const char* type;
    const char* input;
    // Written without the final line break, which the comparison below adds.
    const char* out;  // printed form, or (status 1) the error on standard error
    int status = 0;
  } cases[] = {
      {"TamroMbMasterConfig", R"([-1,1000,10,"",false,true,false,true,false,[],{"TCP":{"ip":"","port":70000}}])",
       "TamroMbMasterConfig { i_unit_number: -1, i_response_timeout: 1000, i_time_between_frames: 10, "
       "transmission: \"\", extended_channel_config: false, optimization_on: true, ascii_supported: false, "
       "autorestartcommunication: true, use_extended_function_codes: false, reqs: [], master: "
       "Some(TCP(TamroMbMasterTcpConfig { ip: \"\", port: 70000 })) }"},
      {"TamroMbSlaveConfig", R"([1,2,false,false,0,0,true,false,[["hr","MbHolding",0,100]]])",
       "TamroMbSlaveConfig { i_unit_number: 1, slave_id: 2, optimization_on: false, update_able_holding: false, "
       "distinct_bit_areas: 0, data_model_options: 0, close_tcp_socket_at_timeout: true, "
       "serial_gateway_enabled: false, regions: [TamroMbRegion { name: \"hr\", type: MbHolding, start: 0, "
       "size: 100 }], ports: [] }"},
      {"FbSerial", R"([1,9600,8,1,-1,true,"SerialFrameRecIng",0,0,4294967296,0,0,0,0,8,8,"Frame",[1,2]])",
       "FbSerial { i_com_port: 1, i_baud_rate: 9600, i_data_bits: 8, i_stop_bits: 1, i_parity: -1, "
       "x_enable: true, x_state: SerialFrameRecIng, x_tx_counter: 0, x_rx_counter: 0, rx_timeout: 4294967296, "
       "rx_time: 0, rx_buf_write: 0, rx_buf_read: 0, byte_time: 0, rx_buf_size: 8, tx_buf_size: 8, "
       "mode: Frame, rx_buf: [1, 2] }"},
      {"TamroDevice", R"({"protocol":"ProtocolIoLink","connector":[],"requests":[["r","",-1,1,[],[],"RequestWrite"]]})",
       "TamroDevice { name: None, description: None, vendor: None, device_type: None, order_no: None, "
       "device_id: None, object_id: None, version: None, protocol_file_name: None, protocol: "
       "Some(ProtocolIoLink), connector: [], requests: [ExternalDeviceRequest { name: \"r\", description: \"\", "
       "start_address: -1, size: 1, variable_uuids: [], variable_indexes: [], type: RequestWrite, "
       "register_type: None, function_code: None, data_type: None, byte_order: None, scale_factor: None, "
       "offset: None, poll_cycle_ms: None, variable_name: None }] }"},
      {"Server", R"({"Aliyun":{"username":"u","password":"hunter2","url":"iot.example","client_id":"c","wait_time":3}})",
       "Aliyun(ServerAliyun { username: \"u\", password: <redacted>, url: \"iot.example\", wait_time: 3 })"},
      {"DataPoint", R"(["uuid-1","temperature",0.5])",
       "DataPoint { var_uuid: \"uuid-1\", attr_name: \"temperature\", delta: 0.5 }"},
      {"PbEthernet", R"({"anything":[1,{"x":null}]})", "PbEthernet"},
      {"PbPlc", "[]", "PbPlc"},
      {"SOEM", "{}", "SOEM"},
      {"SOES", "{}", "SOES"},
      {"OpcUaServer",
       R"({"name":"s","endpoint_url":"opc.tcp://h:4840","host":"h","port":4840,"security_policy":"None",)"
       R"("security_mode":"None","authentication":{"auth_type":"Username","username":"op","password":"pw"},)"
       R"("namespaces":[],"publish_interval_ms":100,"nodes":[{"node_id":"i=1","name":"n","data_type":"Bool",)"
       R"("access_level":"ReadWrite","initial_value":{"Bool":true}}]})",
       "OpcUaServer { name: \"s\", endpoint_url: \"opc.tcp://h:4840\", host: \"h\", port: 4840, "
       "security_policy: \"None\", security_mode: \"None\", authentication: OpcUaAuthentication { auth_type: "
       "Username, username: Some(\"op\"), password: Some(<redacted>), certificate_path: None, private_key_path: "
       "None }, namespaces: [], publish_interval_ms: 100, status: None, nodes: [OpcUaNode { node_id: \"i=1\", "
       "name: \"n\", data_type: \"Bool\", access_level: \"ReadWrite\", initial_value: Some(Bool(true)) }] }"},
      {"OpcUaServer", R"(["s","opc.tcp://h:4840","h",4840,"None","None",["Anonymous",null,null,null,null],[],100])",
       "invalid length 10, expected struct OpcUaServer with 11 elements at line 1 column 88", 1},
      {"OpcUaClient", R"({"endpoint":"opc.tcp://h"})", "OpcUaClient"},
      {"SoftwareVersion", R"({"major":0,"minor":6,"patch":1,"location":[{"path":"a.st","typ":{"Real":0.1},"line":1,"column":1}]})",
       "SoftwareVersion { major: 0, minor: 6, patch: 1, location: [Location { path: \"a.st\", typ: Real(0.1), "
       "line: 1, column: 1 }] }"},
      {"PbState", "\"Pt100Short\"", "Pt100Short"},
      {"PbState", "10006", "expected value at line 1 column 1", 1},
  };
  // The checks in this loop are EXPECTs, so a failing row does not hide the results of the rows
  // after it.
  for (const auto& c : cases) {
    const ToolRun r = run_tool({c.type}, c.input);
    // run_tool gives -1 when the wait yields no exit status. No row expects that value, so such a
    // run fails here.
    EXPECT_EQ(r.status, c.status) << c.type << " " << c.input;
    // The whole text must match, not a part of it, so a change in field order, spacing or error
    // position shows up as a failure.
    EXPECT_EQ(c.status == 0 ? r.out : r.err, std::string(c.out) + "\n") << c.input;
  }
}

}  // namespace
}  // namespace vel::testing
