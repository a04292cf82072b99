// Which of the simulator's screens stand still: the flight screen when paused with nothing moving on
// it; the settings screens unless they show something live.
#include "Astrelle/still_screens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/hud.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/overlays.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Astrelle/world_render.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_mnw.h"

namespace {

// The last drawn flight frame left the camera where it found it.
bool camera_at_rest = false;

constexpr int data_output_graph_page = 1;
constexpr int joystick_window = 4;

template <typename Flags>
int count_set(const Flags& flags) {
    return static_cast<int>(std::count_if(std::begin(flags), std::end(flags), [](int on) { return on != 0; }));
}

// In the forward view the head-up display turns hull damage into failures, one per drawn frame,
// until as many have failed as the damage calls for.
bool failures_pending() {
    if (current_view != VIEW_FORWARD) return false;
    return count_set(ships[0].failure) < HUD_failures_due(ships[0].hull, ship_designs[0].max_hull);
}

// The rows page clears one flag a frame while more rows are ticked than the graph or the screen
// takes (possible only through the preference file).
bool data_row_limits_hold() {
    return count_set(out_dat_graph) <= graph_slots && count_set(out_dat_screen) <= screen_slots;
}

}  // namespace

float flicker_random() {
    const bool flight_runs = current_window == WINDOW_FLIGHT && !sim_paused;
    return flight_runs ? static_cast<float>(std::rand() * (1.0 / 2147483648.0)) : 0.5f;
}

camera_pose current_camera_pose() {
    camera_pose p{};
    std::size_t n = 0;
    auto put = [&](float v) { p[n++] = v; };
    put(static_cast<float>(current_view));
    put(static_cast<float>(external_view));
    for (float v : eye_pos) put(v);
    for (float v : eye_angles) put(v);
    for (float v : cockpit_look) put(v);
    put(view_zoom[1]);
    put(view_attitude.pitch.angle);
    put(view_attitude.heading.angle);
    put(view_attitude.roll.angle);
    for (float v : view_box) put(v);
    for (float v : view_frustum) put(v);
    return p;
}

void draw_world_noting_camera() {
    const camera_pose before = current_camera_pose();
    draw_world();
    const camera_pose after = current_camera_pose();
    // Bit for bit: an easing that has not settled still moves, and a value that is not a number
    // compares equal to itself here.
    camera_at_rest = std::memcmp(before.data(), after.data(), sizeof(float) * before.size()) == 0;
}

bool flight_screen_still() {
    if (!sim_paused || !camera_at_rest || first_frame) return false;
    // Data rows on screen can show the frame rate.
    if (count_set(out_dat_screen) > 0) return false;
    if (overlay_noise_on || saved_state_block.g_wash_enabled || replay_mode != 0) return false;
    // A destroyed ship leads to the spot view and the alert; a request waits for the next frame.
    if (ships[0].destroyed || view_mode != -1 || view_zoom_request != -1) return false;
    return !failures_pending();
}

bool simulator_screen_still(int window) {
    switch (window) {
    case 0: return flight_screen_still();
    case 2: return saved_state_block.data_output_page != data_output_graph_page && data_row_limits_hold();
    case joystick_window: return false;  // live: the stick, fading null zones, outputs reopened each second
    case 1:
    case 3:
    case 5:
    case 6:
    case 7: return true;
    default: return false;
    }
}
