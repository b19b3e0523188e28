#pragma once

#include <zmq.hpp>

/** Binds a socket to a TCP port on the loopback interface only: 127.0.0.1, and ::1 as well where
    the machine has IPv6 loopback. The controlling application always runs on the same machine, so
    no other interface is offered. Throws (as zmq does) when 127.0.0.1 cannot be bound; ::1 that
    cannot be bound is logged and left out. */
void bindToLoopback (zmq::socket_t& socket, int port);
