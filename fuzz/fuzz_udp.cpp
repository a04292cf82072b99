// UDP packet decode: the input is one datagram as the receive thread stores it in the ring, from an
// enabled peer; the main thread's step acts on it, then the flight goes on for a few frames.
#include <cstring>

#include "Astrelle/trajectory.h"
#include "Astrelle/init.h"
#include "Common/Files/io_prefs.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "fuzz/support/fuzz_env.h"

namespace {
std::vector<fuzz_seed> packet_seeds() {
    // One packet of each label the program acts on, with a plausible payload.
    auto packet = [](const char* label, std::vector<std::uint8_t> payload) {
        std::vector<std::uint8_t> p(label, label + 4);
        p.push_back(0);
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    };
    std::vector<fuzz_seed> seeds;
    seeds.push_back({"mess", packet("MESS", {'h', 'e', 'l', 'l', 'o', 0})});
    std::vector<std::uint8_t> data_rows;
    for (int row = 0; row < 3; ++row) {
        data_rows.insert(data_rows.end(), {0, 0, 0, static_cast<std::uint8_t>(row)});
        for (int v = 0; v < 8; ++v) data_rows.insert(data_rows.end(), {0x3f, 0x80, 0, 0});
    }
    seeds.push_back({"data", packet("DATA", data_rows)});
    seeds.push_back({"short", {'D', 'A'}});
    return seeds;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start(false, packet_seeds);
    fuzz_start_game();
    use_ip[0] = 1;
    std::strcpy(net_ip[0], "127.0.0.1");
    std::strcpy(net_port[0], "49000");
    net_resolve_slot(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The receive thread refuses a datagram that fills its buffer.
    if (size >= static_cast<std::size_t>(net_buffer_bytes)) return 0;
    fuzz_restore_game();
    net_ring_entry& e = recv_ring[0];
    std::memcpy(e.data.data(), data, size);
    e.length = static_cast<int>(size);
    e.sender = net_addr[0];
    e.full.store(1);
    fuzz_run([&] {
        current_window = 0;
        net_process_received();
        fuzz_restart_and_fly(2);
    });
    for (net_ring_entry& r : recv_ring) r.full.store(0);
    return 0;
}
