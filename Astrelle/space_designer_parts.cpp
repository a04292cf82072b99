// The designer's Parts tab: the 3D preview, the kind buttons, add and delete, and the field row and
// name list of the part being edited.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/design_fields.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/ship_model.h"
#include "Astrelle/space_designer.h"
#include "Astrelle/space_designer_internal.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

int current_part = 0;
int selected_part_kind = PART_SINGLE_GIRDER;

namespace {

using namespace designer;

constexpr int part_kind_count = 10;
// Characters a name field shows and takes: the field is 25 wide.
constexpr int name_field_size = 25;

struct KindButton {
    float x, y;
    const char* label;
};
constexpr KindButton kind_buttons[part_kind_count] = {
    {90, 55, "single girders "}, {90, 75, "full girders   "},  {210, 55, "octo bodies    "},
    {210, 75, "plain cylinders"}, {330, 55, "taper cylinders"}, {330, 75, "semi spheres   "},
    {450, 55, "bridges        "}, {450, 75, "wings          "},  {570, 55, "biodomes       "},
    {570, 75, "spokes         "},
};

// The column header of the field row, by the current part's kind: its word groups (parted by two
// or more blanks) and the spans of the fields after the angles that they stand over. The groups
// are placed by the fields rather than by the blanks, which fit no font's widths.
struct Span {
    float left, right;
};
struct Header {
    const char* text;
    std::array<Span, 4> kind_spans;  // the groups after lon/vrt/lat and pitch/heading/roll
};
const Header& header_of(int kind) {
    static const Header headers[part_kind_count + 1] = {
        {"", {}},
        {"lon/vrt/lat           pitch/heading/roll        semi-length/radius", {{{445, 565}}}},
        {"lon/vrt/lat           pitch/heading/roll         semi-length/seperation/radius tunnel",
         {{{445, 675}}}},
        {"lon/vrt/lat           pitch/heading/roll                   width/height/length       lon/lat taper  dock",
         {{{445, 635}, {675, 755}, {780, 795}}}},
        {"lon/vrt/lat           pitch/heading/roll        semi-length/radius  endcap",
         {{{445, 555}, {590, 605}}}},
        {"lon/vrt/lat           pitch/heading/roll        semi-length/radius       lon/lat taper  clear",
         {{{445, 565}, {605, 685}, {710, 725}}}},
        {"lon/vrt/lat           pitch/heading/roll        radius", {{{445, 495}}}},
        {"lon/vrt/lat           pitch/heading/roll        semi-length/radius       lon/lat taper",
         {{{445, 565}, {605, 685}}}},
        {"lon/vrt/lat           pitch/heading/roll                   width/height/length", {{{445, 635}}}},
        {"lon/vrt/lat           pitch/heading/roll        radius", {{{445, 495}}}},
        {"lon/vrt/lat           pitch/heading/roll   spokes        rad len   rad sep rad thick  sphere radius",
         {{{445, 465}, {505, 555}, {575, 675}, {715, 765}}}},
    };
    return headers[kind >= 1 && kind <= part_kind_count ? kind : 0];
}

// Draws the header's word groups centred over their fields, clear of the ADD button on the left.
void draw_header(int kind) {
    const Header& h = header_of(kind);
    std::vector<std::string> groups;
    const std::string text = h.text;
    for (size_t i = 0; i < text.size();) {
        const size_t end = text.find("  ", i);
        groups.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (end == std::string::npos) break;
        i = text.find_first_not_of(' ', end);
    }
    constexpr Span location = {45, 235}, angles = {275, 405};
    constexpr float clear_of_add = 150;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Span s = g == 0 ? location : g == 1 ? angles : h.kind_spans[std::min<size_t>(g - 2, 3)];
        const float w = OGL_string_width(groups[g]);
        const float x = std::max((s.left + s.right - w) / 2, clear_of_add);
        OGL_draw_string(37, x, H - 80, groups[g], 9999, 100);
    }
}

void preview(int slot) {
    BTN_frame2(15, 36, 96, W - 72, 500, "");
    set_gl_state(1, 0, 3, 4, 9, 11);
    const float x0 = window_rect[0], y0 = window_rect[1];
    constexpr float far_plane = 10000000;
    OGL_projection(3, -1, -1, 1, 1, x0 + 36, y0 + 96, x0 + W - 36, y0 + 596, 10, far_plane, view_zoom[1]);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    // A directional light from the viewer.
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
    const float position[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    // The model draws with fog on; the preview has no haze, whatever the flight view left set.
    glFogf(GL_FOG_START, far_plane);
    glFogf(GL_FOG_END, 2 * far_plane);
    glTranslatef(designer_camera[0], designer_camera[1], -designer_camera[2]);
    glRotatef(designer_camera[3], 0, -1, 0);
    glRotatef(designer_camera[4], 0, 0, 1);
    draw_ship(slot);
    glPopMatrix();
    OGL_projection(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
}

// The lowest slot holding a part of this kind (0 for a free slot), or -1.
int lowest_slot_of(const ShipDesign& d, int kind) {
    for (int p = 0; p < capacity::parts; ++p)
        if (d.part_type[p] == kind) return p;
    return -1;
}

void add_part(ShipDesign& d) {
    const int p = lowest_slot_of(d, 0);
    if (p < 0) return;  // every slot is used: nothing is overwritten
    current_part = p;
    d.part_type[p] = selected_part_kind;
    d.part_tunnel[p] = d.part_dock[p] = d.part_endcap[p] = d.part_clear[p] = 0;
    d.part_separation[p] = 4;
    for (int k = 0; k < 3; ++k) {
        d.part_loc[p][k] = 0;
        d.part_size[p][k] = 1;
    }
    d.part_pitch[p] = d.part_heading[p] = d.part_roll[p] = 0;
    d.part_semi_length[p] = 1;
    d.part_radius[p] = 1;
    d.part_lon_taper[p] = d.part_lat_taper[p] = 0.8f;
    std::memset(d.part_name[p], 0, part_name_length);
}

// Where the fields after pitch, heading and roll stand, by kind, in the order of part_kind_fields,
// and where the name list stands.
struct KindRow {
    std::array<float, 6> x;
    float names_x;
};

const KindRow& kind_row(int kind) {
    static const KindRow rows[part_kind_count + 1] = {
        {{}, 0},
        {{445, 515}, 595},
        {{445, 515, 585, 665}, 695},
        {{445, 515, 585, 675, 725, 785}, 815},
        {{445, 515, 595}, 625},
        {{445, 515, 605, 655, 715}, 745},
        {{445}, 525},
        {{445, 515, 605, 655}, 715},
        {{445, 515, 585}, 665},
        {{445}, 525},
        {{445, 505, 575, 635, 715}, 795},
    };
    return rows[kind >= 1 && kind <= part_kind_count ? kind : 0];
}

float* number_of(ShipDesign& d, int p, PartField f) {
    switch (f) {
    case PartField::semi_length: return &d.part_semi_length[p];
    case PartField::radius: return &d.part_radius[p];
    case PartField::separation: return &d.part_separation[p];
    case PartField::size_x: return &d.part_size[p][0];
    case PartField::size_y: return &d.part_size[p][1];
    case PartField::size_z: return &d.part_size[p][2];
    case PartField::lon_taper: return &d.part_lon_taper[p];
    case PartField::lat_taper: return &d.part_lat_taper[p];
    case PartField::sphere_radius: return &d.part_sphere_radius[p];
    default: return nullptr;
    }
}

int* switch_of(ShipDesign& d, int p, PartField f) {
    switch (f) {
    case PartField::tunnel: return &d.part_tunnel[p];
    case PartField::dock: return &d.part_dock[p];
    case PartField::endcap: return &d.part_endcap[p];
    case PartField::clear: return &d.part_clear[p];
    default: return nullptr;
    }
}

// Draws the kind's fields of part p; returns the x of the name list.
float kind_fields(ShipDesign& d, int p, float y) {
    const KindRow& row = kind_row(d.part_type[p]);
    const auto fields = part_kind_fields(d.part_type[p]);
    for (std::size_t i = 0; i < fields.size() && i < row.x.size(); ++i) {
        const PartField f = fields[i].field;
        if (f == PartField::spoke_count) {
            design_count(row.x[i], y, d, &d.part_spoke_count[p], "");
        } else if (float* v = number_of(d, p, f)) {
            design_field(row.x[i], y, d, v, "");
        } else if (int* on = switch_of(d, p, f)) {
            BTN_check_box(row.x[i], y, on, "", 0);
        }
    }
    return row.names_x;
}

// What the active name field held when it was clicked: the name is written back only once the
// typing has changed it, so choosing a part never shortens a name longer than the field.
std::string name_at_focus;

// The name of part p in a field; returns 1 when a click made it the field being typed into.
int name_field(ShipDesign& d, int p, float x, float y) {
    char* name = d.part_name[p];
    const std::string stored(name, strnlen(name, part_name_length - 1));
    const bool typing = active_text_field == p;
    std::string text = typing ? std::string(typed_text) : stored.substr(0, name_field_size - 1);
    const int clicked = BTN_text_field(x, y, text, name_field_size, p, "");
    if (clicked) {
        name_at_focus = text;
    } else if (typing && active_text_field == p && text != name_at_focus) {
        const size_t n = std::min(text.size(), static_cast<size_t>(part_name_length - 1));
        std::memset(name, 0, part_name_length);
        std::memcpy(name, text.data(), n);
        name_at_focus = text;
    }
    return clicked;
}

void name_list(ShipDesign& d, float x, float y1) {
    const int kind = selected_part_kind;
    int chosen = -1;
    // Up to two parts of the kind either side of the current one, in slot order.
    int found = 0;
    for (int p = current_part - 1; p >= 0 && found < 2; --p)
        if (d.part_type[p] == kind && name_field(d, p, x, y1 + 20.0f * ++found)) chosen = p;
    if (name_field(d, current_part, x, y1)) chosen = current_part;
    found = 0;
    for (int p = current_part + 1; p < capacity::parts && found < 2; ++p)
        if (d.part_type[p] == kind && name_field(d, p, x, y1 - 20.0f * ++found)) chosen = p;
    if (chosen >= 0) current_part = chosen;
}

}  // namespace

float designer::part_names_x(int kind) { return kind_row(kind).names_x; }

void designer::parts_tab(ShipDesign& d) {
    selected_part_kind = std::clamp(selected_part_kind, 1, part_kind_count);
    current_part = std::clamp(current_part, 0, capacity::parts - 1);

    preview(0);
    OGL_draw_string(40, 46, 106, "arrrows move, a/s/d/w rotate, +/- zoom, [space] resets", 9999, 100);
    for (int k = 0; k < part_kind_count; ++k) {
        const KindButton& b = kind_buttons[k];
        if (BTN_button(b.x, b.y, selected_part_kind == k + 1, 1, b.label)) selected_part_kind = k + 1;
    }
    const int add = BTN_button(90, H - 70, 0, 1, " ADD A NEW ONE ");
    const int remove = BTN_button(90, H - 140, 0, 1, "DELETE THIS ONE");
    // Only a part of the kind being edited can be deleted.
    if (remove && d.part_type[current_part] == selected_part_kind) d.part_type[current_part] = 0;
    if (d.part_type[current_part] != selected_part_kind) {
        const int p = lowest_slot_of(d, selected_part_kind);
        current_part = p >= 0 ? p : capacity::parts - 1;
    }
    if (add) add_part(d);

    draw_header(d.part_type[current_part]);
    if (d.part_type[current_part] != selected_part_kind) return;

    const int p = current_part;
    const float y1 = H - 110;
    design_field(45, y1, d, &d.part_loc[p][2], "");
    design_field(115, y1, d, &d.part_loc[p][1], "");
    design_field(185, y1, d, &d.part_loc[p][0], "");
    design_field(275, y1, d, &d.part_pitch[p], "");
    design_field(325, y1, d, &d.part_heading[p], "");
    design_field(375, y1, d, &d.part_roll[p], "");
    const float names_x = kind_fields(d, p, y1);
    if (mouse_clicked) designer_key_gate = -1;
    name_list(d, names_x, y1);
}
