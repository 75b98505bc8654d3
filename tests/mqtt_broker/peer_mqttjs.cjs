// MQTT.js peer against the embedded broker over ws://.  Usage: node peer_mqttjs.cjs <scenario> <port>
// Exits 0 when the scenario holds; prints what went wrong to standard error otherwise.
'use strict';
const mqtt = require('mqtt');

const [, , scenario, port] = process.argv;
const url = `ws://127.0.0.1:${port}/mqtt`;

function fail(msg) {
  process.stderr.write(`FAIL ${scenario}: ${msg}\n`);
  process.exit(1);
}
// Every wait in here is bounded; the whole scenario too.
setTimeout(() => fail('scenario did not finish in time'), 90000);

function connect(opts = {}) {
  return new Promise((resolve, reject) => {
    const c = mqtt.connect(url, { protocolVersion: 4, reconnectPeriod: 0, connectTimeout: 10000, ...opts });
    c.once('connect', (ack) => resolve(c));
    c.once('error', (e) => reject(e));
    c.once('close', () => reject(new Error('closed before CONNACK')));
  });
}
function closed(c) {
  return new Promise((resolve) => {
    if (c.disconnected || !c.connected) return resolve();
    c.once('close', resolve);
  });
}
async function until(pred, what, ms = 20000) {
  const end = Date.now() + ms;
  while (!pred()) {
    if (Date.now() > end) fail(`waited in vain for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}
function collect(c) {
  const got = [];
  c.on('message', (topic, payload, packet) =>
    got.push({ topic, payload: payload.toString(), qos: packet.qos, retain: packet.retain }));
  return got;
}

const scenarios = {
  // Wildcard subscriptions; QoS 0, 1 and 2 published and received at the granted QoS.
  async pubsub() {
    const sub = await connect({ clientId: 'js-sub' });
    const got = collect(sub);
    const granted = await sub.subscribeAsync({ 'js/+/x/#': { qos: 2 }, 'js/one': { qos: 1 }, 'js/zero/+': { qos: 0 } });
    const gq = granted.map((g) => g.qos).join(',');
    if (gq !== '2,1,0') fail(`granted ${gq}`);
    const pub = await connect({ clientId: 'js-pub' });
    for (const q of [0, 1, 2]) {
      await pub.publishAsync('js/a/x/b/c', `w${q}`, { qos: q });
      await pub.publishAsync('js/one', `o${q}`, { qos: q });
      await pub.publishAsync('js/zero/z', `z${q}`, { qos: q });
    }
    await until(() => got.length >= 9, '9 messages');
    await new Promise((r) => setTimeout(r, 100));
    if (got.length !== 9) fail(`received ${got.length} messages`);
    for (const q of [0, 1, 2]) {
      const want = [
        ['js/a/x/b/c', `w${q}`, q],
        ['js/one', `o${q}`, Math.min(q, 1)],
        ['js/zero/z', `z${q}`, 0],
      ];
      for (const [topic, payload, qos] of want) {
        const m = got.find((g) => g.topic === topic && g.payload === payload);
        if (!m) fail(`missing ${topic} ${payload}`);
        if (m.qos !== qos) fail(`${topic} ${payload} arrived at QoS ${m.qos}, want ${qos}`);
      }
    }
    await pub.endAsync();
    await sub.endAsync();
  },

  // A client that stops sending within 1.5 x keep-alive is closed and its will published.
  async keepalive() {
    const watcher = await connect({ clientId: 'js-watcher' });
    const got = collect(watcher);
    await watcher.subscribeAsync('js/will/#', { qos: 1 });
    const quiet = await connect({
      clientId: 'js-quiet', keepalive: 1,
      will: { topic: 'js/will/quiet', payload: 'gone', qos: 1, retain: false },
    });
    quiet._destroyKeepaliveManager();  // stop the client's own pings
    quiet.sendPing = () => {};
    await closed(quiet);
    await until(() => got.length === 1, 'the will');
    if (got[0].payload !== 'gone') fail(`will payload ${got[0].payload}`);
    await watcher.endAsync();
  },

  // A second connection with the same client id takes over; the first is closed.
  async takeover() {
    const first = await connect({ clientId: 'js-dup' });
    let firstClosed = false;
    first.on('close', () => { firstClosed = true; });
    const second = await connect({ clientId: 'js-dup' });
    await until(() => firstClosed, 'the first connection to close');
    await second.subscribeAsync('js/t', { qos: 1 });
    if (!second.connected) fail('second connection lost');
    await second.endAsync();
  },

  // Publishing on a topic no client ever subscribed to closes the publisher.
  async dynamic() {
    const sub = await connect({ clientId: 'js-dsub' });
    const got = collect(sub);
    await sub.subscribeAsync('js/known/#', { qos: 0 });
    const pub = await connect({ clientId: 'js-dpub' });
    pub.publish('js/unknown', 'x', { qos: 1 });
    await closed(pub);
    const pub2 = await connect({ clientId: 'js-dpub2' });
    await pub2.publishAsync('js/known/a', 'ok', { qos: 1 });
    await until(() => got.length === 1, 'the accepted message');
    if (got[0].payload !== 'ok') fail(`got ${got[0].payload}`);
    await pub2.endAsync();
    await sub.endAsync();
  },

  // An MQTT 5 CONNECT with properties is answered with return code 1 (unacceptable protocol
  // version), not a closed socket.
  async mqtt5() {
    const c = mqtt.connect(url, {
      protocolVersion: 5, reconnectPeriod: 0, connectTimeout: 10000, clientId: 'js-v5',
      properties: { sessionExpiryInterval: 300, receiveMaximum: 20 },
    });
    const answer = await new Promise((resolve) => {
      c.once('connect', () => resolve('accepted'));
      c.once('error', (e) => resolve(e.code));
      c.once('close', () => resolve('closed without CONNACK'));
    });
    if (answer !== 1) fail(`answer ${answer}`);
    c.end(true);
  },

  // 256 connections are served; the 257th is refused, and a place frees when one leaves.
  async limit() {
    const clients = [];
    for (let i = 0; i < 256; i++) clients.push(connect({ clientId: `js-many-${i}`, keepalive: 0, connectTimeout: 60000 }));
    const all = await Promise.all(clients);
    let refused = false;
    try {
      const extra = await connect({ clientId: 'js-extra', connectTimeout: 5000 });
      await extra.endAsync();
    } catch (e) {
      refused = true;
    }
    if (!refused) fail('the 257th connection was accepted');
    await all[0].endAsync();
    await new Promise((r) => setTimeout(r, 200));
    const again = await connect({ clientId: 'js-again' });
    await again.endAsync();
    await Promise.all(all.slice(1).map((c) => c.endAsync()));
  },

  // A WebSocket upgrade from a foreign web origin is refused; a loopback origin is accepted.
  async origin() {
    let refused = false;
    try {
      const c = await connect({ clientId: 'js-evil', wsOptions: { headers: { Origin: 'http://evil.example' } } });
      await c.endAsync();
    } catch (e) {
      refused = true;
    }
    if (!refused) fail('foreign origin accepted');
    const ok = await connect({ clientId: 'js-local', wsOptions: { headers: { Origin: 'http://localhost:3000' } } });
    await ok.endAsync();
  },
};

(async () => {
  const run = scenarios[scenario];
  if (!run) fail('unknown scenario');
  await run();
  process.exit(0);
})().catch((e) => fail(e && e.stack ? e.stack : String(e)));
