// Loopback ports for the tests' own servers (brokers, rig servers, keyer listeners): a port
// nothing listens on now, and whether one answers yet.
#pragma once

// A TCP port on 127.0.0.1 that nothing listens on now (0 when none could be had).
int free_loopback_port();
// True when something accepts a TCP connection on 127.0.0.1 at `port`.
bool port_answers(int port);
