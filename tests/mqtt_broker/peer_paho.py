"""paho-mqtt peer against the embedded broker over WebSocket.

Usage: /usr/bin/python3 peer_paho.py <scenario> <port>
Exits 0 when the scenario holds; prints what went wrong to standard error otherwise.
"""
import os
import sys
import threading
import time

import paho.mqtt.client as mqtt
from paho.mqtt.packettypes import PacketTypes
from paho.mqtt.properties import Properties

SCENARIO, PORT = sys.argv[1], int(sys.argv[2])


def fail(msg):
    sys.stderr.write(f"FAIL {SCENARIO}: {msg}\n")
    sys.stderr.flush()
    os._exit(1)  # also from the time-out thread


def until(pred, what, seconds=20.0):
    end = time.monotonic() + seconds
    while not pred():
        if time.monotonic() > end:
            fail(f"waited in vain for {what}")
        time.sleep(0.01)


class Peer:
    """One paho client on its own network thread, recording what happens to it."""

    def __init__(self, client_id, keepalive=60, will=None, headers=None, clean=True, protocol=mqtt.MQTTv311,
                 connect_properties=None):
        self.connack = None
        self.disconnected = threading.Event()
        self.disconnect_rc = None
        self.messages = []
        self.subacks = {}
        # MQTT 5 has no clean-session flag (paho refuses one).
        self.c = mqtt.Client(client_id=client_id, clean_session=clean if protocol != mqtt.MQTTv5 else None,
                             transport="websockets", protocol=protocol)
        self.connect_properties = connect_properties
        self.c.ws_set_options(path="/mqtt", headers=headers)
        if will:
            self.c.will_set(*will)
        self.c.on_connect = self._on_connect
        self.c.on_disconnect = self._on_disconnect
        self.c.on_message = lambda c, u, m: self.messages.append((m.topic, m.payload.decode(), m.qos))
        self.c.on_subscribe = lambda c, u, mid, granted: self.subacks.__setitem__(mid, list(granted))
        self.keepalive = keepalive

    # MQTT 5 callbacks take the properties too.
    def _on_connect(self, c, u, flags, rc, properties=None):
        self.connack = rc

    def _on_disconnect(self, c, u, rc, properties=None):
        self.disconnect_rc = rc
        self.disconnected.set()

    def start(self):
        """Connects; returns the CONNACK return code, or None when the connection failed."""
        try:
            self.c.connect("127.0.0.1", PORT, keepalive=self.keepalive, properties=self.connect_properties)
        except Exception:  # refused upgrade or closed socket
            return None
        self.c.loop_start()
        end = time.monotonic() + 10
        while self.connack is None and not self.disconnected.is_set() and time.monotonic() < end:
            time.sleep(0.01)
        return self.connack

    def subscribe(self, subs):
        rc, mid = self.c.subscribe(subs)
        if rc != mqtt.MQTT_ERR_SUCCESS:
            fail(f"subscribe rc {rc}")
        until(lambda: mid in self.subacks, "SUBACK")
        return self.subacks[mid]

    def publish(self, topic, payload, qos):
        info = self.c.publish(topic, payload, qos=qos)
        info.wait_for_publish(timeout=10)
        if not info.is_published():
            fail(f"publish {topic} not completed")

    def stop(self):
        self.c.disconnect()
        self.c.loop_stop()


def pubsub():
    sub = Peer("py-sub")
    if sub.start() != 0:
        fail("sub not connected")
    granted = sub.subscribe([("py/+/x/#", 2), ("py/one", 1), ("py/zero/+", 0)])
    if granted != [2, 1, 0]:
        fail(f"granted {granted}")
    pub = Peer("py-pub")
    if pub.start() != 0:
        fail("pub not connected")
    for q in (0, 1, 2):
        pub.publish("py/a/x/b", f"w{q}", q)
        pub.publish("py/one", f"o{q}", q)
        pub.publish("py/zero/z", f"z{q}", q)
    until(lambda: len(sub.messages) >= 9, "9 messages")
    time.sleep(0.1)
    if len(sub.messages) != 9:
        fail(f"received {len(sub.messages)} messages")
    for q in (0, 1, 2):
        for want in (("py/a/x/b", f"w{q}", q), ("py/one", f"o{q}", min(q, 1)), ("py/zero/z", f"z{q}", 0)):
            if want not in sub.messages:
                fail(f"missing {want}; got {sub.messages}")
    pub.stop()
    sub.stop()


def keepalive():
    watcher = Peer("py-watcher")
    watcher.start()
    watcher.subscribe([("py/will/#", 1)])
    quiet = Peer("py-quiet", keepalive=1, will=("py/will/quiet", "gone", 1, False))
    if quiet.start() != 0:
        fail("quiet not connected")
    quiet.c.loop_stop()  # no more pings and no reading: the broker must give up on it
    until(lambda: len(watcher.messages) == 1, "the will")
    if watcher.messages[0][1] != "gone":
        fail(f"will {watcher.messages}")
    watcher.stop()


def takeover():
    first = Peer("py-dup")
    first.start()
    second = Peer("py-dup")
    if second.start() != 0:
        fail("second not connected")
    if not first.disconnected.wait(10):
        fail("first connection not closed")
    if first.disconnect_rc == 0:
        fail("first connection closed as if asked to")
    second.subscribe([("py/t", 1)])
    second.stop()


def dynamic():
    sub = Peer("py-dsub")
    sub.start()
    sub.subscribe([("py/known/#", 0)])
    pub = Peer("py-dpub")
    pub.start()
    pub.c.publish("py/unknown", "x", qos=1)
    if not pub.disconnected.wait(10):
        fail("publisher not disconnected")
    pub.c.loop_stop()
    pub2 = Peer("py-dpub2")
    pub2.start()
    pub2.publish("py/known/a", "ok", 1)
    until(lambda: len(sub.messages) == 1, "the accepted message")
    if sub.messages[0][1] != "ok":
        fail(f"got {sub.messages}")
    pub2.stop()
    sub.stop()


def origin():
    evil = Peer("py-evil", headers={"Origin": "http://evil.example"})
    if evil.start() == 0:
        fail("foreign origin accepted")
    evil.c.loop_stop()
    local = Peer("py-local", headers={"Origin": "http://127.0.0.1:8080"})
    if local.start() != 0:
        fail("loopback origin refused")
    local.stop()


def mqtt5():
    """An MQTT 5 CONNECT with properties is refused with return code 1 (paho reports it as 132,
    unsupported protocol version), then closed."""
    props = Properties(PacketTypes.CONNECT)
    props.SessionExpiryInterval = 300
    v5 = Peer("py-v5", protocol=mqtt.MQTTv5, connect_properties=props)
    rc = v5.start()
    if rc != 132:
        fail(f"CONNACK {rc}")
    if not v5.disconnected.wait(10):
        fail("refused client not disconnected")
    v5.c.loop_stop()


SCENARIOS = {f.__name__: f for f in (pubsub, keepalive, takeover, dynamic, origin, mqtt5)}

if __name__ == "__main__":
    timer = threading.Timer(90, lambda: fail("scenario did not finish in time"))
    timer.daemon = True
    timer.start()
    if SCENARIO not in SCENARIOS:
        fail("unknown scenario")
    SCENARIOS[SCENARIO]()
    sys.exit(0)
