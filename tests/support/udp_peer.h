// A UDP socket of the test's own on 127.0.0.1, standing in for a peer of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UdpPeer {
public:
    // Port 0 takes a free one; reuse 0 holds the port without sharing it.
    explicit UdpPeer(bool reuse = true, int port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool bound() const { return bound_; }
    int port() const { return port_; }
    void send_to(int port, const void* data, std::size_t n) const;
    // One datagram, or an empty vector when none came within the time limit.
    std::vector<unsigned char> receive(double seconds = 2.0) const;

private:
    int fd_ = -1;
    int port_ = 0;
    bool bound_ = false;
};

// A port that was free a moment ago.
int free_udp_port();
// The big-endian 32-bit word at p, and the float it carries.
std::uint32_t big_endian_word(const unsigned char* p);
float big_endian_float(const unsigned char* p);
