// UDP network layer: labelled packets to and from up to 40 peers on port 49000. A packet is a
// 4-character label, the sender's 1-byte slot index and a payload whose numbers travel big-endian.
// Sending runs on the caller's (main) thread; a receive thread fills a ring of 100 buffers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "Common/GenC/capacities.h"

// Network settings, kept in the main preference file: word 0 of the record, the "DATA" send rate,
// and the peers (in use, address, port), with the time each was last heard from.
inline constexpr int net_ip_length = 16;
inline constexpr int net_port_length = 6;
extern int net_mode;
extern float net_rate;
extern std::array<int, capacity::net_peers> use_ip;
extern char net_ip[capacity::net_peers][net_ip_length];
extern char net_port[capacity::net_peers][net_port_length];
extern std::array<float, capacity::net_peers> net_heard_time;

inline constexpr int net_default_port = 49000;
inline constexpr int net_buffer_bytes = 2800;
inline constexpr int net_packet_max = 2799;
inline constexpr int net_header_bytes = 5;
inline constexpr int net_payload_max = net_packet_max - net_header_bytes;
inline constexpr int net_ring_entries = 100;
inline constexpr int net_socket_buffer = 280000;

// Slots with a role in this program.
inline constexpr int net_slot_master_first = 14;
inline constexpr int net_slot_master_last = 17;
inline constexpr int net_slot_motion = 19;
inline constexpr int net_slot_data = 20;

// The parts of the network settings record that the preference file does not keep (those live
// with the other stored settings).
extern int net_auto_ip;                               // "auto-set multiplayer IP addresses"
extern std::array<int, 4> net_octets;                 // its four octets, 0..255
extern int net_own_ip;                                // shown in the window; nothing sets it
extern std::array<std::uint32_t, capacity::net_peers> net_heard_ip;
extern std::array<int, capacity::net_peers> got_ip;  // the slot's address and port are usable

// Module state. The socket being open and the thread having started are separate facts: a failed
// set-up leaves either or both unset, and closing undoes only what was done.
extern int net_inited;
extern int net_listen_port;  // 49000; tests listen on a port of their own
extern std::array<std::uint32_t, capacity::net_peers> net_addr;  // network order
extern int net_send_failures;                                    // failed sends since the set-up

// Receive ring. The receive thread fills an entry only while it is empty, storing the data, the
// length and the sender before it sets `full` (release); a reader tests `full` (acquire), reads,
// and clears it (release) to hand the entry back.
struct net_ring_entry {
    std::array<char, net_buffer_bytes> data{};
    int length = 0;
    std::uint32_t sender = 0;  // network order
    std::atomic<int> full{0};
};
extern std::array<net_ring_entry, net_ring_entries> recv_ring;
extern std::atomic<int> net_dropped;  // datagrams refused: bad length, or the ring was full

// Opens the socket on net_listen_port and starts the receive thread on the first call (a failure
// shows a notice and leaves the network closed); every call then resolves the enabled slots.
void net_init();
// Sends one packet on a slot: 0 when the slot is disabled or unusable or the network is closed,
// else the bytes sent (-1 when the send failed). The payload is left in wire order.
int net_send(const char* label, char* payload, int length, int slot);
// Stops the receive thread and closes the socket (shut-down); safe when nothing was opened.
void net_close();

// Converts a payload between host and wire order in place, by the label's byte-order table.
void net_swap_bytes(void* payload, int length, const char* label);
// Reverses the 8 bytes of a value in place.
void swap8(void* value);

void net_thread_main();
// One readable event of the receive thread: takes one datagram into the ring.
void net_receive_one(int event);

// Dotted text of an address in network order (empty for 0); out holds at least 16 characters.
void net_ip_to_text(std::uint32_t address, char* out);
// Strict dotted-quad parse: the address in network order, or all ones when the text is not an
// address (so 255.255.255.255 counts as unusable too); also stored in out.
std::uint32_t net_parse_ip(std::uint32_t* out, const char* text);
// Port text: digits only, 1..65535; 0 otherwise.
int net_parse_port(const char* text);
// Sets net_addr and got_ip of a slot from its texts. A malformed address or port disables the
// slot with a notice (unless its text field is being edited), so nothing goes elsewhere.
void net_resolve_slot(int slot);
// Copies a received structure when its size is the expected one (1); else logs and gives 0.
int net_check_size(const std::string& label, int received, int expected, void* destination, const void* source);
// Acts on the received packets from enabled peers (nothing in this program calls it).
void net_process_received();
