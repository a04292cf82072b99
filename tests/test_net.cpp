// The UDP layer on 127.0.0.1 only: byte order by label, a "DATA" round trip, the receive thread
// and its ring, refused packets, bad addresses and ports, a port already taken, and closing while
// the thread waits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

#include "Common/Files/io_prefs.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/JoyNetSoundHard/hl_net.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
#include "support/udp_peer.h"

namespace {

// Polls because the receive thread works on its own time: up to 200 tries 10 ms apart, about two
// seconds, then one last look whose answer is returned. Passing conditions return at once, so only
// a failure costs the full wait.
bool wait_for(const std::function<bool()>& condition) {
    for (int k = 0; k < 200; ++k) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Adds up the flags, so the sum is a count of entries as long as a set flag is 1. The acquire load
// lets a test look at an entry's data after it has seen the flag.
int full_entries() {
    int n = 0;
    for (const net_ring_entry& e : recv_ring) n += e.full.load(std::memory_order_acquire);
    return n;
}

// Writes a peer as the text that net_init parses, so a change takes effect at the next net_init.
// Each buffer is zeroed first and the address copy stops one byte short, which keeps it terminated
// and leaves no tail of a longer earlier text.
void set_peer(int slot, const char* ip, int port) {
    use_ip[static_cast<std::size_t>(slot)] = 1;
    std::memset(net_ip[slot], 0, net_ip_length);
    std::strncpy(net_ip[slot], ip, net_ip_length - 1);
    std::memset(net_port[slot], 0, net_port_length);
    std::snprintf(net_port[slot], net_port_length, "%d", port);
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing comes first, so no receive thread from an earlier test is running while the
        // tables below are reset.
        net_close();
        use_ip.fill(0);
        got_ip.fill(0);
        // A time no test sets, so a slot still holding it has recorded no packet.
        net_heard_time.fill(-9999.0f);
        net_listen_port = free_udp_port();
        net_dropped = 0;
        current_window = 0;
        active_text_field = -1;
        saved_hook_ = menu_command_hook;
    }
    void TearDown() override {
        // The thread is stopped before the port and the hook go back to their former values. The
        // alert switch is cleared here because the oversize test turns it on and leaves it on,
        // even when one of its checks fails.
        net_close();
        net_listen_port = net_default_port;
        menu_command_hook = saved_hook_;
        fatal_alerts_throw = false;
    }
    void (*saved_hook_)(int) = nullptr;
};

// Kept at namespace level because the hook is a plain function pointer and cannot carry captures.
// Tests that check it clear it first.
std::vector<int> menu_commands;
void record_menu(int command) { menu_commands.push_back(command); }

TEST(NetByteOrder, EachLabelKeepsItsTextAndWideRegions) {
    struct swap_case {
        const char* label;
        int length;
        std::function<int(int)> source_of;  // where byte k of the result comes from
    };
    // Mirrors a byte within its group of four: byte 5 comes from 4 + 3 - 1 = 6, so bytes 4 to 7
    // come from 7, 6, 5, 4.
    auto word = [](int k) { return (k / 4) * 4 + 3 - k % 4; };
    // In the 372-byte "VEHA" case, bytes 4 to 363 are reversed in groups of eight, so byte 4 comes
    // from 11, and the words on both sides in fours. Cut to 22 bytes, it has two whole groups of
    // eight, up to byte 19, and bytes 20 and 21 stay. "MENU" does not move at all.
    const swap_case cases[] = {
        {"DATA", 72, word},
        // A trailing part shorter than a word stays.
        {"DATA", 10, [&](int k) { return k < 8 ? word(k) : k; }},
        {"MENU", 40, [](int k) { return k; }},
        {"OBJN", 520, [&](int k) { return k < 4 || k >= 504 ? word(k) : k; }},
        {"PAPT", 16, [&](int k) { return k < 8 ? k : word(k); }},  // words 0 and 4 overlap the 5 text bytes
        {"VEHA", 372, [&](int k) { return k >= 4 && k < 364 ? 4 + ((k - 4) / 8) * 8 + 7 - (k - 4) % 8 : word(k); }},
        // Regions are clipped to a payload shorter than they are.
        {"VEHA", 22, [&](int k) { return k < 4 ? word(k) : k < 20 ? 4 + ((k - 4) / 8) * 8 + 7 - (k - 4) % 8 : k; }},
        {"ISET", 32, [&](int k) { return k < 4 || k >= 28 ? word(k) : k; }},
    };
    for (const swap_case& c : cases) {
        std::vector<unsigned char> p(static_cast<std::size_t>(c.length));
        // Each byte starts out holding its own index, so a result byte tells where it came from.
        // Values wrap at 256, which is why the expected index is narrowed in the same way below.
        std::iota(p.begin(), p.end(), 0);
        net_swap_bytes(p.data(), c.length, c.label);
        for (int k = 0; k < c.length; ++k)
            ASSERT_EQ(p[static_cast<std::size_t>(k)], static_cast<unsigned char>(c.source_of(k)))
                << c.label << " length " << c.length << " byte " << k;
    }
}

TEST(NetByteOrder, AddressAndPortTextsAreParsedStrictly) {
    std::uint32_t a = 0;
    EXPECT_EQ(net_parse_ip(&a, "127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(a, htonl(INADDR_LOOPBACK));
    // The broadcast address is well formed but packs to 0xFFFFFFFF, the very value that reports a
    // failure, so callers cannot tell the two apart by the result. The null destination shows that
    // storing the address is optional.
    for (const char* bad : {"1.2.3", "1.2.3.4.5", "256.1.1.1", "", "1..2.3", "0x7f.0.0.1", "255.255.255.255"})
        EXPECT_EQ(net_parse_ip(nullptr, bad), 0xFFFFFFFFu) << bad;
    // Zero stands for "no usable port", so the accepted range is 1 to 65535 and the whole text
    // must be digits: "12a" gives 0 and not 12.
    struct port_case {
        const char* text;
        int port;
    } ports[] = {{"49000", 49000}, {"1", 1}, {"65535", 65535}, {"65536", 0}, {"0", 0},
                 {"", 0},          {"12a", 0}, {"-5", 0},       {"99999", 0}};
    for (const port_case& p : ports) EXPECT_EQ(net_parse_port(p.text), p.port) << p.text;
    char text[16];
    // Addresses are held in network order: the bytes 0A 00 01 02 read as 10.0.1.2. Address 0 means
    // none and gives an empty text.
    net_ip_to_text(htonl(0x0A000102), text);
    EXPECT_STREQ(text, "10.0.1.2");
    net_ip_to_text(0, text);
    EXPECT_STREQ(text, "");
}

TEST_F(NetTest, DataPacketGoesOutBigEndianToThePeer) {
    UdpPeer peer;
    set_peer(20, "127.0.0.1", peer.port());
    net_init();
    ASSERT_EQ(got_ip[20], 1);
    // One record is a 4-byte row number and eight 4-byte floats, 36 bytes, so two make the 72
    // bytes sent. Four label bytes and one index byte in front bring the packet to 77.
    struct {
        std::int32_t row;
        float v[8];
    } records[2] = {{0, {50, 1, 0, 0, 0, 0, 0, 0}}, {5, {0.25f, -2.5f, 3, 0, 0, 0, 0, 0}}};
    EXPECT_EQ(net_send("DATA", reinterpret_cast<char*>(records), 72, 20), 77);
    const auto packet = peer.receive();
    ASSERT_EQ(packet.size(), 77u);
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "DATA");
    EXPECT_EQ(packet[4], 20);
    // Offsets count from the start of the payload, past the five header bytes. The second record
    // starts at 36, so its first float is at 40.
    auto float_at = [&](int offset) { return big_endian_float(&packet[static_cast<std::size_t>(5 + offset)]); };
    EXPECT_EQ(big_endian_word(&packet[5]), 0u);
    EXPECT_FLOAT_EQ(float_at(4), 50.0f);
    EXPECT_FLOAT_EQ(float_at(8), 1.0f);
    EXPECT_EQ(big_endian_word(&packet[5 + 36]), 5u);
    EXPECT_FLOAT_EQ(float_at(40), 0.25f);
    EXPECT_FLOAT_EQ(float_at(44), -2.5f);
    EXPECT_FLOAT_EQ(float_at(48), 3.0f);
}

TEST_F(NetTest, MotionRecordGoesToTheMotionPlatform) {
    UdpPeer platform;
    set_peer(net_slot_motion, "127.0.0.1", platform.port());
    net_init();
    send_motion_data();
    const auto packet = platform.receive();
    ASSERT_EQ(packet.size(), 5u + 28u);
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "MOTI");
    EXPECT_EQ(packet[4], net_slot_motion);
    // Zero bytes look the same in either order, so this test covers the label, slot, size and
    // destination but not the swapping.
    for (std::size_t k = 5; k < packet.size(); ++k) EXPECT_EQ(packet[k], 0) << "nothing fills the record";
}

TEST_F(NetTest, NothingGoesToADisabledOrUnusableSlot) {
    UdpPeer peer;
    char payload[8] = {};
    set_peer(20, "127.0.0.1", peer.port());
    net_init();
    // Cleared after net_init on purpose: the flag has to be honoured at the moment of sending, not
    // just when the peers are set up.
    use_ip[20] = 0;
    EXPECT_EQ(net_send("DATA", payload, 8, 20), 0);
    set_peer(20, "255.255.255.255", peer.port());
    net_init();
    EXPECT_EQ(use_ip[20], 1) << "well formed, so left on";
    EXPECT_EQ(net_send("DATA", payload, 8, 20), 0);
    set_peer(20, "", peer.port());
    net_init();
    EXPECT_EQ(net_send("DATA", payload, 8, 20), 0);
}

TEST_F(NetTest, MalformedAddressOrPortSwitchesThePeerOffWithANotice) {
    struct bad_peer {
        const char* ip;
        const char* port;
    } cases[] = {{"1.2.3", "49000"}, {"1.2.3.4.5", "49000"}, {"127.0.0.1", "0"}, {"127.0.0.1", "70000"},
                 {"127.0.0.1", ""}};
    for (const bad_peer& c : cases) {
        // Turns the slot on again, since the previous case switched it off. The port 1 is a
        // filler, overwritten below because some cases need text that is no number.
        set_peer(19, c.ip, 1);
        std::memset(net_port[19], 0, net_port_length);
        std::strncpy(net_port[19], c.port, net_port_length - 1);
        testing::internal::CaptureStdout();
        net_init();
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(use_ip[19], 0) << c.ip << ":" << c.port;
        EXPECT_EQ(got_ip[19], 0);
        EXPECT_NE(shown.find("cannot be used"), std::string::npos) << shown;
    }
    // While its text is being typed, the slot only waits.
    set_peer(19, "127.0.", 49000);
    // The active field number matches the slot, which marks its text as half typed. The slot then
    // stays on without an address, where "127.0." would otherwise switch it off.
    active_text_field = 19;
    net_init();
    EXPECT_EQ(use_ip[19], 1);
    EXPECT_EQ(got_ip[19], 0);
}

TEST_F(NetTest, OversizeSendIsFatalAndTheLargestFits) {
    UdpPeer peer;
    set_peer(20, "127.0.0.1", peer.port());
    net_init();
    // One byte longer than the largest payload, so the refused length is still inside the buffer.
    // The limit is 2794 + 5 header bytes = 2799.
    std::vector<char> payload(2795, 'a');
    EXPECT_EQ(net_send("MESS", payload.data(), 2794, 20), 2799);
    fatal_alerts_throw = true;
    EXPECT_THROW(net_send("MESS", payload.data(), 2795, 20), CorvaneException);
    EXPECT_THROW(net_send("MESS", payload.data(), -1, 20), CorvaneException);
    // Slots run from 0 to 39, so 40 is the first one out of range.
    EXPECT_THROW(net_send("MESS", payload.data(), 4, 40), CorvaneException);
}

TEST_F(NetTest, UdpReceiveFillsTheRingAndRefusesOverlongDatagrams) {
    net_init();
    UdpPeer sender;
    const char packet[] = "TEST\x03hello";
    sender.send_to(net_listen_port, packet, sizeof packet - 1);
    ASSERT_TRUE(wait_for([] { return full_entries() == 1; }));
    const net_ring_entry* got = nullptr;
    // Searches the ring, so the test does not depend on which entry the thread picks. Exactly one
    // is full at this point.
    for (const net_ring_entry& e : recv_ring)
        if (e.full.load(std::memory_order_acquire)) got = &e;
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->length, 10);
    EXPECT_EQ(std::memcmp(got->data.data(), packet, 10), 0);
    EXPECT_EQ(got->sender, htonl(INADDR_LOOPBACK));
    // A datagram of the whole buffer's size is not kept.
    std::vector<char> big(2800, 'x');
    // A read that fills the whole buffer cannot show whether the datagram was cut short, so 2800
    // bytes count as dropped while 2799 would still fit.
    sender.send_to(net_listen_port, big.data(), big.size());
    ASSERT_TRUE(wait_for([] { return net_dropped.load() == 1; }));
    EXPECT_EQ(full_entries(), 1);
}

TEST_F(NetTest, UdpRingThatIsFullDropsInsteadOfOverwriting) {
    net_init();
    UdpPeer sender;
    // Nothing empties the ring during this test, so the five packets beyond its size find no free
    // entry.
    for (int k = 0; k < net_ring_entries + 5; ++k) {
        char packet[9] = {'T', 'E', 'S', 'T', 0, 0, 0, 0, 0};
        // The running number follows the five header bytes. It is copied bytewise because that
        // offset is not aligned for an int.
        std::memcpy(packet + 5, &k, 4);
        sender.send_to(net_listen_port, packet, sizeof packet);
    }
    ASSERT_TRUE(wait_for([] { return full_entries() == net_ring_entries && net_dropped.load() == 5; }));
    // The first hundred are the ones kept.
    std::vector<int> kept;
    for (const net_ring_entry& e : recv_ring) {
        int k = 0;
        std::memcpy(&k, e.data.data() + 5, 4);
        kept.push_back(k);
    }
    // Sorted so that only the set of kept numbers matters, not their places in the ring.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept.back(), net_ring_entries - 1);
}

TEST_F(NetTest, UdpDispatchActsOnlyOnPeersAndRecordsSlotsUpTo39) {
    menu_command_hook = record_menu;
    menu_commands.clear();
    UdpPeer sender;
    set_peer(20, "127.0.0.2", sender.port());  // the only peer lives elsewhere
    net_init();
    // The literal is split because a hex escape takes in every hex digit after it: "\x05602" would
    // be read as one number. The payload is the text "602", sent without its terminator.
    const char menu[] = "MENU\x05" "602";
    sender.send_to(net_listen_port, menu, sizeof menu - 1);
    ASSERT_TRUE(wait_for([] { return full_entries() == 1; }));
    // The receive thread only queues packets; they are acted on in this call. A refused packet
    // must free its entry too, or strangers could fill the ring.
    net_process_received();
    EXPECT_TRUE(menu_commands.empty()) << "not from a peer";
    EXPECT_EQ(full_entries(), 0);
    EXPECT_EQ(net_heard_time[5], -9999.0f);

    set_peer(20, "127.0.0.1", sender.port());
    net_init();
    real_time = 12.5;
    sender.send_to(net_listen_port, menu, sizeof menu - 1);
    ASSERT_TRUE(wait_for([] { return full_entries() == 1; }));
    net_process_received();
    ASSERT_EQ(menu_commands.size(), 1u);
    EXPECT_EQ(menu_commands[0], 602);
    EXPECT_EQ(net_heard_time[5], 12.5f);
    EXPECT_EQ(net_heard_ip[5], htonl(INADDR_LOOPBACK));

    // An index byte of 200 is not a slot: the packet is dropped.
    const char high[] = "MENU\xC8" "601";
    // Byte 0xC8 is 200, but would be -56 if read as a signed char, so neither reading may reach
    // the slot tables.
    sender.send_to(net_listen_port, high, sizeof high - 1);
    ASSERT_TRUE(wait_for([] { return full_entries() == 1; }));
    net_process_received();
    EXPECT_EQ(menu_commands.size(), 1u);
    EXPECT_EQ(full_entries(), 0);
}

TEST_F(NetTest, UdpMessageFromAPeerBecomesTheMessageLine) {
    UdpPeer sender;
    set_peer(20, "127.0.0.1", sender.port());
    net_init();
    message_text.clear();
    const char mess[] = "MESS\x14" "Docking clearance";
    // The terminator is not sent, so the text has to end where the datagram's length says.
    sender.send_to(net_listen_port, mess, sizeof mess - 1);
    ASSERT_TRUE(wait_for([] { return full_entries() == 1; }));
    net_process_received();
    EXPECT_EQ(message_text, "Docking clearance");
}

TEST_F(NetTest, UdpShortPayloadIsLoggedAndPassedOver) {
    menu_command_hook = record_menu;
    menu_commands.clear();
    UdpPeer sender;
    set_peer(20, "127.0.0.1", sender.port());
    net_init();
    sender.send_to(net_listen_port, "MEN", 3);
    // An empty datagram is legal in UDP and takes up a ring entry like the 3-byte one. Both are
    // shorter than the five header bytes and must be released without being read as packets.
    sender.send_to(net_listen_port, "", 0);
    ASSERT_TRUE(wait_for([] { return full_entries() == 2; }));
    net_process_received();
    EXPECT_EQ(full_entries(), 0);
    EXPECT_TRUE(menu_commands.empty());
}

TEST_F(NetTest, PortAlreadyTakenLeavesTheNetworkClosedWithANotice) {
    UdpPeer holder(false, 0);  // holds the port without sharing it
    ASSERT_TRUE(holder.bound());
    net_listen_port = holder.port();
    // Remembered so the end of the test can show that closing after a failed open did not close
    // descriptor 0, which would make this call return -1.
    const int stdin_flags = ::fcntl(0, F_GETFD);
    UdpPeer peer;
    set_peer(20, "127.0.0.1", peer.port());
    testing::internal::CaptureStdout();
    net_init();
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("Could not bind to port!"), std::string::npos) << shown;
    // Set even though the bind failed: it records that opening was tried, which is what keeps the
    // next net_init from trying again.
    EXPECT_EQ(net_inited, 1);
    char payload[4] = {};
    EXPECT_EQ(net_send("DATA", payload, 4, 20), 0) << "closed: nothing is sent";
    // A second call does not try again, and closing undoes nothing that was not done.
    testing::internal::CaptureStdout();
    net_init();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Could not bind"), std::string::npos);
    net_close();
    net_close();
    EXPECT_EQ(::fcntl(0, F_GETFD), stdin_flags) << "descriptor 0 untouched";
}

TEST_F(NetTest, ThreadBlockedInSelectIsWokenAndJoinedByClose) {
    net_init();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread waits in select
    const auto start = std::chrono::steady_clock::now();
    net_close();
    // No packet arrives to end the wait, so net_close itself has to wake the thread before joining
    // it. The two seconds are a generous bound for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(net_inited, 0);
    // It opens again afterwards, and a close without an open is harmless.
    net_init();
    net_close();
    net_close();
}

TEST_F(NetTest, ThreadKeepsReceivingWhileTheMainThreadReadsAndCloses) {
    menu_command_hook = record_menu;
    UdpPeer sender;
    set_peer(20, "127.0.0.1", sender.port());
    net_init();
    // The lambda uses the sender by reference, so the thread is joined before that object goes
    // away.
    std::thread flood([&] {
        const char packet[] = "XXXX\x01" "abcd";
        for (int k = 0; k < 300; ++k) sender.send_to(net_listen_port, packet, sizeof packet - 1);
    });
    // Reads while packets are still arriving, so both threads use the ring at once. No number of
    // packets is checked, because UDP and a full ring may both drop some.
    for (int k = 0; k < 50; ++k) {
        net_process_received();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    flood.join();
    net_close();
    // Packets may have been waiting after the last read, so this holds only if closing empties the
    // ring.
    EXPECT_EQ(full_entries(), 0);
}

}  // namespace
