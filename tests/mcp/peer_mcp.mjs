// Peer test: the official MCP TypeScript SDK client against a built program on a demo catalogue,
// over stdio and over streamable HTTP, plus the HTTP transport's edges with plain requests.
//   node peer_mcp.mjs <program> <velmaris-dbinit>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [program, dbinit] = process.argv.slice(2);
const guard = setTimeout(() => { console.error('peer test timed out'); process.exit(1); }, 60000);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vel-mcp-peer-'));
// The directory holds a copy of the program: removed however the test ends, a failure included.
process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
const exe = path.join(dir, path.basename(program));
fs.copyFileSync(program, exe);
fs.chmodSync(exe, 0o755);
execFileSync(dbinit, [path.join(dir, 'system.db'), '--demo']);

const TOOLS = ['get_datatypes', 'get_device', 'get_device_library', 'get_hmi_styles', 'get_hmi_widgets',
  'get_library', 'get_pou', 'get_pou_list', 'get_project_templates', 'get_software_releases', 'get_users', 'info',
  'query_library_datatypes', 'query_library_pou', 'search_datatypes', 'search_devices', 'search_hmi_styles',
  'search_hmi_widgets', 'search_libraries', 'search_pous', 'search_project_templates', 'search_software_releases',
  'search_users'];

// One call of every tool and what its answer must show on the demo catalogue.
const CALLS = [
  ['get_pou', { pou_id: 1 }, rows => assert.deepEqual(rows.map(r => r.name), ['TON'])],
  ['get_pou', { pou_id: 1, name: '' }, rows => assert.deepEqual(rows, [])],
  ['get_pou', { pou_id: 4294967297 }, rows => assert.deepEqual(rows, [])],
  ['get_pou_list', { limit: 2 }, rows => assert.equal(rows.length, 2)],
  ['get_pou_list', { limit: 4294967396 }, rows => assert.equal(rows.length, 5)],
  ['search_pous', { query: 'TO' }, rows => assert.deepEqual(rows.map(r => r.name).sort(), ['TOF', 'TON'])],
  ['get_library', { name: 'Motion' }, rows => assert.deepEqual(rows.map(r => r.name), ['MotionLibrary'])],
  ['search_libraries', { version: '1.0.0' }, rows => assert.deepEqual(rows.map(r => r.name), ['StandardLibrary'])],
  ['search_libraries', {}, rows => assert.deepEqual(rows, [])],
  ['get_device', { device_id: 2 }, rows => assert.deepEqual(rows.map(r => r.name), ['HMI-700'])],
  ['get_device_library', {}, rows => assert.equal(rows.length, 3)],
  ['search_devices', { device_type: 'PLC' }, rows => assert.deepEqual(rows.map(r => r.name), ['PLC-1000'])],
  ['get_datatypes', { library_id: 1 }, rows => assert.deepEqual(rows.map(r => r.name).sort(), ['INT', 'REAL'])],
  ['search_datatypes', { size: 32 }, rows => assert.deepEqual(rows.map(r => r.name), ['REAL'])],
  ['get_software_releases', { name: 'Runtime' }, rows => assert.deepEqual(rows.map(r => r.version), ['1.0.1'])],
  ['search_software_releases', { platform: 'windows' }, rows => assert.equal(rows.length, 1)],
  ['get_project_templates', { template_id: 2 }, rows => assert.deepEqual(rows.map(r => r.name), ['Motion Project'])],
  ['search_project_templates', { category: 'Basic' }, rows => assert.deepEqual(rows.map(r => r.name), ['Basic Project'])],
  ['get_hmi_widgets', {}, rows => assert.equal(rows.length, 2)],
  ['search_hmi_widgets', { name: 'Gauge' }, rows => assert.equal(rows.length, 1)],
  ['get_hmi_styles', { name: 'Dark' }, rows => assert.deepEqual(rows.map(r => r.name), ['DarkStyle'])],
  ['search_hmi_styles', { widget_name: 'Button' }, rows => assert.deepEqual(rows.map(r => r.name), ['DefaultStyle'])],
  ['get_users', { name: 'adm' }, rows => assert.deepEqual(rows.map(r => r.name), ['admin'])],
  ['search_users', { limit: 1 }, rows => assert.equal(rows.length, 1)],
  ['query_library_pou', {}, rows => {
    assert.equal(rows.length, 5);
    assert.deepEqual(Object.keys(rows[0]), ['libraries', 'pou']);
    assert.deepEqual(rows[4].libraries, []);
  }],
  ['query_library_datatypes', {}, rows => assert.deepEqual(Object.keys(rows[0]), ['datatype', 'libraries'])],
];

async function suite(client, label) {
  const info = client.getServerVersion();
  assert.equal(info.name, 'velmaris', label);
  assert.equal(info.version, '0.378.78', label);
  assert.deepEqual(client.getServerCapabilities(), { prompts: {}, tools: {} }, label);
  assert.equal(client.getInstructions(), 'This is the MCP server for managing database operations.');

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map(t => t.name), TOOLS, label);
  for (const t of tools) assert.deepEqual(Object.keys(t).sort(), ['description', 'inputSchema', 'name'], t.name);

  for (const [name, args, check] of CALLS) {
    const r = await client.callTool({ name, arguments: { ...args, otel: { traceparent: '00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01' } } });
    assert.equal(r.isError, false, `${label} ${name} ${JSON.stringify(r)}`);
    assert.equal(r.content.length, 1, `${label} ${name}`);
    assert.ok(!/\s/.test(r.content[0].text.replace(/"[^"]*"/g, '')), `${label} ${name}: compact JSON`);
    check(JSON.parse(r.content[0].text));
  }
  const inf = await client.callTool({ name: 'info', arguments: {} });
  assert.equal(inf.content.length, 2, label);
  const desc = JSON.parse(inf.content[0].text);
  assert.deepEqual(Object.keys(desc), ['name', 'autostart', 'serverUrl', 'serverAuthToken', 'serverAuthTokenHeader']);
  assert.match(desc.serverUrl, /^http:\/\/127\.0\.0\.1:[1-9][0-9]*\/mcp$/);
  assert.match(inf.content[1].text, /^\{"mqttd":"ws:\/\/127\.0\.0\.1","port":[0-9]+\}$/);

  const { prompts } = await client.listPrompts();
  assert.deepEqual(prompts, [{ name: 'example_prompt',
    arguments: [{ name: 'message', description: 'A message to put in the prompt', required: true }] }]);
  const p = await client.getPrompt({ name: 'example_prompt', arguments: { message: 'abc' } });
  assert.deepEqual(p.messages, [{ role: 'user',
    content: { type: 'text', text: "This is an example prompt with your message here: 'abc'" } }]);
  await assert.rejects(client.getPrompt({ name: 'example_prompt' }),
    e => e.code === -32602 && e.message.includes('Missing required parameters: missing field `message`'));
  await assert.rejects(client.getPrompt({ name: 'nope', arguments: {} }), e => e.message.includes("prompt 'nope' not found"));

  await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }),
    e => e.code === -32602 && e.message.includes('tool not found'));
  const bad = await client.callTool({ name: 'get_pou', arguments: { pou_id: 'x' } });
  assert.equal(bad.isError, true);
  assert.equal(bad.content[0].text, 'failed to deserialize parameters: invalid type: string "x", expected i64');
  // The session goes on after refusals.
  const again = await client.callTool({ name: 'get_pou', arguments: { pou_id: 2 } });
  assert.equal(JSON.parse(again.content[0].text)[0].name, 'TOF');
  return desc.serverUrl;
}

// A raw HTTP request with full control of the headers.
function raw(url, { method = 'POST', headers = {}, body } = {}) {
  const u = new URL(url);
  return new Promise((resolve, reject) => {
    let answered = false;
    const req = http.request({ host: '127.0.0.1', port: u.port, path: u.pathname, method,
      headers: { 'content-type': 'application/json', accept: 'application/json, text/event-stream', ...headers } },
    res => {
      answered = true;
      let data = '';
      res.on('data', c => { data += c; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
    });
    req.on('error', e => { if (!answered) reject(e); });  // a refusal may close before the body is sent
    if (body !== undefined) req.write(body);
    req.end();
  });
}

const INIT = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize',
  params: { protocolVersion: '2025-11-25', capabilities: {}, clientInfo: { name: 'raw', version: '1' } } });
const LIST = JSON.stringify({ jsonrpc: '2.0', id: 2, method: 'tools/list' });

async function httpEdges(url) {
  const base = new URL(url);
  const other = `http://127.0.0.1:${base.port}/other`;
  assert.equal((await raw(other, { body: INIT })).status, 404, 'another path');
  assert.equal((await raw(url, { body: LIST })).status, 400, 'missing session id');
  const unknown = await raw(url, { body: LIST, headers: { 'mcp-session-id': 'deadbeef' } });
  assert.equal(unknown.status, 404, 'unknown session id');
  assert.equal(JSON.parse(unknown.body).error.code, -32001);

  const init = await raw(url, { body: INIT });
  assert.equal(init.status, 200);
  const sid = init.headers['mcp-session-id'];
  assert.match(sid, /^[0-9a-f]{32}$/);
  const listed = await raw(url, { body: LIST, headers: { 'mcp-session-id': sid } });
  assert.equal(JSON.parse(listed.body).result.tools.length, 23);
  const note = await raw(url, { body: JSON.stringify({ jsonrpc: '2.0', method: 'notifications/initialized' }),
    headers: { 'mcp-session-id': sid } });
  assert.equal(note.status, 202);
  assert.equal((await raw(url, { method: 'GET', headers: { 'mcp-session-id': sid } })).status, 405, 'GET stream');
  assert.equal((await raw(url, { method: 'DELETE', headers: { 'mcp-session-id': sid } })).status, 200, 'DELETE');
  assert.equal((await raw(url, { body: LIST, headers: { 'mcp-session-id': sid } })).status, 404, 'deleted session');
  assert.equal((await raw(url, { method: 'DELETE', headers: { 'mcp-session-id': sid } })).status, 404);

  assert.equal((await raw(url, { body: INIT, headers: { origin: 'http://evil.example' } })).status, 403, 'foreign Origin');
  assert.equal((await raw(url, { body: INIT, headers: { origin: 'http://localhost:3000' } })).status, 200, 'loopback Origin');
  assert.equal((await raw(url, { body: INIT, headers: { host: `evil.example:${base.port}` } })).status, 403, 'foreign Host');
  assert.equal((await raw(url, { body: INIT, headers: { host: `localhost:${base.port}` } })).status, 200, 'localhost Host');

  const big = await raw(url, { body: '{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"' + 'a'.repeat(5 * 1024 * 1024) + '"}}' });
  assert.equal(big.status, 413, 'oversized body');
  const bad = await raw(url, { body: '{"jsonrpc":' });
  assert.equal(bad.status, 400, 'malformed JSON');
  assert.equal(JSON.parse(bad.body).error.code, -32700);
  const deep = await raw(url, { body: '['.repeat(200) + ']'.repeat(200) });
  assert.equal(deep.status, 400, 'deep nesting');
  assert.equal(JSON.parse(deep.body).error.code, -32700);
  assert.equal((await raw(url, { body: INIT, headers: { 'content-type': 'text/plain' } })).status, 415);
}

const stdio = new StdioClientTransport({ command: exe, args: [], cwd: dir, stderr: process.env.PEER_DEBUG ? 'inherit' : 'pipe',
  env: { ...process.env, OBSERVE_ERROR_LOG: path.join(dir, 'observe-errors.log') } });
const stdioClient = new Client({ name: 'peer-stdio', version: '1.0.0' });
await stdioClient.connect(stdio);
const url = await suite(stdioClient, 'stdio');

const httpClient = new Client({ name: 'peer-http', version: '1.0.0' });
const httpTransport = new StreamableHTTPClientTransport(new URL(url));
await httpClient.connect(httpTransport);
await suite(httpClient, 'http');
assert.match(httpTransport.sessionId, /^[0-9a-f]{32}$/);
await httpTransport.terminateSession();
await httpClient.close();

await httpEdges(url);

await stdioClient.close();
clearTimeout(guard);
console.log('peer MCP tests passed');
