// The application's keys: throttle, thruster bursts, stability augmentation, reverse, fire, target
// and weapon choice, pause, targeting display, key help, views and zoom, and the designer camera.
#include <algorithm>
#include <array>
#include <cmath>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_keys.h"
#include "Astrelle/space_main.h"
#include "Astrelle/trajectory.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/JoyNetSoundHard/hl_joy.h"


namespace {

// Key kinds besides those the key mapping sends.
constexpr int key_kind_joystick = 2;
constexpr int key_kind_screenshot = 3;

// The value of current_window while the designer is open; both the arrow keys and the character
// keys branch on it.
constexpr int window_designer = 1;
constexpr int command_screenshot = 1200;
constexpr double thruster_burst_seconds = 0.1;

// designer_camera words.
constexpr int cam_pan_x = 0, cam_pan_y = 1, cam_distance = 2, cam_heading = 3, cam_pitch = 4;

// fmod keeps the sign of its argument, hence the second step: -30 becomes 330, while 725 becomes
// 5.
float wrap_degrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}

void designer_special_key(int code) {
    // A pan step is 2 % of the camera distance, so it looks about the same at any zoom: 2 units at
    // the reset distance of 100, but 20 at 1000.
    const float step = 0.02f * designer_camera[cam_distance];
    switch (code) {
    case KEY_LEFT: designer_camera[cam_pan_x] -= step; break;
    case KEY_RIGHT: designer_camera[cam_pan_x] += step; break;
    case KEY_DOWN: designer_camera[cam_pan_y] -= step; break;
    case KEY_UP: designer_camera[cam_pan_y] += step; break;
    default: break;
    }
}

// Cockpit views: up picks the weapon slot before, down the one after, only onto a fitted weapon.
void weapon_special_key(int code) {
    int step = 0;
    if (code == KEY_UP) step = -1;
    else if (code == KEY_DOWN) step = 1;
    else return;
    const int slot = ships[0].weapon_slot + step;
    // The range test must come before the array lookup, since stepping up from slot 0 gives -1.
    // The step does not search further: if the neighbouring slot is empty, the selection stays
    // where it is.
    if (slot >= 0 && slot < capacity::weapons && ship_designs[0].weapon_type[slot] != 0) ships[0].weapon_slot = slot;
}

// The order of the tests decides who gets the key: Tab works everywhere, then the designer takes
// the arrows for its camera, then an outside view does, and only in a cockpit view do they choose
// the weapon.
void special_key(int code) {
    if (code == KEY_TAB) {
        key_help_on = key_help_on ? 0 : 1;
        return;
    }
    if (current_window == window_designer) {
        designer_special_key(code);
        return;
    }
    if (external_view) {
        switch (code) {
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_DOWN:
        case KEY_UP: view_key(code); break;
        // Hat codes: nothing in this program sends them, but a joystick hat would.
        case VIEW_KEY_HAT_UP:
        case VIEW_KEY_HAT_LEFT:
        case VIEW_KEY_HAT_DOWN:
        case VIEW_KEY_HAT_RIGHT: view_key(code); break;
        default: break;
        }
        return;
    }
    weapon_special_key(code);
}

// Each case edits designer_camera directly, which the Parts tab's preview reads when it draws the
// ship. A key without a case returns before the angles are wrapped.
void designer_key(char c) {
    switch (c) {
    case 'a': designer_camera[cam_heading] += 1.0f; break;
    case 'd': designer_camera[cam_heading] -= 1.0f; break;
    case 'w': designer_camera[cam_pitch] -= 1.0f; break;
    case 's': designer_camera[cam_pitch] += 1.0f; break;
    // Zoom is by a factor, not a fixed step: 100 goes to 110, and '=' then brings it to 99. The
    // floor of 10 keeps the distance from shrinking towards 0, where pan steps would vanish as
    // well.
    case '-': designer_camera[cam_distance] = std::fmax(10.0f, designer_camera[cam_distance] * 1.1f); break;
    case '=': designer_camera[cam_distance] = std::fmax(10.0f, designer_camera[cam_distance] * 0.9f); break;
    case ' ':
        designer_camera[cam_pan_x] = 0;
        designer_camera[cam_pan_y] = 0;
        designer_camera[cam_distance] = 100;
        designer_camera[cam_heading] = 0;
        designer_camera[cam_pitch] = 0;
        break;
    default: return;
    }
    // Turning below 0 comes round from the top: 'w' at pitch 0 gives -1, stored as 359.
    designer_camera[cam_heading] = wrap_degrees(designer_camera[cam_heading]);
    designer_camera[cam_pitch] = wrap_degrees(designer_camera[cam_pitch]);
}

// One look step among the cockpit directions; any other view starts at the 45-degree views.
int look_step(int view, bool left) {
    // The view numbers do not run in order round the ship, so the neighbours are spelled out.
    // Going left from 900 the ring is 901, 903, 905, 907, 906, 904, 902 and back to 900; going
    // right is the exact reverse, and a change to one case must keep both directions matched.
    switch (view) {
    case 900: return left ? 901 : 902;
    case 901: return left ? 903 : 900;
    case 902: return left ? 900 : 904;
    case 903: return left ? 905 : 901;
    case 904: return left ? 902 : 906;
    case 905: return left ? 907 : 903;
    case 906: return left ? 904 : 907;
    case 907: return left ? 906 : 905;
    default: return left ? 901 : 902;
    }
}

// '[' and ']': steps the target within the objects or the ships. With nothing to step through the
// target stays as it is; the wrap is modular, so any stored index lands in range.
void step_target(int step) {
    ShipState& s = ships[0];
    int count = 0;
    if (s.target_kind == TARGET_OBJECT) count = std::min(world_object_count, capacity::world_objects);
    else if (s.target_kind == TARGET_SHIP) count = ships_in_flight();
    // Covers an empty list as well as a target that is neither object nor ship, for which count is
    // still 0. It also keeps the modulo below from dividing by 0.
    if (count <= 0) return;
    // The remainder keeps the sign of the index, so count is added before the second modulo. With
    // 5 entries, index 0 and step -1 give 4, index 4 and step 1 give 0, and a stray -7 with step
    // -1 gives (-2 - 1 + 5) % 5 = 2. This holds for steps of one either way.
    s.target_index = ((s.target_index % count) + step + count) % count;
}

// Carriage return: the object or ship nearest the line of sight becomes the target.
void target_nearest() {
    ShipState& me = ships[0];
    const float heading = me.euler[EU_HEADING];
    const float pitch = me.euler[EU_PITCH];
    // One best angle serves both loops, handed to target_cone_test by address, so the ships
    // compete with the objects already tested instead of starting afresh. If nothing passes the
    // test, the old target stays.
    float best = 180.0f;
    // Held to the array's capacity so that the loop cannot run past the end of world_objects,
    // whatever the counter says.
    const int objects = std::min(world_object_count, capacity::world_objects);
    for (int i = 0; i < objects; ++i) {
        const WorldObject& o = world_objects[i];
        if (o.kind != OBJ_TARGET && o.kind != OBJ_ASTEROID && o.kind != OBJ_COMET) continue;
        // The positions are subtracted first and only the difference is narrowed to float.
        const float dx = static_cast<float>(o.pos[0] - me.pos[0]);
        const float dy = static_cast<float>(o.pos[1] - me.pos[1]);
        const float dz = static_cast<float>(o.pos[2] - me.pos[2]);
        if (target_cone_test(dx, dy, dz, heading, pitch, &best)) {
            // Index and kind must change together: step_target uses the kind to decide which list
            // the index wraps in.
            me.target_index = i;
            me.target_kind = TARGET_OBJECT;
        }
    }
    const int count = ships_in_flight();
    // Starts at 1 because ships[0] is the player's own ship.
    for (int i = 1; i < count; ++i) {
        const ShipState& other = ships[i];
        if (!other.present) continue;
        const float dx = static_cast<float>(other.pos[0] - me.pos[0]);
        const float dy = static_cast<float>(other.pos[1] - me.pos[1]);
        const float dz = static_cast<float>(other.pos[2] - me.pos[2]);
        if (target_cone_test(dx, dy, dz, heading, pitch, &best)) {
            me.target_index = i;
            me.target_kind = TARGET_SHIP;
        }
    }
}

void thruster_burst(int command) { set_ship_command(0, command, thruster_burst_seconds); }
// Any value other than 0 counts as on and turns to 0, so the flag ends up as exactly 0 or 1.
void toggle(int& flag) { flag = flag ? 0 : 1; }

// The flight screen's character keys: what each does, as the player reads it and as it acts.
const std::array<flight_key_binding, 30> flight_keys = {{
    {'1', '9', "1 … 9", "throttle 0 % … 80 % (in steps of 10 %)",
     [](char c) { ships[0].input[IN_THROTTLE] = 0.1f * static_cast<float>(c - '1'); }},
    {'0', '0', "0", "full throttle", [](char) { ships[0].input[IN_THROTTLE] = 1.0f; }},
    {'.', '.', ".", "throttle drives the reverse engines (on/off)", [](char) { toggle(ships[0].reverse_mode); }},
    {'i', 'i', "i", "thrusters up (a 0.1 s burst)", [](char) { thruster_burst(CMD_UP); }},
    {'k', 'k', "k", "thrusters down", [](char) { thruster_burst(CMD_DOWN); }},
    {'j', 'j', "j", "thrusters left", [](char) { thruster_burst(CMD_LEFT); }},
    {'l', 'l', "l", "thrusters right", [](char) { thruster_burst(CMD_RIGHT); }},
    {'r', 'r', "r", "thrusters forward", [](char) { thruster_burst(CMD_FORWARD); }},
    {'f', 'f', "f", "thrusters back", [](char) { thruster_burst(CMD_BACKWARD); }},
    {'s', 's', "s", "stability augmentation (on/off)", [](char) { toggle(ships[0].stab_aug_on); }},
    {' ', ' ', "space", "fire the selected weapon (hold for the laser)", [](char) { JOY_fire_down(); }},
    {13, 13, "Return", "target what lies closest to the line of sight", [](char) { target_nearest(); }},
    {'[', '[', "[", "previous target", [](char) { step_target(-1); }},
    {']', ']', "]", "next target", [](char) { step_target(1); }},
    {'t', 't', "t", "targeting information (on/off)", [](char) { toggle(show_targeting); }},
    {'p', 'p', "p", "pause (on/off)", [](char) { toggle(sim_paused); }},
    {'w', 'w', "w", "cockpit view, forward (with the head-up display)",
     [](char) { APPLICATION_handlemenu(VIEW_FORWARD); }},
    {'q', 'q', "q", "cockpit: look one step to the left",
     [](char) { APPLICATION_handlemenu(look_step(current_view, true)); }},
    {'e', 'e', "e", "cockpit: look one step to the right",
     [](char) { APPLICATION_handlemenu(look_step(current_view, false)); }},
    {'a', 'a', "a", "chase view", [](char) { APPLICATION_handlemenu(VIEW_CHASE); }},
    {'|', '|', "|", "orbit view", [](char) { APPLICATION_handlemenu(VIEW_ORBIT); }},
    {'\\', '\\', "\\", "orbit view, second camera", [](char) { APPLICATION_handlemenu(VIEW_ORBIT_2); }},
    {'@', '@', "@", "spot view", [](char) { APPLICATION_handlemenu(VIEW_SPOT); }},
    {'c', 'c', "c", "fly-by view", [](char) { APPLICATION_handlemenu(VIEW_FLYBY); }},
    {'+', '+', "+", "view from the ship's view point, without ship or display",
     [](char) {
         view_key(50004);  // reserved camera code: view_key has no action for it
         APPLICATION_handlemenu(VIEW_POINT);
     }},
    {'_', '_', "_", "(reserved camera key: does nothing)", [](char) { view_key(50005); }},
    {'=', '=', "=", "zoom in", [](char) { view_key(VIEW_KEY_ZOOM_IN); }},
    {'-', '-', "-", "zoom out", [](char) { view_key(VIEW_KEY_ZOOM_OUT); }},
    {0, 0, "Tab", "key help on screen (on/off)", nullptr},
    {0, 0, "arrow keys", "cockpit: choose the weapon (up, down); outside views: turn the camera while held",
     nullptr},
}};

// The first row whose range holds the character wins, and a character in no row is ignored. Since
// '1' to '9' share one row, the action gets the character itself: '5' sets the throttle to 0.1 * 4
// = 0.4.
void flight_key(char c) {
    for (const flight_key_binding& b : flight_keys) {
        // The rows for Tab and the arrow keys carry help text only and have no action; special_key
        // handles those keys. Without the test of b.act, a character of 0 would match their range
        // and call a null pointer.
        if (b.act && c >= b.first && c <= b.last) {
            b.act(c);
            return;
        }
    }
}
}  // namespace

// The span refers to the table itself, which lasts as long as the program, so callers may keep it.
std::span<const flight_key_binding> flight_key_bindings() { return flight_keys; }

// Built from the same rows that flight_key acts on, so a binding added to the table appears in
// this text by itself.
std::string flight_key_table_markdown() {
    std::string out = "| Key | What it does |\n|---|---|\n";
    for (const flight_key_binding& b : flight_keys) {
        std::string keys = b.keys;
        // A table cell shows a bar only when it is escaped.
        std::string cell;
        for (char ch : keys) cell += ch == '|' ? std::string("\\|") : std::string(1, ch);
        out += "| `" + cell + "` | " + b.action + " |\n";
    }
    return out;
}

void APPLICATION_handlekey(int key_kind, int key) {
    if (key_kind == KEY_KIND_SPECIAL) {
        special_key(key);
        return;
    }
    const char c = static_cast<char>(key & 0xFF);
    // Must be told apart before the character keys: '.' with this kind takes a screenshot, while
    // the same character as an ordinary key switches the reverse engines.
    if (key_kind == key_kind_screenshot) {
        if (c == '.') APPLICATION_handlemenu(command_screenshot);
        return;
    }
    if (key_kind != KEY_KIND_CHAR && key_kind != key_kind_joystick) return;
    // The designer takes characters only while the gate is -1, the value the Parts tab sets on a
    // mouse click. With any other value they go to the flight keys even though the designer is
    // open. The arrow keys in special_key do not depend on the gate.
    if (current_window == window_designer && designer_key_gate == -1) designer_key(c);
    else flight_key(c);
}

void held_view_keys() {
    int codes[4];
    const int n = held_arrow_keys(codes);
    // The camera rates are per second: a held arrow steers the outside cameras on every frame.
    if (!external_view) return;
    // Only the first n entries of codes are read, one for each arrow held, so two held arrows turn
    // the camera both ways in the same frame.
    for (int k = 0; k < n; ++k) view_key(codes[k]);
}
