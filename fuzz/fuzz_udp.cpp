// UDP packet decode: the input is a run of datagrams as the receive thread stores them in its ring,
// each from one of four senders: two enabled peers, a peer whose slot is set up but not enabled, and
// an address that no slot names. The main thread's step acts on them, then the flight goes on for a
// few frames. Input: a byte whose low bits choose the ring entry of the first datagram, then records
// of a sender byte, a two-byte length (little endian; the rest of the input when it runs short) and
// the datagram's bytes.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Astrelle/trajectory.h"
#include "Astrelle/init.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "fuzz/support/fuzz_env.h"

namespace {
constexpr int senders = 4;
std::uint32_t sender_address[senders];

std::vector<std::uint8_t> record(std::uint8_t sender, const std::vector<std::uint8_t>& datagram) {
    std::vector<std::uint8_t> r = {sender, static_cast<std::uint8_t>(datagram.size() & 0xFF),
                                   static_cast<std::uint8_t>(datagram.size() >> 8)};
    r.insert(r.end(), datagram.begin(), datagram.end());
    return r;
}

std::vector<fuzz_seed> packet_seeds() {
    // Packets of the labels the program acts on, with plausible payloads, from every sender.
    auto packet = [](const char* label, std::vector<std::uint8_t> payload) {
        std::vector<std::uint8_t> p(label, label + 4);
        p.push_back(0);
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    };
    std::vector<std::uint8_t> data_rows;
    for (int row = 0; row < 3; ++row) {
        data_rows.insert(data_rows.end(), {0, 0, 0, static_cast<std::uint8_t>(row)});
        for (int v = 0; v < 8; ++v) data_rows.insert(data_rows.end(), {0x3f, 0x80, 0, 0});
    }
    std::vector<fuzz_seed> seeds;
    auto seed = [&](const char* name, std::vector<std::vector<std::uint8_t>> records) {
        std::vector<std::uint8_t> bytes = {0};
        for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
        seeds.push_back({name, bytes});
    };
    seed("mess", {record(0, packet("MESS", {'h', 'e', 'l', 'l', 'o', 0}))});
    seed("data", {record(1, packet("DATA", data_rows))});
    seed("short", {record(0, {'D', 'A'})});
    seed("mixed", {record(2, packet("MENU", {'3', '1', '6', 0})), record(0, packet("CHAR", {'p'})),
                   record(3, packet("QUIT", {})), record(1, packet("MOUS", {'1', '0', '0', 0, '7', '0', '0', 0}))});
    return seeds;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, packet_seeds);
    fuzz_start_game();
    const char* addresses[3] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    for (int s = 0; s < 3; ++s) {
        std::strcpy(net_ip[s], addresses[s]);
        std::strcpy(net_port[s], "49000");
        use_ip[s] = 1;
        net_resolve_slot(s);
        sender_address[s] = net_addr[s];
    }
    use_ip[2] = 0;  // set up, but not enabled
    sender_address[3] = inet_addr("10.1.2.3");
    return 0;
}

int fuzz_one_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz_restore_game();
    std::size_t entry = data[0] % net_ring_entries;
    std::size_t p = 1;
    for (int n = 0; n < net_ring_entries && p + 3 <= size; ++n) {
        const std::uint32_t from = sender_address[data[p] % senders];
        std::size_t length = std::min<std::size_t>(data[p + 1] | (data[p + 2] << 8), size - p - 3);
        p += 3;
        // The receive thread refuses a datagram that fills its buffer.
        if (length < static_cast<std::size_t>(net_buffer_bytes)) {
            net_ring_entry& e = recv_ring[entry];
            std::memcpy(e.data.data(), data + p, length);
            e.length = static_cast<int>(length);
            e.sender = from;
            e.full.store(1);
            entry = (entry + 1) % net_ring_entries;
        }
        p += length;
    }
    // A "MENU" packet may open a dialog: it is closed again after a few passes.
    fuzz_close_modal_windows_after(20);
    fuzz_run([&] {
        current_window = 0;
        net_process_received();
        fuzz_restart_and_fly(2);
    });
    for (net_ring_entry& r : recv_ring) r.full.store(0);
    return 0;
}
