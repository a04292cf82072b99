/*
 * Wraps one loopback datagram socket so that a test can exchange raw packets with the program. The
 * constructor binds it and the destructor closes it.
 */
#include "udp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}
}  // namespace

UdpPeer::UdpPeer(bool reuse, int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    // Address reuse counts only if it is set before the bind.
    if (reuse) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(port);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    // Read back from the socket, since binding to port 0 lets the system choose.
    port_ = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() { ::close(fd_); }

void UdpPeer::send_to(int port, const void* data, std::size_t n) const {
    const sockaddr_in a = loopback(port);
    ::sendto(fd_, data, n, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

std::vector<unsigned char> UdpPeer::receive(double seconds) const {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    // The fraction goes into microseconds: 0.25 s gives 0 s and 250000. A limit of zero would mean
    // waiting without end.
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<unsigned char> b(4000);
    const ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
    // A time-out returns -1 and yields an empty vector, just as an empty datagram does.
    b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return b;
}

int free_udp_port() {
    UdpPeer probe;
    return probe.port();
}

std::uint32_t big_endian_word(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

float big_endian_float(const unsigned char* p) {
    // The bytes 3F 80 00 00 give 0x3F800000, which is 1.0.
    const std::uint32_t w = big_endian_word(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
