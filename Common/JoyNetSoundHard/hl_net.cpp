// UDP network layer: set-up, byte order, sending, the receive thread and its ring, closing, and
// the dispatch of received packets.
#include "Common/JoyNetSoundHard/hl_net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenH/hl_string.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

// Carries labelled datagrams between the program and a table of peer slots. net_init opens the
// socket and starts net_thread_main, which waits in select and has net_receive_one fill recv_ring;
// net_process_received empties that ring on its caller's thread, while net_send writes to the
// socket directly. An entry's full flag says which side may touch it. A slot takes part only while
// use_ip and got_ip are both set, and net_resolve_slot sets got_ip. net_close stops and joins the
// thread before it closes the socket and clears the state, after which net_init can start again.
int net_mode = 0;
float net_rate = 0;
std::array<int, capacity::net_peers> use_ip{};
char net_ip[capacity::net_peers][net_ip_length] = {};
char net_port[capacity::net_peers][net_port_length] = {};
std::array<float, capacity::net_peers> net_heard_time{};
int net_auto_ip = 0;
std::array<int, 4> net_octets{};
int net_own_ip = 0;
std::array<std::uint32_t, capacity::net_peers> net_heard_ip{};
std::array<int, capacity::net_peers> got_ip{};
int net_inited = 0;
int net_listen_port = net_default_port;
std::array<std::uint32_t, capacity::net_peers> net_addr{};
int net_send_failures = 0;
std::array<net_ring_entry, net_ring_entries> recv_ring;
std::atomic<int> net_dropped{0};

namespace {

constexpr const char* unit_name = "Common/JoyNetSoundHard/hl_net";
constexpr int readable_event = 1;
// All ones reads the same in either byte order, so it compares directly with a network-order
// address.
constexpr std::uint32_t no_address = 0xFFFFFFFFu;

// The socket descriptor, closed when the holder goes.
class socket_handle {
public:
    ~socket_handle() { reset(); }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Takes ownership of fd and closes the one held before. Once adopted, a failed set-up step
    // needs only reset().
    void adopt(int fd) {
        reset();
        fd_ = fd;
    }
    // Setting -1 keeps a second reset, or the destructor, from closing a number the system has
    // since given to another file.
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

socket_handle net_socket;
std::thread net_thread;
std::atomic<int> net_stop{0};
// Starting at the last entry makes the first step land on entry 0: (99 + 1) % 100 = 0.
int recv_index = net_ring_entries - 1;  // the receive thread's own, and close's after the join

std::array<std::array<char, net_buffer_bytes>, net_ring_entries> send_ring{};
int send_index = net_ring_entries - 1;
// Limits send failures to one notice per set-up; net_init clears it together with the counter.
int send_failure_reported = 0;

void notice(const std::string& line1, const std::string& line2) {
    MACIBM_alert(current_window, line1, line2, "The network stays off; everything else goes on as before.", "",
                 ALERT_NOTICE, unit_name, __LINE__);
}

// Opens, sets up and binds the socket and starts the thread; on a failure undoes what it did.
void open_network() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        notice("Cannot create socket!", std::strerror(errno));
        return;
    }
    net_socket.adopt(fd);
    const int on = 1;
    // Has to come before bind, which is where address reuse is decided.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        // errno is saved first, because the close inside reset() may overwrite it.
        const int e = errno;
        net_socket.reset();
        notice("Cannot set us as reusable!", std::strerror(e));
        return;
    }
    const int size = net_socket_buffer;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0) {
        const int e = errno;
        net_socket.reset();
        notice("Cannot set up our buffer size!", std::strerror(e));
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(net_listen_port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int e = errno;
        net_socket.reset();
        notice("Could not bind to port!", "Port " + std::to_string(net_listen_port) + ": " + std::strerror(e));
        return;
    }
    // net_close leaves the flag at 1; without this a restarted thread would leave its loop at
    // once.
    net_stop.store(0, std::memory_order_release);
    try {
        // Started last, since the thread takes its descriptor from net_socket as it begins and
        // expects it bound.
        net_thread = std::thread(net_thread_main);
    } catch (const std::system_error& e) {
        net_socket.reset();
        notice("Could not create net thread!", e.what());
    }
}

// A text for an alert line: the payload up to its first zero byte, within its length.
std::string payload_text(const char* payload, int length) {
    // net_send also passes lengths it has just refused; a negative one must end here, not turn
    // into a huge size_t.
    if (!payload || length <= 0) return {};
    return std::string(payload, strnlen(payload, static_cast<std::size_t>(length)));
}

// Regions of a label that keep their bytes: up to two text regions and one of 8-byte values.
struct byte_order_rule {
    const char* label;
    int text_from[2];
    int text_bytes[2];
    int wide_from;
    int wide_bytes;
};
// Longer than any payload, yet small enough that overlaps can add a start offset without
// overflowing an int.
constexpr int whole = 1 << 30;
// Offsets count from the start of the payload, after the 5-byte header. In OBJN the first word is
// a number and bytes 4 to 503 are text; in VEHA the first word is followed by 360 / 8 = 45 wide
// values. A label not listed has each whole 4-byte word reversed.
constexpr byte_order_rule byte_order_rules[] = {
    {"PMAP", {0, 0}, {whole, 0}, 0, 0}, {"MESS", {0, 0}, {whole, 0}, 0, 0}, {"LSIT", {0, 0}, {whole, 0}, 0, 0},
    {"MENU", {0, 0}, {whole, 0}, 0, 0}, {"OBJN", {4, 0}, {500, 0}, 0, 0},   {"VEHN", {4, 0}, {150, 0}, 0, 0},
    {"SOUN", {0, 0}, {500, 0}, 0, 0},   {"PAPT", {0, 0}, {5, 0}, 0, 0},     {"STAT", {0, 0}, {30, 0}, 0, 0},
    {"OBJL", {0, 0}, {0, 0}, 4, 36},    {"VEH1", {0, 0}, {0, 0}, 4, 36},    {"VEHA", {0, 0}, {0, 0}, 4, 360},
    // An address text and a port text.
    {"ISET", {4, 20}, {16, 6}, 0, 0},
};

// Compares exactly four bytes, because a label from a packet has no terminating zero; the caller
// must supply at least four.
const byte_order_rule* rule_for(const char* label) {
    for (const byte_order_rule& r : byte_order_rules)
        if (std::memcmp(r.label, label, 4) == 0) return &r;
    return nullptr;
}

// Half-open ranges. For PAPT's 5 text bytes, the word at 4 overlaps (0 < 8 and 4 < 5) and is kept
// whole, while the word at 8 does not.
bool overlaps(int from, int bytes, int start, int count) { return from < start + count && start < from + bytes; }

void reverse_bytes(unsigned char* p, int n) { std::reverse(p, p + n); }

// Only the address is compared, so the peer's source port may differ from the port set for its
// slot.
bool is_enabled_peer(std::uint32_t address) {
    for (int s = 0; s < capacity::net_peers; ++s)
        if (use_ip[s] && got_ip[s] && net_addr[s] == address) return true;
    return false;
}

// For fixed-width fields that may fill all n bytes and so lack a terminating zero.
int parse_number_text(const char* p, int n) {
    std::string text(p, strnlen(p, static_cast<std::size_t>(n)));
    return string_to_int(text);
}

// Expects the payload already in host order. Labels not named here are ignored.
void act_on_packet(const char* label, char* payload, int length) {
    const std::string_view l(label, 4);
    if (l == "MENU") {
        menu_command_hook(string_to_int(payload_text(payload, length)));
    } else if (l == "CHAR") {
        if (length >= 1) key_hook(KEY_KIND_CHAR, static_cast<unsigned char>(payload[0]));
    } else if (l == "MOUS") {
        if (length >= 8) {
            mouse_pos[0] = static_cast<float>(parse_number_text(payload, 4));
            mouse_pos[1] = static_cast<float>(parse_number_text(payload + 4, 4));
            MACIBM_handleclick(0);
        }
    } else if (l == "MESS") {
        set_message(payload_text(payload, length), 1);
    } else if (l == "QUIT") {
        // Passed on before the menu command runs, because net_send needs the open socket and the
        // got_ip flags that net_close takes away.
        for (int s = 0; s < capacity::net_peers; ++s) {
            if (!use_ip[s] || !got_ip[s]) continue;
            char none[1] = {0};
            net_send("QUIT", none, 0, s);
        }
        menu_command_hook(316);
    }
}

// Closes at exit too, when a run ends without its shut-down, so that no thread is left joinable.
struct close_at_exit {
    // Defined after net_socket and net_thread, so it is destroyed before them: the join happens
    // while both still exist. Destroying a joinable std::thread would end the program.
    ~close_at_exit() { net_close(); }
} close_guard;

}  // namespace

void swap8(void* value) { reverse_bytes(static_cast<unsigned char*>(value), 8); }

// Serves both directions, since reversing twice restores the bytes. The reversal is unconditional,
// so the host is taken to be little-endian.
void net_swap_bytes(void* payload, int length, const char* label) {
    if (!payload || length <= 0 || !label) return;
    auto* p = static_cast<unsigned char*>(payload);
    const byte_order_rule* rule = rule_for(label);
    // Every region is clipped to the payload.
    int wide_from = 0, wide_bytes = 0;
    if (rule && rule->wide_bytes > 0 && rule->wide_from < length) {
        wide_from = rule->wide_from;
        wide_bytes = std::min(rule->wide_bytes, length - wide_from);
        for (int k = wide_from; k + 8 <= wide_from + wide_bytes; k += 8) swap8(p + k);
    }
    // Only whole 8-byte values count as wide. A VEHA payload of 50 bytes has 46 in the region,
    // which makes 5 values in bytes 4 to 43 and wide_end 44; the word at 44 is then reversed as a
    // 4-byte one.
    const int wide_end = wide_from + (wide_bytes / 8) * 8;
    // One to three bytes left at the end stay as they are, so a one-byte CHAR payload passes
    // unchanged.
    for (int k = 0; k + 4 <= length; k += 4) {
        if (wide_bytes > 0 && k >= wide_from && k + 4 <= wide_end) continue;
        bool text = false;
        // A word that touches text is kept whole. ISET's port text ends at byte 25, so bytes 26
        // and 27 stay put as well.
        if (rule)
            for (int t = 0; t < 2; ++t)
                if (rule->text_bytes[t] > 0 && overlaps(k, 4, rule->text_from[t], rule->text_bytes[t])) text = true;
        if (!text) reverse_bytes(p + k, 4);
    }
}

void net_ip_to_text(std::uint32_t address, char* out) {
    if (!out) return;
    // Emptied first, so that each later early return leaves a valid empty text.
    out[0] = 0;
    if (address == 0) return;
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &a, text, sizeof text)) return;
    if (!check_text_length(text)) return;
    std::memcpy(out, text, std::strlen(text) + 1);
}

std::uint32_t net_parse_ip(std::uint32_t* out, const char* text) {
    std::uint32_t address = no_address;
    in_addr a{};
    if (text && inet_pton(AF_INET, text, &a) == 1) address = a.s_addr;
    if (out) *out = address;
    return address;
}

int net_parse_port(const char* text) {
    if (!text) return 0;
    const std::size_t n = strnlen(text, net_port_length);
    // n equal to net_port_length means no terminator was found. At most five digits remain, so
    // value cannot pass 99999 or overflow.
    if (n == 0 || n >= net_port_length) return 0;
    long value = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (text[k] < '0' || text[k] > '9') return 0;
        value = value * 10 + (text[k] - '0');
    }
    return value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

void net_resolve_slot(int slot) {
    if (slot < 0 || slot >= capacity::net_peers) return;
    const auto i = static_cast<std::size_t>(slot);
    const std::string text(net_ip[slot], strnlen(net_ip[slot], net_ip_length));
    const std::string port_text(net_port[slot], strnlen(net_port[slot], net_port_length));
    in_addr parsed{};
    const bool well_formed = inet_pton(AF_INET, text.c_str(), &parsed) == 1;
    const int port = net_parse_port(net_port[slot]);
    // inet_pton already stores network order, so no htonl is needed here.
    net_addr[i] = well_formed ? parsed.s_addr : 0;
    // The all-ones address is well formed but unusable: the slot stays on and sends nothing.
    got_ip[i] = well_formed && port != 0 && parsed.s_addr != no_address ? 1 : 0;
    // An empty address leaves the slot switched on but unusable, without a notice.
    if (text.empty() || (well_formed && port != 0)) return;
    // A text being typed is judged once its field lets go.
    if (active_text_field == slot || active_text_field == slot + capacity::net_peers) return;
    // net_init resolves only enabled slots, so switching this one off also keeps the notice from
    // coming back on each call.
    use_ip[i] = 0;
    MACIBM_alert(current_window, "This peer's address or port cannot be used, so the peer is switched off:",
                 text + " : " + port_text, "Give an address like 192.168.0.2 and a port from 1 to 65535.", "",
                 ALERT_NOTICE, unit_name, __LINE__);
}

void net_init() {
    if (!net_inited) {
        // Stays set even when open_network fails, so later calls do not retry and repeat the
        // notice; net_close clears it.
        net_inited = 1;
        net_send_failures = 0;
        send_failure_reported = 0;
        open_network();
    }
    for (int i = 0; i < capacity::net_peers; ++i)
        if (use_ip[i]) net_resolve_slot(i);
}

int net_send(const char* label, char* payload, int length, int slot) {
    if (slot < 0 || slot >= capacity::net_peers) {
        MACIBM_alert(current_window, "Trying to send on too high an IP index!", std::to_string(slot), "", "",
                     ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }
    // Tested before size and set-up, so a send to a switched-off slot is quietly skipped rather
    // than raising a fatal alert.
    if (!use_ip[slot] || !got_ip[slot]) return 0;
    const std::string label_text = label ? std::string(label, strnlen(label, 4)) : std::string();
    // The largest payload is 2794 bytes: 2794 + 5 = 2799.
    if (length < 0 || length + net_header_bytes > net_packet_max) {
        MACIBM_alert(current_window, "Trying to send too LARGE a buffer!", label_text, payload_text(payload, length),
                     "", ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }
    if (!net_inited) {
        MACIBM_alert(current_window, "Trying to send when not yet initedd!", label_text,
                     payload_text(payload, length), "", ALERT_FATAL, unit_name, __LINE__);
        return 0;
    }
    // After a failed set-up net_inited is 1 but the socket is closed, so sends end here without an
    // alert.
    if (!net_socket.open() || label_text.size() != 4 || (length > 0 && !payload)) return 0;
    // The port is read from its text on every send, whereas the address is the one
    // net_resolve_slot stored.
    const int port = net_parse_port(net_port[slot]);
    if (port == 0) return 0;

    // Works in the caller's buffer. Sending the same buffer to a second slot would reverse it back
    // to host order, so refill it or swap it again in between.
    net_swap_bytes(payload, length, label);
    send_index = (send_index + 1) % net_ring_entries;
    char* packet = send_ring[static_cast<std::size_t>(send_index)].data();
    std::memcpy(packet, label, 4);
    // The receiver uses this byte as the index for its net_heard_ip and net_heard_time entries.
    packet[4] = static_cast<char>(slot);
    if (length > 0) std::memcpy(packet + net_header_bytes, payload, static_cast<std::size_t>(length));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = net_addr[static_cast<std::size_t>(slot)];
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const ssize_t sent = ::sendto(net_socket.get(), packet, static_cast<std::size_t>(length + net_header_bytes), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        const int e = errno;
        ++net_send_failures;
        if (!send_failure_reported) {
            send_failure_reported = 1;
            char address[16];
            net_ip_to_text(net_addr[static_cast<std::size_t>(slot)], address);
            MACIBM_alert(current_window, "Could not send to a network peer!",
                         std::string(address) + " : " + std::to_string(port) + " (" + label_text + ")",
                         std::strerror(e), "Later failures are counted without a message.", ALERT_NOTICE,
                         unit_name, __LINE__);
        }
        return -1;
    }
    // Includes the header: an 8-byte payload gives 13.
    return static_cast<int>(sent);
}

void net_thread_main() {
    // The copy stays valid for the whole loop, because net_close joins this thread before closing
    // the descriptor.
    const int fd = net_socket.get();
    while (!net_stop.load(std::memory_order_acquire)) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        // There is no timeout, so an idle thread sleeps until a datagram arrives or net_close
        // shuts the socket down.
        const int r = ::select(fd + 1, &readable, nullptr, nullptr, nullptr);
        if (net_stop.load(std::memory_order_acquire)) break;
        if (r < 0) {
            if (errno == EINTR) continue;
            // The thread ends here but remains joinable until net_close.
            break;
        }
        if (r > 0 && FD_ISSET(fd, &readable)) net_receive_one(readable_event);
    }
}

void net_receive_one(int event) {
    if (event != readable_event) return;
    // Only a candidate: recv_index moves on once a datagram has been accepted, so a refused one
    // leaves this entry for the next.
    const int next = (recv_index + 1) % net_ring_entries;
    net_ring_entry& e = recv_ring[static_cast<std::size_t>(next)];
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    // Even with no room, the datagram is taken off the socket; left there, it would make select
    // return at once, over and over.
    if (e.full.load(std::memory_order_acquire)) {
        // The reader is a whole ring behind: this datagram is dropped rather than overwrite one.
        char scratch[net_buffer_bytes];
        ::recvfrom(net_socket.get(), scratch, sizeof scratch, MSG_DONTWAIT, nullptr, nullptr);
        net_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Select can report a datagram that the kernel then discards, for instance on a bad checksum;
    // a blocking read would hang there and hold up net_close.
    const ssize_t n = ::recvfrom(net_socket.get(), e.data.data(), e.data.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &from_length);
    if (n < 0) return;
    // The buffer is one byte larger than the largest packet, so a read that fills it means the
    // datagram was too long and possibly cut short.
    if (n >= net_buffer_bytes) {
        net_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    recv_index = next;
    e.length = static_cast<int>(n);
    e.sender = from.sin_addr.s_addr;
    // Set last: the release makes data, length and sender visible to a reader that sees the flag.
    e.full.store(1, std::memory_order_release);
}

void net_close() {
    // The flag goes up before the shut-down wakes the thread, so the woken thread sees it.
    net_stop.store(1, std::memory_order_release);
    if (net_socket.open()) {
        // An unconnected UDP socket answers ENOTCONN, yet the call still wakes the select.
        ::shutdown(net_socket.get(), SHUT_RDWR);
    }
    // Must precede the reset, or the thread could go on using a descriptor that is closed or
    // reused.
    if (net_thread.joinable()) net_thread.join();
    net_socket.reset();
    // Packets not yet processed are discarded. With the thread gone, nothing can be filling an
    // entry meanwhile.
    for (net_ring_entry& e : recv_ring) e.full.store(0, std::memory_order_release);
    recv_index = net_ring_entries - 1;
    // No slot can send again until net_init resolves its texts anew; the use_ip choices are kept.
    got_ip.fill(0);
    net_inited = 0;
}

int net_check_size(const std::string& label, int received, int expected, void* destination, const void* source) {
    // Any size mismatch leaves the destination untouched; there is no partial copy.
    if (received == expected && received >= 0 && destination && source) {
        std::memcpy(destination, source, static_cast<std::size_t>(received));
        return 1;
    }
    error_log << "I could not apply the " << label << " message! I recieved " << received
              << " bytes is the length I received after the packaging." << " bytes but needed " << expected
              << " bytes is the size of the structure that I have to fill." << " bytes!\n";
    return 0;
}

void net_process_received() {
    // Packets wait in the ring while an alert is showing; once all 100 entries are full, the
    // receive thread drops new ones.
    if (current_window == WINDOW_ALERT) return;
    // Goes by position, not by arrival: if entries 98, 99 and 0 were filled in that order, 0 is
    // handled first.
    for (net_ring_entry& e : recv_ring) {
        if (!e.full.load(std::memory_order_acquire)) continue;
        const int length = e.length;
        const int payload_length = length - net_header_bytes;
        if (length > net_packet_max) {
            // Refused, not fatal: a peer must not be able to stop the program.
            net_dropped.fetch_add(1, std::memory_order_relaxed);
        } else if (payload_length < 0) {
            const int index_byte = length > 4 ? static_cast<unsigned char>(e.data[4]) : -1;
            error_log << "\nWarning! Bad UDP data! Remember, the length must be the size of your data structure or "
                         "message, plus 5 for packaging\n"
                      << "This length is " << payload_length
                      << " (in bytes, NOT including the 4-byte label and 1-byte index.\n"
                      << "label    [0->3]=" << std::string(e.data.data(), static_cast<std::size_t>(std::min(4, length)))
                      << " (4-digit label to be used by Ventrel)\n"
                      << "index    [4   ]=" << index_byte
                      << " (may be a 1-byte value 0 to 255, indicating the type of net connector that sent the data)\n\n";
        } else {
            // Through unsigned char, a byte such as 200 stays 200 and fails the range test; as a
            // negative char it would pass and index before the tables.
            const int index = static_cast<unsigned char>(e.data[4]);
            if (index < capacity::net_peers && is_enabled_peer(e.sender)) {
                char label[4];
                std::memcpy(label, e.data.data(), 4);
                std::array<char, net_buffer_bytes> payload{};
                std::memcpy(payload.data(), e.data.data() + net_header_bytes, static_cast<std::size_t>(payload_length));
                // Fits even for the largest packet: 2794 is below the buffer's 2800.
                payload[static_cast<std::size_t>(payload_length)] = 0;
                net_swap_bytes(payload.data(), payload_length, label);
                net_heard_ip[static_cast<std::size_t>(index)] = e.sender;
                net_heard_time[static_cast<std::size_t>(index)] = static_cast<float>(real_time);
                // Handed back before acting, since the payload is now a copy. An action that leads
                // back into this function or into net_close does not meet the same packet again.
                e.full.store(0, std::memory_order_release);
                act_on_packet(label, payload.data(), payload_length);
                continue;
            }
            net_dropped.fetch_add(1, std::memory_order_relaxed);
        }
        // Refused packets reach this point and free their entry too; otherwise each would block a
        // place in the ring.
        e.full.store(0, std::memory_order_release);
    }
}
